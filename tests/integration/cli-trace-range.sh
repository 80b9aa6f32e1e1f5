#!/usr/bin/env bash
# Integration test of File Trace over a range of sectors (--start, --count): only
# the hits that begin in the range are listed, a sector outside it that cannot
# be read is never read (so never reported), one inside it is; over a volume
# image and over the image of a whole disk (whose sectors count from its own
# first sector) alike. A hit is saved from its start, however far it runs.
# Usage: cli-trace-range.sh PELMO_CLI (exit 77: no File Trace)
set -euo pipefail
cli=$1
[[ "$("$cli" 2>&1 || true)" == *"pelmo-cli trace"* ]] || { echo "pelmo-cli was built without File Trace"; exit 77; }
source "$(dirname "$0")/cli-test-prelude.sh"

# PDF starts planted at these sectors of a FAT16 volume's free space; the same
# volume at sector 2048 of a disk with a partition table.
starts=(20000 20100 20200 30000)
truncate -s 16M "$out/volume.img"
mkfs.fat -F 16 -n CARD "$out/volume.img" >/dev/null
for at in "${starts[@]}"; do printf '%%PDF-1.4\n' | dd of="$out/volume.img" bs=512 seek="$at" conv=notrunc status=none; done
truncate -s 20M "$out/disk.img"
printf 'label: dos\nstart=2048, type=6\n' | sfdisk --quiet --no-reread --no-tell-kernel "$out/disk.img"
dd if="$out/volume.img" of="$out/disk.img" bs=512 seek=2048 conv=notrunc status=none

# IMAGE OFFSET: the range 20050-20249 holds two of the starts; bad sectors lie
# before it, after it and, last, in it.
for image in volume:0 disk:2048; do
  IFS=: read -r name offset <<<"$image"
  first=$((offset + 20050))
  status=0
  "$cli" trace "$out/$name.img" --types pdf --start "$first" --count 200 --list \
    --bad-sectors "$((offset + 100))-$((offset + 110)),$((offset + 30000))" >"$out/list" 2>"$out/report" || status=$?
  cat "$out/report"
  [ "$status" -eq 0 ] || fail "$name: exit $status, expected 0 (two hits listed, every sector of the range read)"
  [ "$(cut -f4 "$out/list" | sed 's#.*/##' | tr '\n' ' ')" = "1.pdf 2.pdf " ] ||
    fail "$name: the list is not the two hits in the range: $(cat "$out/list")"
  ! grep -q "could not be read" "$out/report" || fail "$name: sectors outside the range were read"
  "$cli" trace "$out/$name.img" --types pdf --start "$first" --count 200 --save "$out/$name-saved" \
    --bad-sectors "$((offset + 20199))" >/dev/null 2>"$out/report" || true
  grep -q "^1 sector could not be read\.$" "$out/report" || fail "$name: the bad sector in the range is not reported: $(cat "$out/report")"
  cmp -s -n 9 <(printf '%%PDF-1.4\n') "$out/$name-saved/1.pdf" || fail "$name: the first hit is not saved from its start"
done

finish "File Trace reads and reports only the range asked for, on a volume and on a disk"
