#!/usr/bin/env bash
# Integration test of the headless driver over FAT volumes where two records
# name one cluster, made here by mkfs.fat and mtools (mcopy -m keeps a file's
# date, as a copy does), for FAT16 and FAT32:
#   cross-linked  two live files whose chains share clusters (the FAT edited as
#                 a crash leaves it; fsck.fat says they "share clusters"): both
#                 written, both named as sharing clusters, neither whole;
#   copied-date   a copy that keeps its source's old date took the cluster of a
#                 file deleted before it, and was deleted too: both written,
#                 both named as holding maybe the other's bytes, whatever the
#                 dates say, neither whole nor refused;
#   looped        a live file whose chain loops back into itself (fsck.fat:
#                 "Circular cluster chain"): its clusters up to the loop are its
#                 own, then its tail is guessed around the live file after it,
#                 so its bytes come back, saved along a guessed layout.
# Every other file is whole, and the exit code is 1.
# Usage: cli-shared-clusters.sh PELMO_CLI
set -euo pipefail
cli=$1
. "$(dirname "$0")/cli-test-prelude.sh"
export LC_ALL=C.UTF-8 TZ=UTC MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null

# bytes N SEED FILE: N pseudo-random bytes.
bytes() { python3 -c 'import random,sys; sys.stdout.buffer.write(random.Random(int(sys.argv[2])).randbytes(int(sys.argv[1])))' "$1" "$2" >"$3"; }
# put IMAGE HOSTFILE PATH UNIXTIME: mcopy -m, the file keeping that time.
put() { touch -d "@$4" "$2"; mcopy -m -i "$1" "$2" "::$3"; }
# mtools allocates FAT32 clusters from the FSInfo hint: "unknown" makes the next
# write take the first free cluster, as FAT16's does.
forget_hint() {
  python3 - "$1" <<'EOF'
import sys
with open(sys.argv[1], "r+b") as disk:
    boot = disk.read(512)
    if boot[82:87] == b"FAT32":
        fsinfo = int.from_bytes(boot[48:50], "little")
        disk.seek(fsinfo * 512 + 492)
        disk.write(b"\xff\xff\xff\xff")
EOF
}
# chain IMAGE PATH: the file's clusters, one a line.
chain() { mshowfat -i "$1" "::$2" | grep -o '<[0-9-]*>' | tr -d '<>' | while IFS=- read -r a b; do seq "$a" "${b:-$a}"; done; }
# point IMAGE CLUSTER NEXT: the FAT entry of CLUSTER (every FAT) now names NEXT.
point() {
  python3 - "$@" <<'EOF'
import sys
image, cluster, value = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(image, "r+b") as disk:
    boot = disk.read(512)
    sector = int.from_bytes(boot[11:13], "little")
    reserved = int.from_bytes(boot[14:16], "little")
    fat_sectors = int.from_bytes(boot[22:24], "little") or int.from_bytes(boot[36:40], "little")
    width = 4 if boot[82:87] == b"FAT32" else 2
    for n in range(boot[16]):
        disk.seek((reserved + n * fat_sectors) * sector + cluster * width)
        disk.write(value.to_bytes(width, "little"))
EOF
}

make_volume() {  # KIND IMAGE
  rm -f "$2"
  case $1 in
    fat16) mkfs.fat -F 16 -S 512 -s 4 -C "$2" 16384 >/dev/null; cluster=2048 ;;
    fat32) mkfs.fat -F 32 -S 512 -s 2 -C "$2" 131072 >/dev/null; cluster=1024 ;;
  esac
}

# The case's volume: IMAGE, with the originals in $out/KIND-CASE/files.
build() {  # KIND CASE IMAGE
  local kind=$1 case=$2 image=$3 files=$out/$1-$2/files
  mkdir -p "$files"
  make_volume "$kind" "$image"
  case $case in
    cross-linked)
      mmd -i "$image" ::/Docs
      bytes $((cluster * 6)) 1 "$files/A.BIN"; put "$image" "$files/A.BIN" /Docs/A.BIN 1500000000
      bytes $((cluster * 6)) 2 "$files/B.BIN"; put "$image" "$files/B.BIN" /Docs/B.BIN 1500000002
      bytes $((cluster * 2)) 3 "$files/C.BIN"; put "$image" "$files/C.BIN" /Docs/C.BIN 1500000004
      local a b
      a=$(chain "$image" /Docs/A.BIN | sed -n 2p)
      b=$(chain "$image" /Docs/B.BIN | sed -n 3p)
      point "$image" "$a" "$b"
      local checked
      checked=$(fsck.fat -n "$image" 2>&1 || true)
      grep -q "share clusters" <<<"$checked" || fail "$kind $case: fsck.fat sees no shared clusters"
      ;;
    copied-date)
      mmd -i "$image" ::/Old
      mmd -i "$image" ::/Copy
      bytes "$cluster" 4 "$files/OLD.BIN"; put "$image" "$files/OLD.BIN" /Old/OLD.BIN 1600000000
      bytes "$cluster" 5 "$files/WALL.BIN"; put "$image" "$files/WALL.BIN" /WALL.BIN 1600000002
      mdel -i "$image" ::/Old/OLD.BIN; forget_hint "$image"
      # A copy of a file of 1981: its date is older than any other on the volume.
      bytes "$cluster" 6 "$files/COPY.BIN"; put "$image" "$files/COPY.BIN" /Copy/COPY.BIN 347155200
      mdel -i "$image" ::/Copy/COPY.BIN
      ;;
    looped)
      mmd -i "$image" ::/Docs
      bytes $((cluster * 6)) 7 "$files/LOOP.BIN"; put "$image" "$files/LOOP.BIN" /Docs/LOOP.BIN 1500000000
      bytes $((cluster * 2)) 8 "$files/NEXT.BIN"; put "$image" "$files/NEXT.BIN" /Docs/NEXT.BIN 1500000002
      bytes $((cluster * 3)) 9 "$files/GONE.BIN"; put "$image" "$files/GONE.BIN" /Docs/GONE.BIN 1500000004
      mdel -i "$image" ::/Docs/GONE.BIN
      # The third cluster's entry names the second.
      local second third checked
      second=$(chain "$image" /Docs/LOOP.BIN | sed -n 2p)
      third=$(chain "$image" /Docs/LOOP.BIN | sed -n 3p)
      point "$image" "$third" "$second"
      checked=$(fsck.fat -n "$image" 2>&1 || true)
      grep -q "Circular cluster chain" <<<"$checked" || fail "$kind $case: fsck.fat sees no loop"
      ;;
  esac
}

# The files each case names, the heading they go under, and the whole ones.
named_of() {
  case $1 in
    cross-linked) echo "Docs/A.BIN Docs/B.BIN" ;;
    copied-date) echo "Old/.LD.BIN Copy/.OPY.BIN" ;;
    looped) echo "Docs/LOOP.BIN Docs/.ONE.BIN" ;;
  esac
}
heading_of() {
  case $1 in
    cross-linked) echo "2 files saved with damage (shares clusters with another file's chain; may hold its bytes):" ;;
    copied-date) echo "2 files saved with damage (may hold another file's bytes):" ;;
    looped) echo "2 files saved along a guessed layout (the disk no longer records their clusters); please check them:" ;;
  esac
}
whole_of() {
  case $1 in
    cross-linked) echo "Docs/C.BIN" ;;
    copied-date) echo "WALL.BIN" ;;
    looped) echo "Docs/NEXT.BIN" ;;
  esac
}
# The named files whose bytes must still be the originals.
exact_of() {
  case $1 in
    looped) echo "Docs/LOOP.BIN" ;;
  esac
}

for kind in fat16 fat32; do
  for case in cross-linked copied-date looped; do
    image=$out/$kind-$case.img saved=$out/$kind-$case/saved report=$out/$kind-$case/report
    build "$kind" "$case" "$image"
    status=0
    "$cli" quick "$image" --save "$saved" >/dev/null 2>"$report" || status=$?
    [ "$status" -eq 1 ] || fail "$kind $case: exit code $status, expected 1"
    grep -qxF "$(heading_of "$case")" "$report" || fail "$kind $case: the heading is not there"
    ! grep -q "overwritten on the disk" "$report" || fail "$kind $case: a file is refused"
    for pattern in $(named_of "$case"); do
      # A deleted 8.3 name lost its first character.
      match=$(grep -x "    $saved/$pattern" "$report" || true)
      [ -n "$match" ] || fail "$kind $case: $pattern is not named"
      [ -z "$match" ] || [ -f "${match#    }" ] || fail "$kind $case: $pattern is named but not written"
    done
    for path in $(exact_of "$case"); do
      cmp -s "$out/$kind-$case/files/${path##*/}" "$saved/$path" || fail "$kind $case: $path does not hold its bytes"
    done
    for path in $(whole_of "$case"); do
      cmp -s "$out/$kind-$case/files/${path##*/}" "$saved/$path" || fail "$kind $case: $path is not whole"
      ! grep -qF "$saved/$path" "$report" || fail "$kind $case: the whole $path is named"
    done
    [ "$failed" -ne 0 ] && cat "$report"
    echo "$kind $case: $(grep '^wrote' "$report" | sed "s# into $saved##"), exit code $status"
  done
done
finish "clusters two records name: both files written and named, neither whole; a looped chain keeps its bytes"
