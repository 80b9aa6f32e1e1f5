#!/usr/bin/env bash
# Backs drive Q: of the preview lane's Wine prefix with a FAT32 image of the pages
# of write_address_pages.py: a page naming the machine's files in every spelling
# (those of the prefix and of the folder page-canaries.sh watches among them), one
# naming 10,000 absent pictures beside a folder of 25,000 files, one of 10,000
# pictures of which 1,000 are beside it, one of 200 pictures of 1 MB, a photo and
# a small text; and the folder "charsets" of write_charset_pages.py, pages in the
# character sets pages are saved in and one of 10 MB. The image is made once and
# kept: mtools takes a minute over the folder of 25,000 files.
# Usage: map-page-drive.sh BUILD_ROOT
set -euo pipefail
build_root=$1
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../../.." && pwd)
writer="$source_root/preview/tests/scripts/write_address_pages.py"
charsets="$source_root/preview/tests/scripts/write_charset_pages.py"
work="$build_root/app/results/tests/page-drive"
image="$work/page-fat32.img"
mkdir -p "$work"
if [ ! -f "$image" ] || [ "$0" -nt "$image" ] || [ "$writer" -nt "$image" ] || [ "$charsets" -nt "$image" ] ||
   [ "$source_root/preview/tests/scripts/write_crafted_files.py" -nt "$image" ]; then
  files="$work/files"
  rm -rf "$files" "$image"
  python3 "$writer" "$files" "$build_root/wineprefix-preview" "$("$here/page-canaries.sh" "$build_root" folder)"
  python3 "$charsets" "$files/charsets"
  truncate -s 320M "$image.tmp"
  mkfs.fat -F 32 -n PAGES "$image.tmp" >/dev/null
  MTOOLS_SKIP_CHECK=1 mcopy -s -i "$image.tmp" "$files"/* ::/
  rm -rf "$files"
  mv "$image.tmp" "$image"
fi
mkdir -p "$work/mounted-q"
PELMO_WINE_ROOT="$build_root" "$source_root/cmake/wine-run.sh" --map q "$image" "$work/mounted-q"
