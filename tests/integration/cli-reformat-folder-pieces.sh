#!/usr/bin/env bash
# Integration test of the Extensive Scan over a FAT32 card formatted again with
# smaller clusters, made by the real tools (mkfs.fat and mtools): folders of
# photos at 4 KiB clusters, whose later clusters lie beyond the new volume's
# FATs, then mkfs.fat -s 4 and three new files. The old volume is found by its
# folders; the new one, read first, also meets the old folders' later clusters
# and lists them as pieces below "Lost Dir". Their entries name clusters in the
# old geometry: read in the new one, a photo of one cluster would be written
# from another file's sectors. No file is counted whole (written and named in no
# list of the report) with bytes other than those of the file of its name, in
# either volume, and the new files come back whole.
# Usage: cli-reformat-folder-pieces.sh PELMO_CLI
set -euo pipefail
cli=$1
source "$(dirname "$0")/cli-test-prelude.sh"
export LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null

# FILE SIZE SEED: SIZE pseudo-random bytes (xorshift32).
random_file() {
  perl -e 'my ($path, $size, $x) = @ARGV; my $b = "";
           for (1 .. int(($size + 3) / 4)) {
             $x ^= ($x << 13) & 0xFFFFFFFF; $x ^= $x >> 17; $x ^= ($x << 5) & 0xFFFFFFFF; $b .= pack("V", $x) }
           open(my $f, ">:raw", $path) or die; print $f substr($b, 0, $size); close($f)' "$1" "$2" "$3"
}

card=$out/card.img originals=$out/originals
mkdir -p "$originals/Camera" "$originals/Instagram" "$originals/new"
truncate -s 300M "$card"
mkfs.fat -F 32 -s 8 "$card" >/dev/null
# A first file keeps the folders' first clusters clear of the new volume's
# larger FATs, so that the old volume is found by them.
random_file "$originals/first.bin" 3000000 7
mcopy -i "$card" "$originals/first.bin" ::/
mmd -i "$card" ::/DCIM ::/DCIM/Camera ::/Pictures ::/Pictures/Instagram
for i in $(seq 1 150); do
  name=$(printf 'IMG_20230601_%06d%03d.jpg' $((i * 37)) "$i")
  random_file "$originals/Camera/$name" $((i * 7919 % 9000 + 500)) "$i"
  mcopy -i "$card" "$originals/Camera/$name" ::/DCIM/Camera/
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

volumes=$("$cli" extensive "$card" --fs fat32 --list 2>&1 | grep -c '^volume [0-9]*: FAT32' || true)
[ "$volumes" -ge 2 ] || fail "the old volume of 4 KiB clusters was not found beside the new one ($volumes volumes)"

for volume in $(seq 1 "$volumes"); do
  saved=$out/saved$volume
  report=$out/report$volume.txt
  "$cli" extensive "$card" --fs fat32 --volume "$volume" --save "$saved" >"$report" 2>&1 || true
  # Every path a list of the report names; the rest were counted whole.
  sed -n 's/^    //p' "$report" | sort >"$out/named$volume"
  find "$saved" -type f | sort >"$out/written$volume"
  wrong=0 whole=0
  while IFS= read -r file; do
    whole=$((whole + 1))
    original=$(find "$originals" -name "$(basename "$file")" -print -quit)
    if [ -z "$original" ] || ! cmp -s "$original" "$file"; then
      wrong=$((wrong + 1))
      [ "$wrong" -le 5 ] && echo "counted whole with other bytes: $file"
    fi
  done < <(comm -23 "$out/written$volume" "$out/named$volume")
  [ "$wrong" -eq 0 ] || fail "volume $volume: $wrong of $whole files counted whole hold other bytes"
  if [ "$volume" -eq 1 ]; then
    for i in 0 1 2; do
      cmp -s "$originals/new/note$i.txt" "$saved/note$i.txt" || fail "the new volume's note$i.txt did not come back whole"
      if grep -qxF "$saved/note$i.txt" "$out/named$volume"; then
        fail "the new volume's note$i.txt was named in the report"
      fi
    done
  fi
done

finish "cli-reformat-folder-pieces: no file counted whole with another's bytes over $volumes volumes"
