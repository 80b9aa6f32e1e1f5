#!/usr/bin/env bash
# Backs two drives of the build tree's Wine prefix for the tests of what the
# program writes near the drive being recovered and what it cannot read:
#   U: an exFAT volume made by mkfs.exfat (tests/fixtures/make-unsupported-images.sh)
#   V: a small FAT16 volume with text files in its root and in a folder
# Usage: map-source-drives.sh BUILD_ROOT
set -euo pipefail
build_root=$1
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../../.." && pwd)
work="$build_root/app/pages/tests/source-drives"
mkdir -p "$work"
bash "$source_root/tests/fixtures/make-unsupported-images.sh" "$work"
image="$work/source-fat16.img"
if [ ! -f "$image" ] || [ "$0" -nt "$image" ]; then
  files="$work/files"
  rm -rf "$files" "$image"
  mkdir -p "$files/Docs"
  printf 'Notes on the drive being recovered.\r\n' >"$files/notes.txt"
  printf 'A second text in the root.\r\n' >"$files/second.txt"
  printf 'A report in a folder.\r\n' >"$files/Docs/report.txt"
  truncate -s 16M "$image.tmp"
  mkfs.fat -F 16 -n SOURCE "$image.tmp" >/dev/null
  MTOOLS_SKIP_CHECK=1 mcopy -s -i "$image.tmp" "$files/notes.txt" "$files/second.txt" "$files/Docs" ::/
  mv "$image.tmp" "$image"
fi
map() {
  PELMO_WINE_ROOT="$build_root" "$source_root/cmake/wine-run.sh" --map "$1" "$work/$2" "$work/mounted-$1"
}
map u exfat.img
map v source-fat16.img
