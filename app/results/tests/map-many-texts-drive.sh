#!/usr/bin/env bash
# Backs drive L: of the build tree's Wine prefix with a small FAT16 image whose
# folder TEXTS holds 5,000 one-line texts, each naming its own number, so that a
# key held over the results list pages through a long list and the pane tells
# which file it shows. The image is made once and kept.
# Usage: map-many-texts-drive.sh BUILD_ROOT
set -euo pipefail
build_root=$1
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../../.." && pwd)
work="$build_root/app/results/tests/many-texts-drive"
image="$work/many-texts-fat16.img"
mkdir -p "$work"
if [ ! -f "$image" ] || [ "$0" -nt "$image" ]; then
  files="$work/files"
  rm -rf "$files" "$image"
  mkdir -p "$files/TEXTS"
  (cd "$files/TEXTS" && for number in $(seq -w 0 4999); do
    printf 'Text %s of 5000\r\n' "$number" > "T$number.TXT"
  done)
  truncate -s 16M "$image.tmp"
  mkfs.fat -F 16 -n MANYTEXTS "$image.tmp" >/dev/null
  MTOOLS_SKIP_CHECK=1 mcopy -s -i "$image.tmp" "$files"/* ::/
  rm -rf "$files"
  mv "$image.tmp" "$image"
fi
PELMO_WINE_ROOT="$build_root" "$source_root/cmake/wine-run.sh" --map l "$image" "$work/mounted-l"
