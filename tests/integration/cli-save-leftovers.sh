#!/usr/bin/env bash
# Integration test of what a save removes of the files named like its own
# temporary files (~pelmo-<digits>-<digits>.tmp), into a folder of this
# machine's file system and into a FAT folder through fusefat (where a save
# writes under such names): FAT32 volumes made by mtools that hold such files,
# and a save folder that holds the user's own, come through four saves of
# either volume into that folder with every one of those files there, byte for
# byte, each later copy of the volume's as "Copy (n ) of" it, and each save
# naming them as left. A save killed on FAT leaves its one unfinished file,
# which the next save into that folder removes and names, also after a restart
# emptied the temporary folder and while another save runs; a file recovered
# into that very path after the user removed the folder is no leftover.
# Usage: cli-save-leftovers.sh PELMO_CLI
set -euo pipefail
cli=$1
source "$(dirname "$0")/cli-test-prelude.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

mkdir -p "$out/one/X" "$out/two" "$out/user"
random_file "$out/one/X/~pelmo-1-1.tmp" 3000 11 "$out/one/X/~pelmo-0-0.tmp" 70 12 "$out/one/X/plain.txt" 500 13 \
  "$out/one/~pelmo-5-7.tmp" 900 14 "$out/two/~pelmo-2-2.tmp" 1500 15 "$out/two/plain2.txt" 400 16
random_file "$out/user/~pelmo-5-7.tmp" 111 21 "$out/user/~pelmo-0-0.tmp" 222 22 "$out/user/~pelmo-5-7.tmp.x" 33 23
for volume in one two; do
  truncate -s 64M "$out/$volume.img"
  mkfs.fat -F 32 -n "${volume^^}" "$out/$volume.img" >/dev/null
  mcopy -s -i "$out/$volume.img" "$out/$volume"/* ::/
done
# Large enough to be caught while it is written through fusefat.
mkdir -p "$out/big/Big"
random_file "$out/big/Big/b.bin" $((8 << 20)) 31 "$out/big/Big/~pelmo-9-9.tmp" 100 32
truncate -s 64M "$out/big.img"
mkfs.fat -F 32 -n BIG "$out/big.img" >/dev/null
mcopy -s -i "$out/big.img" "$out/big/Big" ::/

# FOLDER LABEL: the user's own files in the folder, and every copy of the
# volumes' look-alikes that the saves so far wrote, are there byte for byte.
check_kept() {
  local folder=$1 label=$2 name
  for name in '~pelmo-5-7.tmp' '~pelmo-0-0.tmp' '~pelmo-5-7.tmp.x'; do
    cmp -s "$out/user/$name" "$folder/$name" || fail "$label: the user's $name is not there as it was"
  done
  for name in "${expected[@]}"; do
    cmp -s "$out/${name%%|*}" "$folder/${name#*|}" || fail "$label: ${name#*|} is not the volume's ${name%%|*}"
  done
}

# TARGET: four saves of the two volumes into TARGET/saved, which holds the user's own look-alikes.
saves_into() {
  local target=$1 folder=$1/saved round image report
  mkdir -p "$folder"
  cp "$out/user"/* "$folder/"
  expected=()
  round=0 ones=0
  for image in one two one one; do
    round=$((round + 1))
    report="$out/report-$round"
    "$cli" quick "$out/$image.img" --save "$folder" >/dev/null 2>"$report" ||
      fail "$target, save $round of $image: exit $?: $(cat "$report")"
    if [ "$image" = one ]; then
      copy=''
      [ "$ones" -eq 0 ] || copy="Copy ($ones ) of "
      ones=$((ones + 1))
      expected+=("one/X/~pelmo-1-1.tmp|X/$copy~pelmo-1-1.tmp" "one/X/~pelmo-0-0.tmp|X/$copy~pelmo-0-0.tmp")
    else
      expected+=("two/~pelmo-2-2.tmp|~pelmo-2-2.tmp")
    fi
    check_kept "$folder" "$target, save $round"
    grep -q 'removed:$' "$report" && fail "$target, save $round removed files: $(cat "$report")"
    if [ "$round" -gt 1 ]; then
      grep -q "files named as a save names a file while writing it, not known to be left by a save ended by force, left as they are:$" "$report" &&
        grep -qxF "    $folder/~pelmo-5-7.tmp" "$report" ||
        fail "$target, save $round does not name what it left: $(cat "$report")"
    fi
  done
  # The first save of volume one gave its look-alike of the user's its own copy's name.
  cmp -s "$out/one/~pelmo-5-7.tmp" "$folder/Copy (1 ) of ~pelmo-5-7.tmp" ||
    fail "$target: the volume's ~pelmo-5-7.tmp beside the user's is not whole"
}

saves_into "$out/local"

if [ -c /dev/fuse ] && command -v fusefat >/dev/null; then
  mount_fat_save_folder "$out/target.img" "$out/target" "$out"
  saves_into "$out/target"
  folder="$out/target/saved"

  # PID FOLDER SIGNAL: once the save PID writes a file of more than 1 MiB under
  # its temporary name in FOLDER, it gets SIGNAL. The save waits on $out/go
  # until the watcher runs.
  signal_while_writing() {
    python3 - "$1" "$2" "$out/go" "$3" <<'EOF2'
import os, re, signal, sys, time
pid, folder, go, sig = int(sys.argv[1]), sys.argv[2], sys.argv[3], getattr(signal, sys.argv[4])
own = re.compile(rf"~pelmo-{pid}-[0-9]+\.tmp")
with open(go, "w") as release:
    release.write("go\n")
deadline = time.monotonic() + 120
while time.monotonic() < deadline:
    try:
        if any(own.fullmatch(name) and os.path.getsize(os.path.join(folder, name)) > (1 << 20)
               for name in os.listdir(folder)):
            os.kill(pid, sig)
            sys.exit(0)
    except OSError:
        pass
    time.sleep(0.001)
sys.exit(1)
EOF2
  }
  # IMAGE FOLDER [ENV...]: a save of IMAGE into FOLDER, killed while it writes
  # the large file; $left is the one file it left in FOLDER/Big.
  kill_while_writing() {
    local image=$1 into=$2 pid
    shift 2
    rm -f "$out/go"
    mkfifo "$out/go"
    (read -r _ <"$out/go"; exec env "$@" "$cli" quick "$image" --save "$into" >/dev/null 2>&1) &
    pid=$!
    signal_while_writing "$pid" "$into/Big" SIGKILL || fail "the killed save ended before it wrote the large file"
    wait "$pid" 2>/dev/null || true
    left=$(cd "$into/Big" && ls | grep -E "^~pelmo-$pid-[0-9]+\.tmp$" || true)
    [ "$(wc -w <<<"$left")" -eq 1 ] || fail "the killed save did not leave its one file: $(ls "$into/Big")"
  }

  # A save killed while it writes the large file leaves it under its temporary
  # name; the next save into that folder removes it and names it, and leaves the
  # rest: after a restart emptied the temporary folder (its record is kept in
  # the user's state folder), and while another save, which read the records
  # before, is still running.
  state=(-u PELMO_SAVE_RECORDS "XDG_STATE_HOME=$out/state")
  mkdir -p "$out/tmp-before" "$out/tmp-after" "$out/target/other/Big"
  kill_while_writing "$out/big.img" "$folder" "${state[@]}" "TMPDIR=$out/tmp-before"
  rm -rf "$out/tmp-before"
  rm -f "$out/go"
  mkfifo "$out/go"
  (read -r _ <"$out/go"; exec env "${state[@]}" "$cli" quick "$out/big.img" --save "$out/target/other" \
     >/dev/null 2>"$out/running") &
  running=$!
  signal_while_writing "$running" "$out/target/other/Big" SIGSTOP || fail "the other save ended before it wrote the large file"
  env "${state[@]}" "TMPDIR=$out/tmp-after" "$cli" quick "$out/big.img" --save "$folder" >/dev/null 2>"$out/after-kill" ||
    fail "the save after the killed one: exit $?: $(cat "$out/after-kill")"
  kill -CONT "$running"
  wait "$running" || fail "the save beside it: exit $?: $(cat "$out/running")"
  grep -qx '1 file that a save ended by force had left unfinished under a temporary name removed:' "$out/after-kill" &&
    grep -qxF "    $folder/Big/$left" "$out/after-kill" ||
    fail "the save after the killed one does not name what it removed: $(cat "$out/after-kill")"
  [ ! -e "$folder/Big/$left" ] || fail "the killed save's leftover is still there"
  cmp -s "$out/big/Big/b.bin" "$folder/Big/b.bin" || fail "the large file is not saved whole after the kill"
  cmp -s "$out/big/Big/b.bin" "$out/target/other/Big/b.bin" || fail "the large file of the save beside it is not whole"
  check_kept "$folder" "after the killed save"

  # A record proves a file, not a path: the user removes the folder a killed
  # save left its file in, a save recovers a file of that very name into that
  # very path, and a later save into the folder leaves that file as it is.
  kill_while_writing "$out/big.img" "$out/target/again"
  rm -rf "$out/target/again/Big"
  mkdir -p "$out/same/Big" "$out/next/Big"
  random_file "$out/same/Big/$left" 5000 41 "$out/next/Big/n.txt" 300 42
  for volume in same next; do
    truncate -s 64M "$out/$volume.img"
    mkfs.fat -F 32 -n "${volume^^}" "$out/$volume.img" >/dev/null
    mcopy -s -i "$out/$volume.img" "$out/$volume/Big" ::/
  done
  for volume in same next; do
    "$cli" quick "$out/$volume.img" --save "$out/target/again" >/dev/null 2>"$out/$volume-report" ||
      fail "the save of $volume: exit $?: $(cat "$out/$volume-report")"
    grep -q 'removed:$' "$out/$volume-report" && fail "the save of $volume removed files: $(cat "$out/$volume-report")"
    cmp -s "$out/same/Big/$left" "$out/target/again/Big/$left" ||
      fail "after the save of $volume, the recovered $left is not there as it was"
  done
  # The save folder's image is not read again: its server may end in its own time.
  release_fuse_mount "$out/target"
fi

finish "look-alikes of the save's temporary files come through every save; only a killed save's own leftover goes"
