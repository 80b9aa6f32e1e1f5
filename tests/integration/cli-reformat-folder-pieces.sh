#!/usr/bin/env bash
# Integration test of the Extensive Scan over a FAT32 card formatted again with
# smaller clusters, made by the real tools (mkfs.fat and mtools): folders of
# photos at 4 KiB clusters, whose later clusters lie beyond the new volume's
# FATs, then mkfs.fat -s 4 and three new files. The old volume is found by its
# folders where their first clusters survive, and not at all where the new
# FATs took them; either way the new one, read first, also meets the old
# folders' later clusters and lists them as pieces below "Lost Dir". Their entries name clusters in the
# old geometry: read in the new one, a photo of one cluster would be written
# from another file's sectors. No file is counted whole (written and named in no
# list of the report) with bytes other than those of the file of its name, in
# either volume, and the new files come back whole. An empty file below "Lost
# Dir" is whole: it has no clusters to guess.
# Usage: cli-reformat-folder-pieces.sh PELMO_CLI
set -euo pipefail
cli=$1
source "$(dirname "$0")/cli-test-prelude.sh"
export LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null

# CARD KEEP_FOLDER_STARTS: the card, its originals under $out/originals-CARD.
# With KEEP_FOLDER_STARTS a first file keeps the folders' first clusters clear of
# the new volume's larger FATs, so that the old volume is found by them; without,
# the format leaves nothing of the old volume but its folders' later clusters.
make_card() {
  local card=$out/$1.img originals=$out/originals-$1
  mkdir -p "$originals/Camera" "$originals/Instagram" "$originals/new"
  truncate -s 300M "$card"
  mkfs.fat -F 32 -s 8 "$card" >/dev/null
  if [ "$2" = yes ]; then
    random_file "$originals/first.bin" 3000000 7
    mcopy -i "$card" "$originals/first.bin" ::/
  fi
  mmd -i "$card" ::/DCIM ::/DCIM/Camera ::/Pictures ::/Pictures/Instagram
  local i name
  for i in $(seq 1 150); do
    name=$(printf 'IMG_20230601_%06d%03d.jpg' $((i * 37)) "$i")
    random_file "$originals/Camera/$name" $((i * 7919 % 9000 + 500)) "$i"
    mcopy -i "$card" "$originals/Camera/$name" ::/DCIM/Camera/
    if [ $((i % 30)) -eq 0 ]; then
      : >"$originals/Camera/EMPTY$i.TXT"
      mcopy -i "$card" "$originals/Camera/EMPTY$i.TXT" ::/DCIM/Camera/
    fi
  done
  for i in $(seq 1 100); do
    name=$(printf 'IMG_20230602_%06d%03d.jpg' $((i * 41)) "$i")
    random_file "$originals/Instagram/$name" $((i * 6007 % 9000 + 500)) $((i + 1000))
    mcopy -i "$card" "$originals/Instagram/$name" ::/Pictures/Instagram/
  done
  mkfs.fat -F 32 -s 4 "$card" >/dev/null
  for i in 0 1 2; do
    random_file "$originals/new/note$i.txt" $((1000 + i * 700)) $((i + 2000))
    mcopy -i "$card" "$originals/new/note$i.txt" ::/
  done
}

# CARD VOLUMES: every volume the scan finds saved; none may hold a file counted
# whole with other bytes, and the new volume's files come back whole.
check_card() {
  local card=$out/$1.img originals=$out/originals-$1 volumes volume
  volumes=$("$cli" extensive "$card" --fs fat32 --list 2>&1 | grep -c '^volume [0-9]*: FAT32' || true)
  [ "$volumes" -eq "$2" ] || fail "$1: $volumes volumes found, not $2"
  for volume in $(seq 1 "$volumes"); do
    local saved=$out/$1-saved$volume report=$out/$1-report$volume.txt wrong=0 whole=0 file original i
    "$cli" extensive "$card" --fs fat32 --volume "$volume" --save "$saved" >"$report" 2>&1 || true
    # Every path a list of the report names; the rest were counted whole.
    sed -n 's/^    //p' "$report" | sort >"$out/named"
    find "$saved" -type f | sort >"$out/written"
    while IFS= read -r file; do
      whole=$((whole + 1))
      original=$(find "$originals" -name "$(basename "$file")" -print -quit)
      if [ -z "$original" ] || ! cmp -s "$original" "$file"; then
        wrong=$((wrong + 1))
        [ "$wrong" -le 5 ] && echo "$1: counted whole with other bytes: $file"
      fi
    done < <(comm -23 "$out/written" "$out/named")
    [ "$wrong" -eq 0 ] || fail "$1, volume $volume: $wrong of $whole files counted whole hold other bytes"
    # An empty file has no clusters: nothing of it is guessed, wherever its entry was found.
    while IFS= read -r file; do
      lost_empty=$((lost_empty + 1))
      ! grep -qxF "$file" "$out/named" || fail "$1, volume $volume: the empty $file is named in the report"
    done < <(find "$saved/Lost Dir" -type f -empty 2>/dev/null)
    [ "$volume" -eq 1 ] || continue
    for i in 0 1 2; do
      cmp -s "$originals/new/note$i.txt" "$saved/note$i.txt" || fail "$1: the new volume's note$i.txt did not come back"
      if grep -qxF "$saved/note$i.txt" "$out/named"; then fail "$1: the new volume's note$i.txt was named in the report"; fi
    done
  done
}

# card, whether the old folders' first clusters survive, volumes found
lost_empty=0
while read -r card keep volumes; do
  make_card "$card" "$keep"
  check_card "$card" "$volumes"
done <<'CARDS'
old-volume-found yes 2
old-volume-gone no 1
CARDS

[ "$lost_empty" -gt 0 ] || fail "no empty file was saved below Lost Dir; the test no longer tests what it says"

finish "cli-reformat-folder-pieces: no file counted whole with another's bytes"
