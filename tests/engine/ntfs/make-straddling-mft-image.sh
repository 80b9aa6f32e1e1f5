#!/usr/bin/env bash
# make-straddling-mft-image.sh OUTDIR NAME
#
# A 4 MiB NTFS image with 512-byte clusters (mkntfs), filled through the
# fixtures' ntfs-populate helper ($NTFS_POPULATE) with a folder of 470 files of
# long names (a long name, its DOS twin and the security descriptor fill the
# first half of each record, so $DATA lies in the second). Their records outgrow
# the MFT's first piece, which ends after 1,023 clusters: an odd count, so record
# 511 has its first half there and its second in the next piece. Every file of
# even number is deleted, the one in record 511 among them. Writes NAME.img,
# NAME.manifest and NAME.files/ as make-image.sh does.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 OUTDIR NAME" >&2; exit 2; }
. "$(dirname "$0")/../../fixtures/ntfs-image-maker.sh"
COUNT=470 SIZE=1500
ntfs_image_begin "$1" "$2" 4 512 PELMOMFT -p 0 -H 255 -S 63
ntfs_random_files "$COUNT" "$SIZE" 1 7 bin

TAIL="of the weekly meeting of the board of the society for the preservation of long file names"
TAIL="$TAIL, with the remarks of every member present and the votes taken.txt"
{
  printf 'mkdir\t/Minutes\n'
  for ((i = 1; i <= COUNT; i++)); do printf 'file\t/Minutes/Minutes %04d %s\t%s\n' $i "$TAIL" "$FILES/$i.bin"; done
  for ((i = 2; i <= COUNT; i += 2)); do printf 'rm\t/Minutes/Minutes %04d %s\n' $i "$TAIL"; done
} >"$OPS"
{
  printf 'D\tlive\t0\t/Minutes\n'
  states=(deleted live)  # even ones are removed
  for ((i = 1; i <= COUNT; i++)); do
    printf 'F\t%s\t%s\t/Minutes/Minutes %04d %s\t%s\n' "${states[i % 2]}" $SIZE $i "$TAIL" "$FILES/$i.bin"
  done
} >"$MANIFEST.tmp"
ntfs_image_end
