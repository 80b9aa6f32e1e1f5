#!/usr/bin/env bash
# Integration test: a found folder goes under the folder its ".." names only
# where that folder may have held it. FAT32 cards (mkfs.fat, mtools) holding
# /DCIM/Camera (clusters 3 and 4) and eight photos, then, by case:
#   format   quick-formatted, then a phone makes /Android first, taking cluster 3:
#            Camera's ".." names a folder that never held an entry, so Camera
#            goes to "Lost Dir", never into /Android;
#   deleted  Camera deleted, nothing formatted: /DCIM keeps Camera's deleted
#            entry, so Camera stays in /DCIM under its name;
#   emptied  as deleted, then a new file written into /DCIM over Camera's entry:
#            /DCIM holds an entry, so Camera stays in it, by its "..".
# Every photo comes back byte for byte; never under /Android.
# Usage: cli-empty-parent.sh PELMO_CLI
set -euo pipefail
cli=$1
source "$(dirname "$0")/cli-test-prelude.sh"
export LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null

for n in 1 2 3 4 5 6 7 8; do random_file "$out/photo$n" 3000 "$n"; done
random_file "$out/note" 700 99

# CASE EXPECTED: EXPECTED is the folder the photos must be listed in ("Lost Dir/"
# and any folder below it, or the path itself).
while read -r case expected; do
  img=$out/$case.img
  mkfs.fat -F 32 -S 512 -s 8 -i 12345678 -C "$img" 280000 >/dev/null
  mmd -i "$img" ::/DCIM
  mmd -i "$img" ::/DCIM/Camera
  for n in 1 2 3 4 5 6 7 8; do mcopy -i "$img" "$out/photo$n" "::/DCIM/Camera/IMG_0000$n.jpg"; done
  case $case in
    format)
      mkfs.fat -F 32 -S 512 -s 8 -i 12345678 "$img" >/dev/null
      mmd -i "$img" ::/Android ;;
    deleted)
      mdeltree -i "$img" ::/DCIM/Camera ;;
    emptied)
      mdeltree -i "$img" ::/DCIM/Camera
      mcopy -i "$img" "$out/note" ::/DCIM/NOTE.TXT ;;
  esac
  list=$out/$case.list
  "$cli" extensive "$img" --fs fat32 --list > "$list" 2>/dev/null || true
  saved=$out/$case-saved
  "$cli" extensive "$img" --fs fat32 --save "$saved" > "$out/$case.report" 2>&1 || true
  for n in 1 2 3 4 5 6 7 8; do
    path=$(awk -F'\t' -v name="IMG_0000$n.jpg" '$1 == "F" && $4 ~ ("/" name "$") {print $4}' "$list")
    case $path in
      "$expected"*) ;;
      *) fail "$case: IMG_0000$n.jpg listed at \"$path\", not in $expected" ;;
    esac
    file="$saved$path"
    [ -n "$path" ] && cmp -s "$file" "$out/photo$n" || fail "$case: IMG_0000$n.jpg not saved whole at \"$path\""
  done
  ! grep -q $'\t/Android/' "$list" || fail "$case: something listed under /Android"
done <<'CASES'
format /Lost Dir/
deleted /DCIM/Camera/
emptied /DCIM/
CASES
finish "a found folder is hung under its \"..\" only where that folder may have held it; every photo back exact"
