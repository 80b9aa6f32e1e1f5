#!/usr/bin/env bash
# Integration test: a live subfolder entry in a folder's later cluster places
# that cluster only while the cluster it names is still that subfolder. FAT32
# cards (mkfs.fat, mtools): /S made in the root first, /Q filled past its first
# cluster, S moved into Q (its entry lands in Q's later cluster, its ".." names
# Q), then quick-formatted and, by case:
#   none      nothing made since: S still names Q, and Q's later cluster joins Q;
#   new       /NEW made, taking S's cluster, its ".." the root: the root is not
#             Q's later cluster's folder, which goes below "Lost Dir";
#   stamp     as new, within the second S was made: its "." agrees with S's
#             entry, but today's FAT holds the cluster;
#   removed   as new, then NEW removed: the cluster is free again, but its "."
#             was written after S's entry;
#   copied    NEW made within the second S was made and removed at once (its
#             "." agrees with S's entry, the cluster is free), then a file
#             holding a copy of NEW's cluster written over Q's first cluster,
#             its entry in NEW's: today's FSInfo hint tells that the cluster was
#             given out since the format, and the live file's cluster is no
#             folder of the old tree;
#   unhinted  NEW made within the second S was made and removed, the FSInfo
#             hint left unknown: today's root still names the cluster a folder's;
#   file      a file whose bytes look like a folder's cluster ("." naming its
#             cluster, ".." the root, no stamps), but whose "." lacks the
#             folder attribute, written over S's cluster and deleted, the
#             FSInfo hint left unknown.
# At 512-byte and 4 KiB clusters. Every file of Q comes back byte for byte, in
# Q's folder (or, where nothing tells, below "Lost Dir"); none in the root or in
# NEW, no saved folder holds files of Q's two clusters' folders with another's,
# none missing that The Sleuth Kit finds. Where Q's first cluster was written
# over ("gone"), its later files come back below "Lost Dir" alone.
# Usage: cli-moved-folder.sh PELMO_CLI
set -euo pipefail
cli=$1
source "$(dirname "$0")/cli-test-prelude.sh"
export LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null

made=1700000000  # when S was made; NEW, by default, a day later

# IMAGE CLUSTER: the first sector of the cluster on a FAT32 image.
first_sector_of_cluster() {
  perl -e 'open(my $f, "<:raw", $ARGV[0]) or die; read($f, my $b, 512);
           my ($per, $reserved, $fats) = unpack("x13 C v C", $b); my $fat = unpack("x36 V", $b);
           print $reserved + $fats * $fat + ($ARGV[1] - 2) * $per' "$1" "$2"
}

# IMAGE: its FSInfo hint of the cluster last given out set to unknown, as a
# driver may leave it.
forget_allocation_hint() {
  printf '\377\377\377\377' | dd of="$1" bs=1 seek=$((512 + 492)) conv=notrunc status=none
}

# CASE SECTORS_PER_CLUSTER FILES EXPECTED: EXPECTED is where Q's later files go
# ("Q": in Q's folder, with its first cluster's; "lost": below "Lost Dir"; "gone": Q's first
# cluster written over, its later files below "Lost Dir" in one folder).
while read -r case sectors files expected; do
  img=$out/$case-$sectors.img
  host=$out/$case-$sectors
  mkdir -p "$host"
  # FAT32 of 66,000 clusters at least.
  mkfs.fat -F 32 -S 512 -s "$sectors" -i 12345678 -C "$img" $((66000 * sectors / 2 + 2048)) >/dev/null
  SOURCE_DATE_EPOCH=$made mmd -i "$img" ::/S
  SOURCE_DATE_EPOCH=$made mmd -i "$img" ::/Q
  names=()
  for n in $(seq 1 "$files"); do
    name=$(printf 'F%04d.BIN' "$n")
    random_file "$host/$name" $((300 + n * 37 % 900)) "$n"
    names+=("$host/$name")
  done
  mcopy -i "$img" "${names[@]}" ::/Q/
  mmove -i "$img" ::/S ::/Q/S
  mkfs.fat -F 32 -S 512 -s "$sectors" -i 12345678 "$img" >/dev/null
  case $case in
    none) ;;
    new) SOURCE_DATE_EPOCH=$((made + 86400)) mmd -i "$img" ::/NEW ;;
    stamp) SOURCE_DATE_EPOCH=$made mmd -i "$img" ::/NEW ;;
    removed)
      SOURCE_DATE_EPOCH=$((made + 86400)) mmd -i "$img" ::/NEW
      mrd -i "$img" ::/NEW ;;
    copied)
      SOURCE_DATE_EPOCH=$made mmd -i "$img" ::/NEW
      dd if="$img" of="$host/DIRCOPY.BIN" bs=512 count="$sectors" status=none \
        skip="$(first_sector_of_cluster "$img" 3)"
      mrd -i "$img" ::/NEW
      SOURCE_DATE_EPOCH=$made mcopy -i "$img" "$host/DIRCOPY.BIN" ::/DIRCOPY.BIN
      mshowfat -i "$img" ::/DIRCOPY.BIN | grep -q '<4>' || fail "$case $sectors: the copy does not take Q's cluster 4" ;;
    unhinted)
      SOURCE_DATE_EPOCH=$made mmd -i "$img" ::/NEW
      mrd -i "$img" ::/NEW
      forget_allocation_hint "$img" ;;
    file)
      # "." and ".." with the archive attribute alone, then zeros.
      perl -e 'print pack("A11 C x8 v x4 v V", ".", 0x20, 0, 3, 0), pack("A11 C x8 v x4 v V", "..", 0x20, 0, 0, 0),
                 "\0" x (512 * $ARGV[0] - 64)' "$sectors" >"$host/FAKE.BIN"
      mcopy -i "$img" "$host/FAKE.BIN" ::/FAKE.BIN
      mshowfat -i "$img" ::/FAKE.BIN | grep -q '<3>' || fail "$case $sectors: the file does not take S's cluster 3"
      mdel -i "$img" ::/FAKE.BIN
      forget_allocation_hint "$img" ;;
  esac
  case $case in
    new | stamp) mshowfat -i "$img" ::/NEW | grep -q '<3>' || fail "$case $sectors: NEW does not take S's cluster 3" ;;
  esac
  list=$out/$case-$sectors.list
  saved=$out/$case-$sectors-saved
  "$cli" extensive "$img" --fs fat32 --list >"$list" 2>/dev/null || true
  "$cli" extensive "$img" --fs fat32 --save "$saved" >/dev/null 2>&1 || true
  tsk_recover -e "$img" "$out/tsk-$case-$sectors" >/dev/null 2>&1 || true
  folders=()
  first=""
  lost=0 inq=0 elsewhere=()
  for n in $(seq 1 "$files"); do
    name=$(printf 'F%04d.BIN' "$n")
    path=$(awk -F'\t' -v name="$name" '$1 == "F" && $4 ~ ("/" name "$") {print $4}' "$list" | head -1)
    if [ -z "$path" ]; then
      found=$(find "$out/tsk-$case-$sectors" -type f -exec cmp -s {} "$host/$name" \; -print | head -1)
      [ -n "$found" ] && fail "$case $sectors: $name, which fls finds, is missing"
      continue
    fi
    cmp -s "$saved$path" "$host/$name" || fail "$case $sectors: $name not saved whole at \"$path\""
    folder=${path%/*}
    folders+=("${folder:-/}")
    [ -n "$first" ] || first=$folder
    case $folder in
      "/Lost Dir/"*) lost=$((lost + 1)) ;;
      "$first") inq=$((inq + 1)) ;;
      *) elsewhere+=("$path") ;;
    esac
  done
  [ "${#elsewhere[@]}" -eq 0 ] ||
    fail "$case $sectors: ${#elsewhere[@]} of Q's files in neither Q's folder $first nor below Lost Dir: ${elsewhere[*]:0:3}"
  case $first in
    /Dir*) ;;
    "/Lost Dir/"*) [ "$expected" = gone ] || fail "$case $sectors: Q's first files listed in \"$first\"" ;;
    *) fail "$case $sectors: Q's first files listed in \"$first\", not in a folder that stands for Q" ;;
  esac
  distinct=$(printf '%s\n' "${folders[@]}" | sort -u)
  [ "$(wc -l <<<"$distinct")" -le 2 ] || fail "$case $sectors: Q's files in the saved folders $(paste -sd' ' <<<"$distinct")"
  if [ "$expected" = Q ]; then
    [ "$inq" -eq "$files" ] || fail "$case $sectors: $inq of Q's $files files in Q's folder"
  elif [ "$expected" = gone ]; then
    [ "$lost" -gt 0 ] && [ "$inq" -eq 0 ] && [ "$(wc -l <<<"$distinct")" -eq 1 ] ||
      fail "$case $sectors: Q's later files: $lost below Lost Dir, $inq elsewhere, in $(paste -sd' ' <<<"$distinct")"
    cmp -s "$saved/DIRCOPY.BIN" "$host/DIRCOPY.BIN" || fail "$case $sectors: the live /DIRCOPY.BIN not saved whole"
  else
    [ "$lost" -gt 0 ] && [ $((lost + inq)) -eq "$files" ] ||
      fail "$case $sectors: Q's files: $inq in its folder, $lost below Lost Dir, of $files"
  fi
  # Nothing of Q, nor anything else but the files written since, in the root or in NEW.
  astray=$(awk -F'\t' '$1 == "F" && $4 !~ "^/(DIRCOPY|xAKE)[.]BIN$" && ($4 !~ "^/.*/" || $4 ~ "^/NEW/") {print $4}' "$list" |
    head -3 | paste -sd' ' -)
  [ -z "$astray" ] || fail "$case $sectors: files listed in the root or in /NEW: $astray"
  echo "$case $sectors: $inq in Q's folder, $lost below Lost Dir, of $files"
done <<'CASES'
none    1 27  Q
new     1 27  lost
stamp   1 27  lost
removed 1 27  lost
copied  1 27  gone
unhinted 1 27 lost
file    1 27  lost
none    8 140 Q
new     8 140 lost
CASES
finish "a subfolder entry places its cluster only while the cluster it names is still that subfolder"
