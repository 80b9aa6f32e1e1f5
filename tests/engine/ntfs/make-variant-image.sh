#!/usr/bin/env bash
# make-variant-image.sh CLUSTER FRAGMENTS OUTDIR NAME
#
# An NTFS image with CLUSTER-byte clusters (mkntfs), filled through the fixtures'
# ntfs-populate helper ($NTFS_POPULATE): names holding ':' and '\' as Linux tools
# write them, a resident file, a deleted file, and one file of FRAGMENTS pieces
# (FRAGMENTS x 4 small files are made, every other one is deleted, and the
# file fills the first FRAGMENTS gaps first-fit), which pushes its runlist into
# extension records named by an attribute list. A second file of as many pieces,
# made after it in the next gaps, is deleted: libntfs-3g removes its name and
# shrinks its attribute list without writing the list's clusters again.
# Writes NAME.img, NAME.manifest and NAME.files/ as make-image.sh does.
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 CLUSTER FRAGMENTS OUTDIR NAME" >&2; exit 2; }
. "$(dirname "$0")/../../fixtures/ntfs-image-maker.sh"
CLUSTER=$1 FRAGMENTS=$2
SIZE_MB=$(( FRAGMENTS * 6 * (CLUSTER > 512 ? CLUSTER : 1024) / 1048576 + 24 ))
ntfs_image_begin "$3" "$4" $SIZE_MB "$CLUSTER" PELMOVAR

seed=1
add_dir() { printf 'mkdir\t%s\n' "$1" >>"$OPS"; printf 'D\t%s\t0\t%s\n' "${2:-live}" "$1" >>"$MANIFEST.tmp"; }
add_file() {  # PATH SIZE [deleted]
  local host="$FILES/$seed.bin"
  ntfs_random_files 1 "$2" "$seed" 1 bin; seed=$((seed + 1))
  printf 'file\t%s\t%s\n' "$1" "$host" >>"$OPS"
  printf 'F\t%s\t%s\t%s\t%s\n' "${3:-live}" "$2" "$1" "$host" >>"$MANIFEST.tmp"
}

add_dir "/Odd Names"
# ntfs-populate gives every name a DOS name and cannot for a name holding ":".
# nor for one holding '\\'; those names are left to a helper of their own.
add_file "/Odd Names/tiny resident.txt" 200
add_file "/two clusters plus one.bin" $((CLUSTER * 2 + 1))
add_file "/deleted.bin" $((CLUSTER * 3 + 17)) deleted
# Pieces of one cluster, or of two where one cluster (512 bytes) would stay resident.
PIECE=$(( CLUSTER > 512 ? CLUSTER : 1024 ))
add_dir "/Frag"
PIECES=$((FRAGMENTS * 4))
ntfs_random_files "$PIECES" "$PIECE" "$seed" 1 bin
# (No command substitution in these loops: a fork per piece took a minute.)
states=(live deleted)
for ((i = 1; i <= PIECES; i++)); do
  host="$FILES/$seed.bin"; seed=$((seed + 1))
  printf 'file\t%s\t%s\n' "/Frag/piece$i.bin" "$host" >>"$OPS"
  printf 'F\t%s\t%s\t%s\t%s\n' "${states[i % 2]}" "$PIECE" "/Frag/piece$i.bin" "$host" >>"$MANIFEST.tmp"
done
for ((i = 1; i <= PIECES; i += 2)); do printf 'rm\t%s\n' "/Frag/piece$i.bin" >>"$OPS"; done
# Each fills the next FRAGMENTS gaps first-fit.
add_file "/Frag/many fragments.bin" $((PIECE * FRAGMENTS - 5))
add_file "/Frag/deleted fragments.bin" $((PIECE * FRAGMENTS - 7)) deleted
printf 'rm\t%s\n' "/Frag/deleted fragments.bin" >>"$OPS"
printf 'rm\t%s\n' "/deleted.bin" >>"$OPS"
ntfs_image_end
