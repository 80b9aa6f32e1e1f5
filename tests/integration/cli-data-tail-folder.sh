#!/usr/bin/env bash
# Integration test: a file's last cluster whose few bytes of data read like one
# short entry (printable bytes, then an attribute byte) before zeros is data,
# not a folder. A quick-formatted FAT32 card of 512-byte clusters (mtools):
# /DCIM/A.JPG of 524 bytes, its second cluster 12 bytes that hold a '*', then
# B.JPG right after it. The Extensive Scan must give A.JPG back byte for byte
# (its layout read straight on, through that cluster) and find no folder there.
# Usage: cli-data-tail-folder.sh PELMO_CLI
set -euo pipefail
cli=$1
source "$(dirname "$0")/cli-test-prelude.sh"
export LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null

img=$out/card.img
mkfs.fat -F 32 -S 512 -s 1 -i 12345678 -C "$img" 36000 >/dev/null
random_file "$out/a-head" 512 11 "$out/B.JPG" 900 12
# The tail of a camera photo that once read as an entry: "N*.H%p", high bytes, attribute 0x09.
printf '\x4e\x2a\xbc\x48\x25\x70\xb4\xdc\xe2\x20\x5e\x09' | cat "$out/a-head" - > "$out/A.JPG"
mmd -i "$img" ::/DCIM
mcopy -i "$img" "$out/A.JPG" ::/DCIM/
mcopy -i "$img" "$out/B.JPG" ::/DCIM/
mkfs.fat -F 32 -S 512 -s 1 -i 12345678 "$img" >/dev/null

saved=$out/saved
"$cli" extensive "$img" --fs fat32 --save "$saved" > "$out/report" 2>&1 || true
"$cli" extensive "$img" --fs fat32 --list > "$out/list" 2>/dev/null || true
for name in A.JPG B.JPG; do
  found=$(find "$saved" -type f -name "$name" | head -1)
  if [ -z "$found" ]; then fail "$name not saved"; continue; fi
  cmp -s "$found" "$out/$name" || fail "$name saved with other bytes: $found"
done
pieces=$(awk -F'\t' '$1 == "D" && index($4, "/Lost Dir/") == 1 {print $4}' "$out/list")
[ -z "$pieces" ] || fail "data read as a folder: $pieces"
finish "a file's data tail that reads like one entry is no folder: A.JPG and B.JPG back exact"
