#!/usr/bin/env bash
# make-wide-bitmap-image.sh OUTDIR NAME
#
# A 272 MiB NTFS image with 512-byte clusters (mkntfs): 557,056 clusters, so
# that $Bitmap (69,632 bytes) is more than the 64 KiB the engine reads of it at
# a time. It is filled through the fixtures' ntfs-populate helper
# ($NTFS_POPULATE): a live file of 228 MiB of zeros takes the clusters from the
# data zone on, and the deleted file written after it into folder Beyond lies
# past cluster 524,288, in the bitmap's second piece. Writes NAME.img, NAME.manifest and NAME.files/
# as make-image.sh does.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 OUTDIR NAME" >&2; exit 2; }
. "$(dirname "$0")/../../fixtures/ntfs-image-maker.sh"
FILLER=$((228 * 1024 * 1024)) SIZE=16384
ntfs_image_begin "$1" "$2" 272 512 PELMOWIDE -p 0 -H 255 -S 63
truncate -s "$FILLER" "$FILES/filler.bin"
ntfs_random_files 1 "$SIZE" 1 11 bin

VICTIM="/Beyond/Past The First Piece.bin"
printf 'mkdir\t/Beyond\nfile\t/Filler.bin\t%s\nfile\t%s\t%s\nrm\t%s\n' \
  "$FILES/filler.bin" "$VICTIM" "$FILES/1.bin" "$VICTIM" >"$OPS"
printf 'D\tlive\t0\t/Beyond\nF\tlive\t%s\t/Filler.bin\t%s\nF\tdeleted\t%s\t%s\t%s\n' \
  "$FILLER" "$FILES/filler.bin" "$SIZE" "$VICTIM" "$FILES/1.bin" >"$MANIFEST.tmp"
ntfs_image_end
