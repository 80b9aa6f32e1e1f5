#!/usr/bin/env bash
# Integration test of the headless driver with the image mounted by a FUSE
# driver, as a user mounts a card to look at it: a save folder on the image's
# own mount (Debian's fusefat, whose mount is named "fusefat", and ntfs-3g) is
# refused with exit 2 before anything is read, and neither the mount nor the
# image changes; a FUSE mount of another image takes the save.
# Usage: cli-fuse-mounts.sh PELMO_CLI (exit 77 where /dev/fuse is missing)
set -euo pipefail
cli=$1
if [ ! -c /dev/fuse ]; then
  echo "skipped: /dev/fuse is missing, so no FUSE file system can be mounted here"
  exit 77
fi
source "$(dirname "$0")/cli-test-prelude.sh"
# The mounts go before the folder they are in.
mounts=()
trap 'for m in "${mounts[@]}"; do fusermount -u "$m" 2>/dev/null || true; done; rm -rf "$out"' EXIT

# A card with a photo and a deleted note (of one cluster: saved whole); a second
# card; an NTFS volume.
truncate -s 16M "$out/card.img" "$out/other.img" "$out/ntfs.img"
mkfs.fat -F 16 -n CARD "$out/card.img" >/dev/null
mkfs.fat -F 16 -n OTHER "$out/other.img" >/dev/null
head -c 40000 /dev/urandom >"$out/kept.jpg"
head -c 1000 /dev/urandom >"$out/gone.txt"
mcopy -i "$out/card.img" "$out/kept.jpg" "$out/gone.txt" ::/
mdel -i "$out/card.img" ::/gone.txt
mkntfs -F -Q -q "$out/ntfs.img" >/dev/null 2>&1

mount_fuse() {  # DRIVER IMAGE MOUNTPOINT
  mkdir -p "$3"
  case $1 in
    fusefat) fusefat -o rw+ "$2" "$3" >/dev/null 2>&1 ;;
    ntfs-3g) ntfs-3g "$2" "$3" ;;
  esac
  mounts+=("$3")
}
mount_fuse fusefat "$out/card.img" "$out/card"
# The photo goes onto the NTFS volume through a mount of its own first.
mount_fuse ntfs-3g "$out/ntfs.img" "$out/ntfs"
cp "$out/kept.jpg" "$out/ntfs/"
unmount_fuse "$out/ntfs"
mount_fuse ntfs-3g "$out/ntfs.img" "$out/ntfs"
mount_fuse fusefat "$out/other.img" "$out/other"
listed=$(ls -AR "$out/card")

# IMAGE TARGET: refused before the scan, nothing written into the mount or the image.
refused() {
  local image=$1 target=$2 before status=0
  before=$(md5sum <"$image")
  "$cli" quick "$image" --save "$target" >"$out/stdout" 2>"$out/report" || status=$?
  sed "s/^/    /" "$out/report"
  [ "$status" -eq 2 ] || fail "--save $target: exit $status, expected 2: $(cat "$out/report")"
  grep -qF "cannot save into $target: " "$out/report" && grep -q "the image being read" "$out/report" ||
    fail "--save $target: no plain refusal: $(cat "$out/report")"
  ! grep -q "^found" "$out/report" || fail "--save $target: the image was scanned before the refusal"
  [ "$(md5sum <"$image")" = "$before" ] || fail "--save $target: the image changed"
}
refused "$out/card.img" "$out/card"
refused "$out/card.img" "$out/card/recovered/photos"
grep -q "served by fusefat (process [0-9]*)" "$out/report" || fail "the fusefat server is not named: $(cat "$out/report")"
[ "$(ls -AR "$out/card")" = "$listed" ] || fail "the card's mount changed: $(ls -AR "$out/card")"
refused "$out/ntfs.img" "$out/ntfs/recovered"

# A FUSE mount of another image is no part of this one.
status=0
"$cli" quick "$out/card.img" --save "$out/other/saved" >/dev/null 2>"$out/report" || status=$?
[ "$status" -eq 0 ] || fail "--save on another image's mount: exit $status: $(cat "$out/report")"
cmp -s "$out/kept.jpg" "$out/other/saved/KEPT.JPG" || cmp -s "$out/kept.jpg" "$out/other/saved/kept.jpg" ||
  fail "the photo was not saved into the other image's mount"

finish "the image's own FUSE mounts are refused before the scan; another image's takes the save"
