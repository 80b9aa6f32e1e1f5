#!/usr/bin/env bash
# pelmo-cli.exe under Wine, whose save writes each file under a temporary name
# (~pelmo-<process>-<n>.tmp) and renames it once whole: a FAT32 volume made by
# mtools that holds files of such names, saved three times into a folder that
# holds the user's own, leaves every one of them there byte for byte, each later
# copy of the volume's as "Copy (n ) of" it, and names them as left. A save
# killed while it writes a large file leaves that file under its temporary
# name; the next save into the folder removes it, names it, and leaves the rest.
# Usage: cli-windows-leftovers.sh PELMO_CLI_EXE SOURCE_ROOT WORK_DIR
set -euo pipefail
cli=$1 source_root=$2 work=$(realpath -m "$3")
rm -rf "$work"
mkdir -p "$work/src/X" "$work/src/Big" "$work/user"
export LC_ALL=C.UTF-8
failed=0
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }

python3 - "$work" <<'EOF'
import os, random, sys
work = sys.argv[1]
files = {"src/X/~pelmo-1-1.tmp": 3000, "src/X/~pelmo-0-0.tmp": 70, "src/~pelmo-5-7.tmp": 900, "src/plain.txt": 500,
         "user/~pelmo-5-7.tmp": 111, "user/~pelmo-0-0.tmp": 222, "src/Big/b.bin": 64 << 20}
for seed, (name, size) in enumerate(sorted(files.items())):
    with open(os.path.join(work, name), "wb") as f:
        f.write(random.Random(seed).randbytes(size))
EOF
truncate -s 160M "$work/volume.img"
mkfs.fat -F 32 -n LOOKALIKE "$work/volume.img" >/dev/null
mcopy -s -i "$work/volume.img" "$work/src"/* ::/
saved="$work/saved"
mkdir -p "$saved"
cp "$work/user"/* "$saved/"

windows_path() { echo "Z:${1//\//\\}"; }
save() {  # REPORT: a save of the volume into the folder, its report in REPORT
  bash "$source_root/cmake/wine-run.sh" "$cli" quick "$(windows_path "$work/volume.img")" --save "$(windows_path "$saved")" \
    >/dev/null 2>"$1.raw" || true
  tr -d '\r' <"$1.raw" >"$1"
}
check_kept() {  # ROUNDS LABEL: the user's files and the ROUNDS copies of the volume's look-alikes are there whole
  local name n copy
  for name in '~pelmo-5-7.tmp' '~pelmo-0-0.tmp'; do
    cmp -s "$work/user/$name" "$saved/$name" || fail "$2: the user's $name is not there as it was"
  done
  for ((n = 0; n < $1; ++n)); do
    copy=''
    [ "$n" -eq 0 ] || copy="Copy ($n ) of "
    for name in '~pelmo-1-1.tmp' '~pelmo-0-0.tmp'; do
      cmp -s "$work/src/X/$name" "$saved/X/$copy$name" || fail "$2: X/$copy$name is not the volume's $name"
    done
    cmp -s "$work/src/~pelmo-5-7.tmp" "$saved/Copy ($((n + 1)) ) of ~pelmo-5-7.tmp" ||
      fail "$2: Copy ($((n + 1)) ) of ~pelmo-5-7.tmp is not the volume's"
  done
}
saved_windows=$(windows_path "$saved")

for round in 1 2; do
  save "$work/report-$round"
  check_kept "$round" "save $round"
  grep -q 'removed:$' "$work/report-$round" && fail "save $round removed files: $(cat "$work/report-$round")"
  grep -q 'named as a save names a file while writing it, not known to be left by a save ended by force, left as they are:$' \
    "$work/report-$round" && grep -qxF "    $saved_windows\\~pelmo-5-7.tmp" "$work/report-$round" ||
    fail "save $round does not name the files it left: $(cat "$work/report-$round")"
done

# Killed while it writes the large file: once that file stands under its
# temporary name and holds a MiB, the Wine process of pelmo-cli.exe, among
# those this test started, ends at once. The save records a file it makes
# before writing into it, so a file that holds bytes is one the record names;
# a kill between making and recording leaves a file no save may remove, which
# the round above shows. The save waits on GO until the watcher runs.
mkfifo "$work/go"
(read -r _ <"$work/go"; exec bash "$source_root/cmake/wine-run.sh" "$cli" quick "$(windows_path "$work/volume.img")" \
  --save "$saved_windows" >/dev/null 2>&1) &
runner=$!
python3 - "$runner" "$saved/Big" "$work/go" <<'EOF' || fail "the save to be killed ended before it wrote the large file"
import os, re, signal, sys, time
runner, folder, go = int(sys.argv[1]), sys.argv[2], sys.argv[3]
temporary = re.compile(r"~pelmo-[0-9]+-[0-9]+\.tmp")
def descendants(pid):
    found = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as children:
                for child in children.read().split():
                    found += [int(child)] + descendants(int(child))
    except OSError:
        pass
    return found
def is_the_program(pid):  # Wine names the process after the program it runs
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip() == "pelmo-cli.exe"
    except OSError:
        return False
def ended(pid):  # a zombie until reaped
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except OSError:
        return True
with open(go, "w") as release:
    release.write("go\n")
deadline = time.monotonic() + 240
while time.monotonic() < deadline and not ended(runner):
    try:
        writing = any(temporary.fullmatch(name) and os.path.getsize(os.path.join(folder, name)) > (1 << 20)
                      for name in os.listdir(folder))
    except OSError:
        writing = False
    program = next((pid for pid in descendants(runner) if is_the_program(pid)), None) if writing else None
    if program is not None:
        os.kill(program, signal.SIGKILL)
        sys.exit(0)
    time.sleep(0.0005)
sys.exit(1)
EOF
wait "$runner" 2>/dev/null || true
left=$(cd "$saved/Big" && ls | grep -E '^~pelmo-[0-9]+-[0-9]+\.tmp$' || true)
[ "$(wc -w <<<"$left")" -eq 1 ] || fail "the killed save did not leave its one file: $(ls "$saved/Big")"
save "$work/report-after-kill"
grep -qx '1 file that a save ended by force had left unfinished under a temporary name removed:' "$work/report-after-kill" &&
  grep -qxF "    $saved_windows\\Big\\$left" "$work/report-after-kill" ||
  fail "the save after the killed one does not name what it removed: $(cat "$work/report-after-kill")"
[ ! -e "$saved/Big/$left" ] || fail "the killed save's leftover is still there"
cmp -s "$work/src/Big/b.bin" "$saved/Big/b.bin" || fail "the large file is not saved whole after the kill"
check_kept 3 "after the killed save"

[ "$failed" -eq 0 ] && echo "look-alikes of the save's temporary files come through every save; only a killed save's own leftover goes"
[ "$failed" -eq 0 ]
