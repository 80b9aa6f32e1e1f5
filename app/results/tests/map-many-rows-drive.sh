#!/usr/bin/env bash
# Backs drive W: of the build tree's Wine prefix with a FAT32 image of 100,000
# empty files (100 folders of 1,000, short names), so that Find Files lists
# 100,000 rows: enough to show whether closing, starting again and Stop answer
# at once whatever the number of rows. The image is made once and kept.
# Usage: map-many-rows-drive.sh BUILD_ROOT
set -euo pipefail
build_root=$1
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../../.." && pwd)
work="$build_root/app/results/tests/many-rows-drive"
image="$work/many-rows-fat32.img"
mkdir -p "$work"
if [ ! -f "$image" ] || [ "$0" -nt "$image" ]; then
  files="$work/files"
  rm -rf "$files" "$image"
  mkdir -p "$files"
  for folder in $(seq -w 0 99); do
    mkdir "$files/D$folder"
    (cd "$files/D$folder" && touch $(seq -f "F${folder}%04g.TXT" 0 999))
  done
  truncate -s 64M "$image.tmp"
  mkfs.fat -F 32 -n MANYROWS "$image.tmp" >/dev/null
  MTOOLS_SKIP_CHECK=1 mcopy -s -i "$image.tmp" "$files"/* ::/
  rm -rf "$files"
  mv "$image.tmp" "$image"
fi
PELMO_WINE_ROOT="$build_root" "$source_root/cmake/wine-run.sh" --map w "$image" "$work/mounted-w"
