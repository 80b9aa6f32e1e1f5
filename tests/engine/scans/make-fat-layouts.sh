#!/usr/bin/env bash
# make-fat-layouts.sh OUTDIR
#
# Small FAT volumes made by mkfs.fat with the layouts real devices and tools give:
# root-entry counts from 16 to 4,096 (-r), one or two FATs (-f), 512-, 2,048- and
# 4,096-byte sectors (-S), clusters from one sector to 128 sectors (-s), up to
# the largest mkfs.fat makes: 512 KiB (-S 4096 -s 128). Each holds the same tree,
# put with mtools:
#   /ROOT.TXT                      3,000 bytes
#   /ALPHA, /BETA, /GAMMA          folders, each with
#     ONE.BIN (1,500 + i bytes) and TWO.BIN (9,000 + i bytes), i = 0, 1, 2
# File bytes: byte k of a file of seed s is (7k + s) mod 251, the seeds ROOT.TXT 1,
# ONE.BIN 10 + i, TWO.BIN 20 + i. FAT16 volumes have just over 4,085 clusters,
# the fewest FAT16 allows, and FAT32 volumes just over 65,525 (so clusters of
# 256 KiB make a 16 GiB image); the images are written sparse, holding little
# more than the FATs and the clusters in use.
# OUTDIR/layouts.txt lists one volume a line: NAME FAT ROOTENTRIES FATS
# SECTORSPERCLUSTER BYTESPERSECTOR. Remade only when missing or older than this script.
set -euo pipefail
out=$1
script="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
mkdir -p "$out"
[ "$out/layouts.txt" -nt "$script" ] && exit 0
export LC_ALL=C.UTF-8 TZ=UTC MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
pattern() { python3 -c "import sys; sys.stdout.buffer.write(bytes((i * 7 + $2) % 251 for i in range($1)))"; }
pattern 3000 1 >"$tree/ROOT.TXT"
i=0
for folder in ALPHA BETA GAMMA; do
  mkdir "$tree/$folder"
  pattern $((1500 + i)) $((10 + i)) >"$tree/$folder/ONE.BIN"
  pattern $((9000 + i)) $((20 + i)) >"$tree/$folder/TWO.BIN"
  i=$((i + 1))
done

rm -f "$out"/*.img "$out/layouts.txt.tmp"
make_volume() {  # FAT ROOTENTRIES FATS SECTORSPERCLUSTER BYTESPERSECTOR
  local fat=$1 entries=$2 fats=$3 perCluster=$4 bytes=$5 name clusters kib
  name=fat$fat-r$entries-f$fats-s$perCluster-b$bytes
  clusters=$([ "$fat" = 32 ] && echo 65600 || echo 4120)
  kib=$((clusters * perCluster * bytes / 1024 + 600))
  local rootOption=(-r "$entries")
  [ "$fat" = 32 ] && rootOption=()
  mkfs.fat -F "$fat" "${rootOption[@]}" -f "$fats" -s "$perCluster" -S "$bytes" -i 1234ABCD -C "$out/$name.img" "$kib" \
    >/dev/null
  mcopy -i "$out/$name.img" -s -m "$tree/ROOT.TXT" "$tree/ALPHA" "$tree/BETA" "$tree/GAMMA" ::/
  echo "$name $fat $entries $fats $perCluster $bytes" >>"$out/layouts.txt.tmp"
}
make_volume 16 16 2 1 512
make_volume 16 112 1 1 512
make_volume 16 224 2 64 512
make_volume 16 224 1 1 512
make_volume 16 512 1 64 512
make_volume 16 1024 2 1 512
make_volume 16 1024 1 1 512
make_volume 16 4096 1 1 512
make_volume 16 4096 2 1 512
make_volume 16 512 2 1 4096
make_volume 16 1024 1 1 4096
make_volume 16 4096 1 1 4096
make_volume 32 0 1 1 512
make_volume 16 512 2 32 4096
make_volume 16 512 2 64 4096
make_volume 16 512 1 128 2048
make_volume 16 512 2 128 4096
make_volume 32 0 2 32 4096
make_volume 32 0 2 64 4096
make_volume 32 0 1 128 2048
mv "$out/layouts.txt.tmp" "$out/layouts.txt"
