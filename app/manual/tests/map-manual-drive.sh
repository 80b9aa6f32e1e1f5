#!/usr/bin/env bash
# Makes the drive the manual's pictures are taken from and backs drive K: of the
# manual's own Wine lane with it (a prefix with no other test's drives): a 1 GB FAT32 memory card labelled "USB DISK",
# 61% of it in use (its last clusters are marked bad, so that no data needs to be
# written), with photographs and documents in folders, some of them deleted, all
# with fixed dates. The image is the same on every run.
# Usage: map-manual-drive.sh BUILD_ROOT
set -euo pipefail
build_root=$1
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../../.." && pwd)
work="$build_root/app/manual/tests/drive"
image="$work/usb-disk.img"
mkdir -p "$work"
if [ ! -f "$image" ] || [ "$0" -nt "$image" ] || [ "$here/make-photos.py" -nt "$image" ]; then
  rm -rf "$image.tmp" "$work/files"
  mkdir -p "$work/files"
  # Folders take this time; each file its own below.
  export SOURCE_DATE_EPOCH=1688373000 MTOOLS_SKIP_CHECK=1 TZ=UTC  # 3 July 2023, 08:30
  seq 409600 1039999 >"$work/bad-blocks.txt"
  mkfs.fat -C -F 32 -i 5C3A19E2 -l "$work/bad-blocks.txt" "$image.tmp" 1048576 >/dev/null
  # Labelled by mtools, which dates the label's entry by SOURCE_DATE_EPOCH (mkfs.fat by the clock).
  mlabel -i "$image.tmp" "::USB DISK"
  # Debian's Python, which has Pillow (tools/install-deps.sh).
  /usr/bin/python3 "$here/make-photos.py" "$work/files" 20230714_101240.jpg 20230714_101502.jpg 20230715_184011.jpg \
    20230715_184257.jpg 20230716_090531.jpg 20230902_162005.jpg 20230902_162144.jpg 20230902_163019.jpg
  printf 'Milk\r\nBread\r\nTomatoes\r\nCoffee\r\n' >"$work/files/Shopping list.txt"
  printf 'Call the bank on Monday.\r\nBook the car service.\r\n' >"$work/files/Notes.txt"
  printf '%%PDF-1.4\n%% Tax return 2022\n' >"$work/files/Tax return 2022.pdf"
  head -c 48000 /dev/zero | tr '\0' 'T' >>"$work/files/Tax return 2022.pdf"
  for name in "Budget 2023.xlsx" "Letter to the landlord.docx" "CV Anna Novak.docx"; do
    { printf 'PK\003\004'; head -c 21000 /dev/zero | tr '\0' 'D'; } >"$work/files/$name"
  done
  stamp() { touch -d "$2" "$work/files/$1"; }
  stamp 20230714_101240.jpg "2023-07-14 10:12:40"; stamp 20230714_101502.jpg "2023-07-14 10:15:02"
  stamp 20230715_184011.jpg "2023-07-15 18:40:11"; stamp 20230715_184257.jpg "2023-07-15 18:42:57"
  stamp 20230716_090531.jpg "2023-07-16 09:05:31"; stamp 20230902_162005.jpg "2023-09-02 16:20:05"
  stamp 20230902_162144.jpg "2023-09-02 16:21:44"; stamp 20230902_163019.jpg "2023-09-02 16:30:19"
  stamp "Shopping list.txt" "2023-10-21 09:14:00"; stamp Notes.txt "2023-10-23 19:02:00"
  stamp "Tax return 2022.pdf" "2023-04-28 21:47:00"; stamp "Budget 2023.xlsx" "2023-01-08 15:30:00"
  stamp "Letter to the landlord.docx" "2023-08-30 11:05:00"; stamp "CV Anna Novak.docx" "2023-05-17 20:12:00"
  into() { mcopy -m -i "$image.tmp" "$work/files/$1" "::$2"; }
  mmd -i "$image.tmp" ::Photos "::Photos/Summer 2023" "::Photos/Birthday" ::Documents
  for photo in 20230714_101240 20230714_101502 20230715_184011 20230715_184257 20230716_090531; do
    into "$photo.jpg" "Photos/Summer 2023/$photo.jpg"
  done
  for photo in 20230902_162005 20230902_162144 20230902_163019; do into "$photo.jpg" "Photos/Birthday/$photo.jpg"; done
  for name in "Tax return 2022.pdf" "Budget 2023.xlsx" "Letter to the landlord.docx" "CV Anna Novak.docx"; do
    into "$name" "Documents/$name"
  done
  into Notes.txt Notes.txt
  into "Shopping list.txt" "Shopping list.txt"
  # What the user lost: two photos, a folder of photos, a document and a list.
  mdel -i "$image.tmp" "::Photos/Summer 2023/20230715_184011.jpg" "::Photos/Summer 2023/20230715_184257.jpg" \
    "::Documents/CV Anna Novak.docx" "::Shopping list.txt"
  mdeltree -i "$image.tmp" "::Photos/Birthday"
  rm -rf "$work/files" "$work/bad-blocks.txt"
  mv "$image.tmp" "$image"
fi
PELMO_WINE_ROOT="$build_root" PELMO_WINE_LANE=manual "$source_root/cmake/wine-run.sh" --map k "$image" "$work/mounted-k"
