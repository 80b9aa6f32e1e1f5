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
#             was written after S's entry.
# At 512-byte and 4 KiB clusters. Every file of Q comes back byte for byte, in
# Q's folder (or, where nothing tells, below "Lost Dir"); none in the root or in
# NEW, no saved folder holds files of Q's two clusters' folders with another's,
# none missing that The Sleuth Kit finds.
# Usage: cli-moved-folder.sh PELMO_CLI
set -euo pipefail
cli=$1
source "$(dirname "$0")/cli-test-prelude.sh"
export LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null

made=1700000000  # when S was made; NEW, by default, a day later

# CASE SECTORS_PER_CLUSTER FILES EXPECTED: EXPECTED is where Q's later files go
# ("Q": in Q's folder, with its first cluster's; "lost": below "Lost Dir").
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
    *) fail "$case $sectors: Q's first files listed in \"$first\", not in a folder that stands for Q" ;;
  esac
  distinct=$(printf '%s\n' "${folders[@]}" | sort -u)
  [ "$(wc -l <<<"$distinct")" -le 2 ] || fail "$case $sectors: Q's files in the saved folders $(paste -sd' ' <<<"$distinct")"
  if [ "$expected" = Q ]; then
    [ "$inq" -eq "$files" ] || fail "$case $sectors: $inq of Q's $files files in Q's folder"
  else
    [ "$lost" -gt 0 ] && [ $((lost + inq)) -eq "$files" ] ||
      fail "$case $sectors: Q's files: $inq in its folder, $lost below Lost Dir, of $files"
  fi
  # Nothing of Q, nor anything else, in the root or in NEW.
  astray=$(awk -F'\t' '$1 == "F" && ($4 !~ "^/.*/" || $4 ~ "^/NEW/") {print $4}' "$list" | head -3 | paste -sd' ' -)
  [ -z "$astray" ] || fail "$case $sectors: files listed in the root or in /NEW: $astray"
  echo "$case $sectors: $inq in Q's folder, $lost below Lost Dir, of $files"
done <<'CASES'
none    1 27  Q
new     1 27  lost
stamp   1 27  lost
removed 1 27  lost
none    8 140 Q
new     8 140 lost
CASES
finish "a subfolder entry places its cluster only while the cluster it names is still that subfolder"
