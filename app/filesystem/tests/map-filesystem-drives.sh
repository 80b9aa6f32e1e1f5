#!/usr/bin/env bash
# Builds a FAT32 and an NTFS image with folders and files, formats each again over
# its old contents the way a user quick-formats a drive (mkfs.fat; mkntfs -Q -F),
# and backs drives I: (FAT32) and J: (NTFS) of the build tree's Wine prefix with
# them; and a memory card of long names, quick-formatted, behind N:. The original
# bytes of every file stay beside the images.
# Usage: map-filesystem-drives.sh BUILD_ROOT
set -euo pipefail
build_root=$1
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../../.." && pwd)
work="$build_root/app/filesystem/tests/drives"
recipe="$source_root/tests/engine/extensive/extensive.recipe"
reformat="$source_root/tests/engine/extensive/reformat-image.sh"
mkdir -p "$work"
if [ ! -x "$work/ntfs-populate" ]; then
  gcc -O2 "$source_root/tests/fixtures/ntfs_populate.c" $(pkg-config --cflags --libs libntfs-3g) -o "$work/ntfs-populate"
fi
for kind in fat32 ntfs; do
  old="$work/old-$kind.img"
  again="$work/formatted-$kind.img"
  if [ ! -f "$again" ] || [ "$recipe" -nt "$again" ] || [ "$0" -nt "$again" ]; then
    NTFS_POPULATE="$work/ntfs-populate" bash "$source_root/tests/fixtures/make-image.sh" "$kind" "$recipe" "$work" "old-$kind"
    if [ "$kind" = fat32 ]; then
      bash "$reformat" fat32 "$old" "$again" -s 2
    else
      bash "$reformat" ntfs "$old" "$again" -c 4096
    fi
  fi
done
# A memory card of 4 KiB clusters whose /Docs of names of 240 characters spans
# two clusters, a name's entries running on from the first into the second,
# quick-formatted: the second is joined to the folder by that name alone.
card="$work/formatted-card.img"
if [ ! -f "$card" ] || [ "$0" -nt "$card" ]; then
  export MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null
  rm -rf "$work/card-files" && mkdir -p "$work/card-files/Docs"
  truncate -s 0 "$card" && truncate -s 266M "$card"
  mkfs.fat -F 32 -s 8 -i 1234ABCD "$card" >/dev/null
  mmd -i "$card" ::/Docs
  # "." and ".." and six names of 20 entries leave 6 entries of the cluster's 128:
  # the seventh name runs on into the next.
  for n in $(seq 1 9); do
    name=$(printf 'Document_%04d_' "$n")
    name=$name$(head -c $((240 - ${#name} - 4)) </dev/zero | tr '\0' 'x').txt
    head -c $((700 + n * 131)) /dev/urandom >"$work/card-files/Docs/$name"
    mcopy -i "$card" "$work/card-files/Docs/$name" ::/Docs/
  done
  mkfs.fat -F 32 -s 8 -i 5678ABCD "$card" >/dev/null
fi
map() {
  PELMO_WINE_ROOT="$build_root" "$source_root/cmake/wine-run.sh" --map "$1" "$work/formatted-$2.img" "$work/mounted-$1"
}
map i fat32
map j ntfs
map n card
