#!/usr/bin/env bash
# Integration test of the headless driver over an image cut short, as a copy that
# stopped early gives it (the first 12 MiB of a 1 GiB card): the scan says that
# the image ends before its volume does and how much of it is there, and counts
# the rest as unreadable (exit 1); the files that lie in the part that is there
# are saved whole, one that runs past the end is named. The whole card says
# nothing of the kind. Cut within its first or its second FAT, before any of
# its folders and files, the image is named as cut, and no scan is offered that
# could find nothing.
# Usage: cli-cut-image.sh PELMO_CLI
set -euo pipefail
cli=$1
source "$(dirname "$0")/cli-test-prelude.sh"

truncate -s 1G "$out/card.img"
mkfs.fat -F 32 -n CARD "$out/card.img" >/dev/null
head -c 30000 /dev/urandom >"$out/near.jpg"
head -c $((12 << 20)) /dev/urandom >"$out/long.mp4"
mcopy -i "$out/card.img" "$out/near.jpg" "$out/long.mp4" ::/
head -c $((12 << 20)) "$out/card.img" >"$out/cut.img"

status=0
"$cli" quick "$out/card.img" --list >/dev/null 2>"$out/report" || status=$?
[ "$status" -eq 0 ] && ! grep -q "ends before" "$out/report" || fail "the whole card: exit $status: $(cat "$out/report")"

status=0
"$cli" quick "$out/cut.img" --list >"$out/list" 2>"$out/report" || status=$?
cat "$out/report"
[ "$status" -eq 1 ] || fail "listed: exit $status, expected 1 (sectors of the volume are missing)"
volume=$(($(fsstat "$out/card.img" | sed -n 's/^Total Range: 0 - \([0-9]*\)$/\1/p') + 1))
grep -qF "$out/cut.img ends before its volume does: it holds the first 12 MB of the volume's 1024 MB (24576 of $volume sectors); the $((volume - 24576)) sectors after its end are counted as unreadable" \
  "$out/report" || fail "it does not say that the image ends before its volume, and how much of it is there"
grep -q "	/near.jpg$\|	/NEAR.JPG$" "$out/list" || fail "the photo is not listed"

read -r reserved fat_sectors <<<"$(python3 -c 'import sys; b = open(sys.argv[1], "rb").read(48)
print(int.from_bytes(b[14:16], "little"), int.from_bytes(b[36:40], "little"))' "$out/card.img")"
files_start=$((reserved + 2 * fat_sectors))
for cut in $((reserved + 8)) $((reserved + fat_sectors + 8)); do
  head -c $((cut * 512)) "$out/card.img" >"$out/fat-cut.img"
  status=0
  "$cli" quick "$out/fat-cut.img" --list >/dev/null 2>"$out/report" || status=$?
  [ "$status" -eq 1 ] &&
    grep -qF "$out/fat-cut.img ends before its volume does: it holds the first " "$out/report" &&
    grep -qF "($cut of $volume sectors)" "$out/report" &&
    grep -qF "the image ends before the volume's folders and files begin (at sector $files_start, after its FATs): no scan can find them in it" "$out/report" &&
    ! grep -q "damaged\|pelmo-cli extensive" "$out/report" ||
    fail "cut within the FATs at sector $cut: exit $status: $(cat "$out/report")"
done

status=0
"$cli" quick "$out/cut.img" --save "$out/saved" >/dev/null 2>"$out/report" || status=$?
[ "$status" -eq 1 ] || fail "saved: exit $status, expected 1"
grep -q "ends before its volume does" "$out/report" || fail "the save does not say the image is cut short"
cmp -s "$out/near.jpg" "$out/saved/near.jpg" || cmp -s "$out/near.jpg" "$out/saved/NEAR.JPG" ||
  fail "the photo in the part that is there is not saved whole"
grep -q "^    $out/saved/\(long.mp4\|LONG.MP4\)" "$out/report" || fail "the video that runs past the end is not named"

# A whole-disk image cut short: its volume runs past the image's end.
truncate -s 40M "$out/disk.img"
printf 'label: dos\nstart=2048, type=c\n' | sfdisk --quiet --no-reread --no-tell-kernel "$out/disk.img"
mkfs.fat -F 32 -s 1 --offset 2048 "$out/disk.img" $(((40 * 2048 - 2048) / 2)) >/dev/null
mcopy -i "$out/disk.img@@1M" "$out/near.jpg" ::/
truncate -s 12M "$out/disk.img"
status=0
"$cli" quick "$out/disk.img" >/dev/null 2>"$out/report" || status=$?
[ "$status" -eq 2 ] && grep -qF "1: FAT32 from sector 2048, 79872 sectors (39 MB); the image holds only the first 22528 of them (11 MB)" \
  "$out/report" || fail "quick on the cut disk: exit $status: $(cat "$out/report")"
status=0
"$cli" partitions "$out/disk.img" >"$out/list" 2>"$out/report" || status=$?
[ "$status" -eq 1 ] && grep -qF "volume 1 ends after the image does: the image holds 22528 of its 79872 sectors" "$out/report" &&
  [ "$(cat "$out/list")" = "FAT32	2048	79872" ] || fail "partitions on the cut disk: exit $status: $(cat "$out/report" "$out/list")"
status=0
"$cli" extensive "$out/disk.img" --fs fat32 --save "$out/disk-saved" >/dev/null 2>"$out/report" || status=$?
cat "$out/report"
[ "$status" -eq 1 ] && grep -qF "$out/disk.img ends before the volume read does: the volume reaches to sector 81920, the image holds 24576 sectors (12 MB)" \
  "$out/report" || fail "extensive on the cut disk: exit $status"
cmp -s "$out/near.jpg" "$out/disk-saved/near.jpg" || fail "the photo on the cut disk is not saved whole"

finish "an image cut short is named as such, how much of it there is, with exit 1"
