#!/usr/bin/env bash
# Integration test of the headless driver over an image of a whole card, as
# copying /dev/sdX gives it (sfdisk's partition table, FAT32 at sector 2048):
# quick says plainly that it is a disk image, lists its volume as `partitions`
# does and shows the commands that read it, with none of the window's words; the
# commands it shows, run as shown, give back the card's files byte for byte. The
# same of a disk whose NTFS partition runs to its end.
# Usage: cli-disk-image.sh PELMO_CLI
set -euo pipefail
cli=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$out"

truncate -s 40M card.img
printf 'label: dos\nstart=2048, type=c\n' | sfdisk --quiet --no-reread --no-tell-kernel card.img
mkfs.fat -F 32 -s 1 --offset 2048 card.img $(((40 * 2048 - 2048) / 2)) >/dev/null
head -c 70000 /dev/urandom >photo.jpg
mmd -i card.img@@1M ::/DCIM
mcopy -i card.img@@1M photo.jpg ::/DCIM/

status=0
"$cli" quick card.img >stdout 2>report || status=$?
cat report
failed=0
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }
[ "$status" -eq 2 ] || fail "exit $status, expected 2 (an image of a whole disk where quick wants a volume)"
grep -q "card.img is an image of a whole disk" report || fail "it does not say that the image holds a whole disk"
partition=$("$cli" partitions card.img | head -n 1)
IFS=$'\t' read -r fs start sectors <<<"$partition"
grep -qF "1: $fs from sector $start, $sectors sectors" report || fail "the volume \"$partition\" is not listed"
grep -qiE "Pelmo for VHD|first step|message \(" report && fail "the window's words are shown"

# The commands shown, as a user copies them (pelmo-cli being on the PATH).
mkdir bin
ln -s "$cli" bin/pelmo-cli
commands=$(sed -n 's/^  \(dd \|pelmo-cli \)/\1/p' report)
[ "$(wc -l <<<"$commands")" -eq 3 ] || fail "expected a dd, a quick and an extensive command"
while IFS= read -r command; do
  PATH="$out/bin:$PATH" bash -c "$command" >listed 2>>ran || fail "\"$command\" failed"
  [[ "$command" == dd* ]] && continue
  grep -q "^F	live	70000	/DCIM/PHOTO.JPG$\|^F	live	70000	/DCIM/photo.jpg$" listed ||
    fail "\"$command\" does not list the photo"
done <<<"$commands"
"$cli" quick card-volume1.img --save saved >/dev/null 2>&1 || fail "the copied volume does not save"
cmp -s photo.jpg saved/DCIM/photo.jpg || cmp -s photo.jpg saved/DCIM/PHOTO.JPG || fail "the photo is not saved whole"

# A disk whose NTFS partition runs to its end: the image's last sector is that
# partition's backup boot sector, but its first holds the partition table, so
# quick says it is a whole disk (never an NTFS volume whose boot sector is damaged).
truncate -s 23M ntfs-volume.img
mkntfs -F -Q -q ntfs-volume.img >/dev/null 2>&1
truncate -s 24M ntfs-disk.img
printf 'label: dos\nstart=2048, type=7\n' | sfdisk --quiet --no-reread --no-tell-kernel ntfs-disk.img
dd if=ntfs-volume.img of=ntfs-disk.img bs=1M seek=1 conv=notrunc status=none
status=0
"$cli" quick ntfs-disk.img >/dev/null 2>report || status=$?
[ "$status" -eq 2 ] || fail "NTFS to the disk's end: exit $status, expected 2: $(head -1 report)"
grep -q "ntfs-disk.img is an image of a whole disk" report || fail "NTFS to the disk's end: $(head -1 report)"
grep -qF "1: NTFS from sector 2048, 47104 sectors" report || fail "NTFS to the disk's end: the volume is not listed"

[ "$failed" -eq 0 ] && echo "a whole-card image: named, its volume listed, and the commands shown read it"
[ "$failed" -eq 0 ]
