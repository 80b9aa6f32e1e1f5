#!/usr/bin/env bash
# Integration test of the headless driver with the image behind loop devices, as
# a user mounts a card image to look at it: a save folder on any file system that
# reads from the image is refused with exit 2 and a sentence naming the road,
# before anything is read, and the image is unchanged. The roads: fusefat and
# ntfs-3g on a loop device backed by the image; fusefat on a loop device backed
# by that loop device; fusefat on a loop device backed by a file that lies inside
# a FUSE mount of the image; fusefat on a loop device made through a name of the
# image since removed; fusefat on a loop device that begins at the
# partition of a whole-disk image. A FUSE mount of a loop device backed by
# another image takes the save.
# Usage: cli-loop-mounts.sh PELMO_CLI (exit 77, said loudly, where the machine
# has no loop devices or no FUSE)
set -euo pipefail
cli=$1
skip() {
  echo "SKIPPED, NOTHING WAS TESTED: $*" >&2
  echo "SKIPPED, NOTHING WAS TESTED: $*"
  exit 77
}
[ -c /dev/fuse ] || skip "/dev/fuse is missing, so no FUSE file system can be mounted here"
[ -e /dev/loop-control ] || skip "/dev/loop-control is missing, so no loop device can be made here"
source "$(dirname "$0")/cli-test-prelude.sh"
# Undone last first: a mount before the loop device under it, before the mount
# that holds that device's backing file.
undo=()
trap 'for ((i = ${#undo[@]} - 1; i >= 0; i--)); do eval "${undo[i]}" >/dev/null 2>&1 || true; done; rm -rf "$out"' EXIT
# A test stopped from outside undoes its mounts and loop devices too.
trap 'exit 1' INT TERM HUP

# A FUSE server and a detached loop device let go of what they hold only when
# the server has ended: each undo waits for that (boundedly), so that the mount
# holding a loop device's backing file can then be unmounted.
unmount() {  # MOUNTPOINT
  for _ in $(seq 50); do
    fusermount -u "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fusermount -uz "$1"
}
detach() {  # LOOP DEVICE
  losetup -d "$1"
  for _ in $(seq 50); do
    [ -e "/sys/block/${1#/dev/}/loop/backing_file" ] || return 0
    sleep 0.1
  done
}
attach() {  # [losetup options] BACKING: the loop device made, in $device
  # Another user of the machine may take the free device between the kernel's
  # answer and the attach: a few tries.
  local try
  for try in 1 2 3 4 5; do
    if device=$(losetup -f --show "$@"); then
      undo+=("detach $device")
      return 0
    fi
  done
  return 1
}
mount_fuse() {  # DRIVER SOURCE MOUNTPOINT
  mkdir -p "$3"
  case $1 in
    fusefat) fusefat -o rw+ "$2" "$3" >/dev/null 2>&1 ;;
    ntfs-3g) ntfs-3g "$2" "$3" ;;
  esac
  undo+=("unmount '$3'")
}

# A card with a photo, a deleted note, and inside it a second card image; an
# NTFS volume; another card; a whole-disk image with one FAT16 partition.
cd "$out"
truncate -s 16M card.img other.img ntfs.img
truncate -s 2M inner.img
mkfs.fat -F 16 -n CARD card.img >/dev/null
mkfs.fat -F 16 -n OTHER other.img >/dev/null
mkfs.fat -F 12 -n INNER inner.img >/dev/null
head -c 40000 /dev/urandom >kept.jpg
head -c 1000 /dev/urandom >gone.txt
mcopy -i card.img kept.jpg gone.txt inner.img ::/
mdel -i card.img ::/gone.txt
mcopy -i other.img kept.jpg ::/
mkntfs -F -Q -q ntfs.img >/dev/null 2>&1
truncate -s 20M disk.img
echo 'start=2048, type=6' | sfdisk -q disk.img
mkfs.fat -F 16 --offset 2048 -n PART disk.img 19456 >/dev/null
mcopy -i disk.img@@1M kept.jpg ::/

attach card.img || skip "losetup cannot make a loop device here: $(losetup -f 2>&1)"
loop=$device
mount_fuse fusefat "$loop" lmnt
attach "$loop"
loop_of_loop=$device
mount_fuse fusefat "$loop_of_loop" lolmnt
# The card inside the card, through a FUSE mount of the card's own file.
mount_fuse fusefat card.img cmnt
attach cmnt/INNER.IMG
nested=$device
mount_fuse fusefat "$nested" nmnt
# A loop device made through another name of the image, since removed: sysfs
# names its backing file "... (deleted)".
ln card.img card-link.img
attach card-link.img
unlinked=$device
rm card-link.img
mount_fuse fusefat "$unlinked" ulmnt
attach ntfs.img
ntfs_loop=$device
mount_fuse ntfs-3g "$ntfs_loop" ntmnt
attach -o 1048576 disk.img
disk_loop=$device
mount_fuse fusefat "$disk_loop" pmnt
attach other.img
mount_fuse fusefat "$device" omnt

# COMMAND IMAGE OPTIONS TARGET ROAD (the options' words joined by %, - for none): refused before the scan with a sentence that names
# the road; the image and the mount unchanged.
while read -r command image options target road; do
  [ -n "$command" ] || continue
  before=$(md5sum <"$image")
  listed=$(ls -AR "${target%%/*}")
  status=0
  [ "$options" != - ] || options=
  "$cli" "$command" "$image" ${options//%/ } --save "$target" >stdout 2>report || status=$?
  sed "s/^/    /" report
  [ "$status" -eq 2 ] || fail "$command $image --save $target: exit $status, expected 2"
  grep -qF "cannot save into $target: it lies on " report && grep -qF "$road" report ||
    fail "$command $image --save $target: the refusal does not name the road \"$road\": $(cat report)"
  ! grep -q "^found" report || fail "$command $image --save $target: the image was scanned before the refusal"
  [ "$(md5sum <"$image")" = "$before" ] || fail "$command $image --save $target: the image changed"
  [ "$(ls -AR "${target%%/*}")" = "$listed" ] || fail "$command $image --save $target: the mount changed"
done <<EOF
quick card.img - lmnt/rec served by fusefat (process
quick card.img - lmnt/rec which has open $loop, which is backed by the image being read
quick card.img - lolmnt/rec $loop_of_loop, which is backed by $loop, which is backed by the image being read
quick card.img - nmnt/rec $nested, which is backed by $out/cmnt/INNER.IMG, which lies on a file system served by fusefat
quick card.img - ulmnt/rec which has open $unlinked, which is backed by the image being read
quick ntfs.img - ntmnt/rec it lies on $ntfs_loop, which is backed by the image being read
extensive disk.img --fs%fat16 pmnt/rec it lies on a file system served by fusefat (process
EOF

# A loop device backed by another image is no part of this one.
status=0
"$cli" quick card.img --save omnt/saved >/dev/null 2>report || status=$?
[ "$status" -eq 0 ] || fail "--save on another image's loop mount: exit $status: $(cat report)"
cmp -s kept.jpg omnt/saved/KEPT.JPG || cmp -s kept.jpg omnt/saved/kept.jpg ||
  fail "the photo was not saved into the other image's loop mount"

finish "every road from a save folder to the image is refused before the scan; another image's loop mount takes the save"
