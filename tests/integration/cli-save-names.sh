#!/usr/bin/env bash
# Integration test of the names a save gives on a Linux file system (its names
# of at most 255 bytes of UTF-8), from NTFS volumes made by the real tools:
# names of 250 and 254 bytes are saved whole under their names; a name the
# target cannot take (255 letters, 506 bytes) is written whole and kept under
# that name shortened, never a partial one, said as what it is beside its own
# name and never as a failed write; two
# saves into one folder started at once each save every file, one of them as
# "Copy (1 ) of" it, and leave nothing under a partial or temporary name (three
# times: which save names a file first is up to the machine).
# Usage: cli-save-names.sh PELMO_CLI NTFS_POPULATE
set -euo pipefail
cli=$1 populate=$2
source "$(dirname "$0")/cli-test-prelude.sh"

python3 - "$out" <<'PYTHON'
import os, sys
out = sys.argv[1]
names = {"n250": "\u00e9" * 123 + ".txt", "n254": "\u00e9" * 125 + ".txt", "n506": "\u00e9" * 251 + ".txt"}
os.makedirs(f"{out}/src/Long")
os.makedirs(f"{out}/src/Many")
# The originals under short names: the longest is no name for this machine's file system.
with open(f"{out}/long.ops", "w", encoding="utf-8") as ops:
    ops.write("mkdir\t/Long\n")
    for key, name in names.items():
        with open(f"{out}/src/Long/{key}", "wb") as f:
            f.write(os.urandom(5000))
        ops.write(f"file\t/Long/{name}\t{out}/src/Long/{key}\n")
        with open(f"{out}/{key}", "w", encoding="utf-8") as f:
            f.write(name)
with open(f"{out}/many.ops", "w") as ops:
    ops.write("mkdir\t/Many\n")
    for i in range(2000):
        with open(f"{out}/src/Many/f{i}.bin", "wb") as f:
            f.write(os.urandom(100 + i % 900))
        ops.write(f"file\t/Many/f{i}.bin\t{out}/src/Many/f{i}.bin\n")
PYTHON
for volume in long many; do
  truncate -s 64M "$out/$volume.img"
  mkntfs -F -Q -q "$out/$volume.img" >/dev/null 2>&1
  "$populate" "$out/$volume.img" "$out/$volume.ops" >/dev/null
done

# ---- Long names, into this machine's temporary folder.
status=0
"$cli" quick "$out/long.img" --save "$out/one" >/dev/null 2>"$out/one.report" || status=$?
for key in n250 n254; do
  name=$(cat "$out/$key")
  cmp -s "$out/src/Long/$key" "$out/one/Long/$name" || fail "the name of ${#name} letters ($key) was not saved whole"
done
kept=$(find "$out/one/Long" -type f ! -name "$(cat "$out/n250")" ! -name "$(cat "$out/n254")")
long=$(cat "$out/n506")
[ "$(wc -l <<<"$kept")" -eq 1 ] && cmp -s "$out/src/Long/n506" "$kept" && [[ $kept != *.partial ]] &&
  [[ $long == "$(basename "$kept" .txt)"* ]] ||
  fail "the file whose name the target refuses is not kept whole under its name shortened: $kept"
grep -qF "1 file written to its end but not given its name, kept under another name (its name is longer than the save folder's file system takes):" "$out/one.report" &&
  grep -qxF "    $kept (its own name: $long)" "$out/one.report" ||
  fail "the file not given its name is not said as it is: $(cat "$out/one.report")"
! grep -q 'Error writing file\|Error creating file\|could not be saved\|cut short by Stop' "$out/one.report" ||
  fail "a file written whole is told as a failed write: $(cat "$out/one.report")"
grep -q '^question: The file was written to its end, but it could not be given its name : ' "$out/one.report" ||
  fail "the question does not say what happened: $(grep '^question' "$out/one.report")"
[ "$status" -eq 1 ] || fail "exit $status, expected 1 (a file not under its name)"

# ---- Two saves into one folder, released at once.
mkfifo "$out/go"
exec 7<>"$out/go"  # held open: each save waits for its own line
for round in 1 2 3; do
  (read -r _ <&7; exec "$cli" quick "$out/many.img" --save "$out/two$round") >/dev/null 2>"$out/a$round" &
  first=$!
  (read -r _ <&7; exec "$cli" quick "$out/many.img" --save "$out/two$round") >/dev/null 2>"$out/b$round" &
  second=$!
  printf 'go\ngo\n' >&7
  wait "$first" || fail "round $round: a save ended with $?: $(cat "$out/a$round")"
  wait "$second" || fail "round $round: a save ended with $?: $(cat "$out/b$round")"
  problems=$(python3 - "$out/src/Many" "$out/two$round/Many" <<'PYTHON'
import os, sys
originals, saved = sys.argv[1:3]
wanted = set()
for name in os.listdir(originals):
    with open(os.path.join(originals, name), "rb") as f:
        original = f.read()
    for copy in (name, f"Copy (1 ) of {name}"):
        wanted.add(copy)
        try:
            with open(os.path.join(saved, copy), "rb") as f:
                whole = f.read() == original
        except OSError:
            whole = False
        if not whole:
            print(f"Many/{copy} is not whole")
left = sorted(set(os.listdir(saved)) - wanted)
if left:
    print(f"{len(left)} other files left, {' '.join(left[:3])}")
PYTHON
  )
  [ -z "$problems" ] || fail "two saves at once, round $round: $(head -3 <<<"$problems")"
done
exec 7>&-

finish "names of 250 and 254 bytes saved, one too long kept shortened and said as it is, two saves at once give \"Copy (1 ) of\""
