#!/usr/bin/env bash
# Integration test of an image changed by another program after the scan, while
# pelmo-cli still reads it for the save. CHANGE `cut`: cut short (a copy
# truncated or written again under it, a card pulled out): reads past its new
# end come back short. CHANGE `rewrite`: 16 MiB of it written over in place and
# its times put back with `touch -r`, as `rsync -t --inplace` leaves it: its size
# and time of last write are as they were. No file whose saved bytes differ from
# its original may be counted whole: each is named in the report, and the exit
# code is 1. Made by the real tools (mkfs.fat, mtools) on FAT32, and by
# libntfs-3g on NTFS.
# The moment is told by the list: pelmo-cli prints it (--list) between the scan
# and the save, into a pipe the test does not read until it has changed the
# image, and the list is far longer than a pipe holds, so the save cannot begin
# before.
# Usage: cli-cut-while-saved.sh PELMO_CLI NTFS_POPULATE [CHANGE]
set -euo pipefail
cli=$1 populate=$2 change=${3:-cut}
source "$(dirname "$0")/cli-test-prelude.sh"
export MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null

# Files in folders nested 8 deep under names of 150 characters: every listed
# path is over 1,200 bytes, and 200 files list more than 240 KB.
deep=""
for level in 1 2 3 4 5 6 7 8; do deep+="/$(printf "level-$level-%.0s" {1..20} | head -c 150)"; done
mkdir -p "$out/src$deep"
for i in $(seq 1 200); do random_file "$out/src$deep/file-$i.bin" $((20000 + i * 211)) "$i"; done

# IMAGE KIND: saves IMAGE, changed as the list begins from a sector into
# file-100.bin's data (where the image holds it) on, and checks the save
# against the originals.
save_cut() {
  local img=$1 kind=$2 saved=$out/saved-$2 status=0 named=0 differing=0 cut original copy
  cut=$(python3 -c 'import sys; at = open(sys.argv[1], "rb").read().find(open(sys.argv[2], "rb").read(4096))
print(at // 512 * 512 + 512 if at > 0 else 0)' "$img" "$out/src$deep/file-100.bin")
  [ "$cut" -gt 0 ] || { fail "$kind: file-100.bin's data not found in the image"; return; }
  mkfifo "$out/list-$kind"
  "$cli" quick "$img" --list --save "$saved" >"$out/list-$kind" 2>"$out/report-$kind" &
  local pid=$!
  python3 - "$out/list-$kind" "$img" "$cut" "$change" >"$out/listed-$kind" <<'EOF'
import os, subprocess, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
first = os.read(fd, 1)  # the scan is over; the save waits behind the rest of the list
image, at = sys.argv[2], int(sys.argv[3])
if sys.argv[4] == "cut":
    os.truncate(image, at)
else:
    subprocess.run(["touch", "-r", image, image + ".times"], check=True)
    with open(image, "r+b") as rewritten:
        rewritten.seek(at)
        rewritten.write(os.urandom(min(16 << 20, os.path.getsize(image) - at)))
    subprocess.run(["touch", "-r", image + ".times", image], check=True)
rest = [first]
while True:
    chunk = os.read(fd, 1 << 16)
    if not chunk:
        break
    rest.append(chunk)
sys.stdout.buffer.write(b"".join(rest))
EOF
  wait "$pid" || status=$?
  [ "$(wc -c <"$out/listed-$kind")" -gt 200000 ] || fail "$kind: the list is too short to hold the save back"
  [ "$status" -eq 1 ] || fail "$kind: exit $status, expected 1"
  sed -n 's/^    \(.*\)/\1/p' "$out/report-$kind" | sed 's/ (.*)$//' | sort >"$out/named-$kind"
  for i in $(seq 1 200); do
    original=$out/src$deep/file-$i.bin copy=$saved$deep/file-$i.bin
    if grep -qxF "$copy" "$out/named-$kind"; then named=$((named + 1)); fi
    [ -e "$copy" ] || continue
    cmp -s "$original" "$copy" && continue
    differing=$((differing + 1))
    grep -qxF "$copy" "$out/named-$kind" || fail "$kind: file-$i.bin holds other bytes and is counted whole"
  done
  [ "$named" -gt 0 ] || fail "$kind: no file named as not whole: $(head -5 "$out/report-$kind")"
  echo "$kind: $differing files differ from their originals, $named named as not whole"
}

truncate -s 128M "$out/fat32.img"
mkfs.fat -F 32 "$out/fat32.img" >/dev/null
mcopy -s -i "$out/fat32.img" "$out/src/level-1-"* ::/
save_cut "$out/fat32.img" fat32

truncate -s 64M "$out/ntfs.img"
mkntfs -F -Q -q "$out/ntfs.img" >/dev/null 2>&1
{
  path=""
  for part in ${deep//\// }; do path+="/$part"; printf 'mkdir\t%s\n' "$path"; done
  for i in $(seq 1 200); do printf 'file\t%s/file-%s.bin\t%s\n' "$deep" "$i" "$out/src$deep/file-$i.bin"; done
} >"$out/ops"
"$populate" "$out/ntfs.img" "$out/ops" >/dev/null
save_cut "$out/ntfs.img" ntfs

finish "an image changed during the save ($change): every file with other bytes named, exit 1"
