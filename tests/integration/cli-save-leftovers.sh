#!/usr/bin/env bash
# Integration test of what a save removes of the files named like its own
# temporary files (~pelmo-<digits>-<digits>.tmp), into a folder of this
# machine's file system and into a FAT folder through fusefat (where a save
# writes under such names): FAT32 volumes made by mtools that hold such files,
# and a save folder that holds the user's own, come through four saves of
# either volume into that folder with every one of those files there, byte for
# byte, each later copy of the volume's as "Copy (n ) of" it, and each save
# naming them as left. A save killed on FAT leaves its one unfinished file,
# which the next save into that folder removes and names; a file the folder
# could not name stays under the name it is said to be kept under.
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

  # A save killed while it writes the large file leaves it under its temporary
  # name; the next save into that folder removes it and names it, and leaves the
  # rest. The save waits on GO until the watcher runs.
  rm -f "$out/go"
  mkfifo "$out/go"
  (read -r _ <"$out/go"; exec "$cli" quick "$out/big.img" --save "$folder" >/dev/null 2>&1) &
  pid=$!
  python3 - "$pid" "$folder/Big" "$out/go" <<'EOF' || fail "the killed save ended before it wrote the large file"
import os, re, signal, sys, time
pid, folder, go = int(sys.argv[1]), sys.argv[2], sys.argv[3]
own = re.compile(rf"~pelmo-{pid}-[0-9]+\.tmp")
with open(go, "w") as release:
    release.write("go\n")
deadline = time.monotonic() + 120
while time.monotonic() < deadline:
    try:
        if any(own.fullmatch(name) and os.path.getsize(os.path.join(folder, name)) > (1 << 20)
               for name in os.listdir(folder)):
            os.kill(pid, signal.SIGKILL)
            sys.exit(0)
    except OSError:
        pass
    time.sleep(0.001)
sys.exit(1)
EOF
  wait "$pid" 2>/dev/null || true
  left=$(cd "$folder/Big" && ls | grep -E "^~pelmo-$pid-[0-9]+\.tmp$" || true)
  [ "$(wc -w <<<"$left")" -eq 1 ] || fail "the killed save did not leave its one file: $(ls "$folder/Big")"
  "$cli" quick "$out/big.img" --save "$folder" >/dev/null 2>"$out/after-kill" ||
    fail "the save after the killed one: exit $?: $(cat "$out/after-kill")"
  grep -qx '1 file that a save ended by force had left unfinished under a temporary name removed:' "$out/after-kill" &&
    grep -qxF "    $folder/Big/$left" "$out/after-kill" ||
    fail "the save after the killed one does not name what it removed: $(cat "$out/after-kill")"
  [ ! -e "$folder/Big/$left" ] || fail "the killed save's leftover is still there"
  cmp -s "$out/big/Big/b.bin" "$folder/Big/b.bin" || fail "the large file is not saved whole after the kill"
  check_kept "$folder" "after the killed save"
  # The save folder's image is not read again: its server may end in its own time.
  release_fuse_mount "$out/target"
fi

finish "look-alikes of the save's temporary files come through every save; only a killed save's own leftover goes"
