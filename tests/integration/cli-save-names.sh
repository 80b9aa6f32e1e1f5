#!/usr/bin/env bash
# Integration test of the names a save gives on a Linux file system (its names
# of at most 255 bytes of UTF-8), from an NTFS volume made by the real tools:
# names of 250 and 254 bytes are saved whole under their names; a name the
# target cannot take (255 letters, 506 bytes) is written whole and kept under a
# shorter partial name, said as what it is and never as a failed write; two
# saves into one folder at once each save every file, one of them as
# "Copy (1 ) of" it, and leave nothing under a partial or temporary name.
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
with open(f"{out}/ops", "w", encoding="utf-8") as ops:
    ops.write("mkdir\t/Long\nmkdir\t/Many\n")
    for key, name in names.items():
        with open(f"{out}/src/Long/{name}", "wb") as f:
            f.write(os.urandom(5000))
        ops.write(f"file\t/Long/{name}\t{out}/src/Long/{name}\n")
        with open(f"{out}/{key}", "w", encoding="utf-8") as f:
            f.write(name)
    for i in range(600):
        with open(f"{out}/src/Many/f{i}.bin", "wb") as f:
            f.write(os.urandom(700 + 13 * i))
        ops.write(f"file\t/Many/f{i}.bin\t{out}/src/Many/f{i}.bin\n")
PYTHON
truncate -s 64M "$out/ntfs.img"
mkntfs -F -Q -q "$out/ntfs.img" >/dev/null 2>&1
"$populate" "$out/ntfs.img" "$out/ops" >/dev/null

# ---- Long names, into this machine's temporary folder.
status=0
"$cli" quick "$out/ntfs.img" --save "$out/one" >/dev/null 2>"$out/one.report" || status=$?
for key in n250 n254; do
  name=$(cat "$out/$key")
  cmp -s "$out/src/Long/$name" "$out/one/Long/$name" || fail "the name of ${#name} letters ($key) was not saved whole"
done
long=$(cat "$out/n506")
kept=$(find "$out/one/Long" -name '*.partial')
[ "$(wc -l <<<"$kept")" -eq 1 ] && cmp -s "$out/src/Long/$long" "$kept" ||
  fail "the file whose name the target refuses is not kept whole under one partial name: $kept"
grep -qF "1 file written to its end but not given its name, kept under the name below (its name is longer than the save folder's file system takes):" "$out/one.report" &&
  grep -qxF "    $kept" "$out/one.report" || fail "the file not given its name is not said as it is: $(cat "$out/one.report")"
! grep -q 'Error writing file\|Error creating file\|could not be saved\|cut short by Stop' "$out/one.report" ||
  fail "a file written whole is told as a failed write: $(cat "$out/one.report")"
grep -q '^question: The file was written to its end, but it could not be given its name : ' "$out/one.report" ||
  fail "the question does not say what happened: $(grep '^question' "$out/one.report")"
[ "$status" -eq 1 ] || fail "exit $status, expected 1 (a file not under its name)"

# ---- Two saves into one folder at once.
"$cli" quick "$out/ntfs.img" --save "$out/two" >/dev/null 2>"$out/two-a.report" & first=$!
"$cli" quick "$out/ntfs.img" --save "$out/two" >/dev/null 2>"$out/two-b.report" & second=$!
wait "$first" || true
wait "$second" || true
for ((i = 0; i < 600; ++i)); do
  for name in "f$i.bin" "Copy (1 ) of f$i.bin"; do
    cmp -s "$out/src/Many/f$i.bin" "$out/two/Many/$name" || { fail "two saves at once: Many/$name is not whole"; break 2; }
  done
done
left=$(find "$out/two/Many" -type f ! -name 'f*.bin' ! -name 'Copy (1 ) of f*.bin')
[ -z "$left" ] || fail "two saves at once left other files: $(head -5 <<<"$left")"
! grep -h "could not be given its name\|not given its name" "$out/two-a.report" "$out/two-b.report" ||
  fail "two saves at once left files not given their names"

finish "names of 250 and 254 bytes saved, one too long said as it is, two saves at once give \"Copy (1 ) of\""
