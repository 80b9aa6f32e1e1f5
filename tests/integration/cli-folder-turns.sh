#!/usr/bin/env bash
# Integration test of two folders /A and /B written in turns, each turn ending
# with the entry that fills a cluster, on quick-formatted FAT32 cards: the order
# the clusters were taken in cannot tell a folder that went on from a writer
# that turned to the other folder there, so no saved folder may hold files of
# both, and none of either folder's files may be in the other's. Every file
# comes back byte for byte. The cards, a table below:
#  - written entry first (the entry, and the folder cluster it takes, before the
#    file's data): through the fusefat driver, or by mtools in two steps, the
#    turn's files made empty and then written into their entries;
#  - written data first: by mtools, one mcopy per file;
#  - 8.3 names (one entry each, two through fusefat) and long names (three
#    entries each as a phone's photos, two where a turn needs it; thirteen at
#    32 KiB, where a turn of three-entry names takes a minute of mtools);
#  - 512-byte, 4 KiB and 32 KiB clusters; one turn after the first clusters filled, or
#    several; files of one cluster, or of several;
# Prints, for each card, the files back in their own folder, below "Lost Dir"
# and in the other folder, and the folders below "Lost Dir".
# Usage: cli-folder-turns.sh PELMO_CLI
set -euo pipefail
cli=$1
source "$(dirname "$0")/cli-test-prelude.sh"
export LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null
mounts=()
trap 'for m in "${mounts[@]}"; do fusermount -u "$m" 2>/dev/null || true; done; rm -rf "$out"' EXIT

# FOLDER NUMBER ENTRIES: a file name of FOLDER that takes ENTRIES directory
# entries: 1 an 8.3 name, more a long name of 13 characters per long-name entry.
name_of() {
  local stem
  stem=$(printf '%s%05d' "$1" "$2")
  if [ "$3" -eq 1 ]; then
    echo "$stem.BIN"
    return
  fi
  local name="${stem}_photo_taken_on_a_phone_card_and_written_in_turns_with_another_folder"
  name="$name${name}_of_the_card_$name$name"
  echo "${name:0:$((13 * ($3 - 1) - 4))}.jpg"
}

# ENTRIES EACH: the entries of the files that fill ENTRIES exactly, each taking
# EACH (1: 8.3 names; from 3 on long names) or, where that leaves one, one
# fewer and two.
entries_filling() {
  local left=$1 each=$2
  if [ "$each" -eq 1 ]; then
    yes 1 | head -n "$left"
    return
  fi
  while [ "$left" -gt 0 ]; do
    if [ "$left" -le "$each" ] && [ "$left" -ne 1 ]; then
      echo "$left"
      return
    elif [ $((left - each)) -eq 1 ]; then
      echo $((each - 1)) 2
      return
    fi
    echo "$each"
    left=$((left - each))
  done
}

# WRITER IMG FOLDER FILE...: writes the files into FOLDER of the image: by
# fusefat (entry first), by mtools in two steps (entry), or one mcopy a file (data).
put() {
  local writer=$1 img=$2 folder=$3 file dir
  shift 3
  case $writer in
    fusefat)
      local mnt=$img.mnt
      mkdir -p "$mnt"
      fusefat -o rw+ "$img" "$mnt" >/dev/null 2>&1
      mounts+=("$mnt")
      cp "$@" "$mnt$folder/"
      unmount_fuse "$mnt"
      ;;
    entry)
      dir=$(dirname "$img")/empty
      rm -rf "$dir" && mkdir "$dir"
      for file in "$@"; do : >"$dir/${file##*/}"; done
      mcopy -i "$img" "$dir"/* "::$folder/"
      mcopy -o -i "$img" "$@" "::$folder/"
      ;;
    data) for file in "$@"; do mcopy -i "$img" "$file" "::$folder/"; done ;;
  esac
}

# LABEL WRITER SECTORS_PER_CLUSTER ENTRIES_PER_NAME ROUNDS MOST_CLUSTERS: a card
# of /A and /B written in ROUNDS rounds, each folder's turn filling its cluster
# to the end (with "." and ".." the first round fills the first cluster, each
# round after one), long names of ENTRIES_PER_NAME entries or 8.3 names (1),
# of files up to MOST_CLUSTERS clusters long; quick-formatted, then saved and checked.
turns_card() {
  local label=$1 writer=$2 sectors=$3 each=$4 rounds=$5 most=$6
  local dir=$out/card$((++cards)) per=$((sectors * 16)) round folder tag n entries left files clusters
  local img=$dir/card.img
  declare -A written=([A]=0 [B]=0)
  mkdir -p "$dir/files/A" "$dir/files/B" "$dir/gone"
  # Enough clusters for mtools to take it as FAT32.
  truncate -s $((sectors * 33 + 2))M "$img"
  mkfs.fat -F 32 -s "$sectors" -i 1234ABCD "$img" >/dev/null
  mmd -i "$img" ::/A ::/B
  for round in $(seq 1 "$rounds"); do
    left=$per
    [ "$round" -eq 1 ] && left=$((per - 2))
    [ "$writer" = fusefat ] && [ "$each" -eq 1 ] && left=$((left / 2))
    for folder in A B; do
      files=() tag=1
      [ "$folder" = B ] && tag=2
      for entries in $(entries_filling "$left" "$each"); do
        n=$((written[$folder] + 1)) written[$folder]=$n
        files+=("$dir/files/$folder/$(name_of "$folder" "$n" "$entries")")
        files+=($((200 + (n * 733 + tag * 97) % ((most - 1) * sectors * 512 + 1300))) $((n * 8 + tag)))
      done
      random_file "${files[@]}"
      mapfile -t files < <(printf '%s\n' "${files[@]}" | grep /)
      put "$writer" "$img" "/$folder" "${files[@]}"
    done
  done
  # Each turn filled its folder's cluster: one cluster a round.
  for folder in A B; do
    clusters=$(mshowfat -i "$img" "::/$folder" | grep -o '<[0-9-]*>' | tr -d '<>' |
      awk -F- '{ n += NF == 2 ? $2 - $1 + 1 : 1 } END { print n }')
    [ "$clusters" -eq "$rounds" ] || fail "$label: /$folder holds $clusters clusters, not $rounds"
  done
  mkfs.fat -F 32 -s "$sectors" -i 5678ABCD "$img" >/dev/null
  check_card "$dir" "$label"
}

# DIR LABEL: saves what the Extensive Scan finds on DIR's card; every file of
# DIR/files back byte for byte, none in a saved folder of the other folder's
# files, no saved folder holding files of both.
check_card() {
  local dir=$1 label=$2 saved=$1/saved original copy folder a b own=0 lost=0 other=0 pieces=0
  declare -A copies=()
  rm -rf "$saved"
  "$cli" extensive "$dir/card.img" --fs fat32 --save "$saved" >/dev/null 2>"$dir/report" || true
  while IFS= read -r -d '' copy; do copies[${copy##*/}]=$copy; done < <(find "$saved" -type f -print0)
  while IFS= read -r -d '' original; do
    copy=${copies[${original##*/}]:-}
    [ -n "$copy" ] && cmp -s "$copy" "$original" || fail "$label: ${original#"$dir"/files} did not come back byte for byte"
  done < <(find "$dir/files" -type f -print0)
  while IFS= read -r -d '' folder; do
    a=$(find "$folder" -maxdepth 1 -type f -name 'A*' | wc -l)
    b=$(find "$folder" -maxdepth 1 -type f -name 'B*' | wc -l)
    [ "$a" -gt 0 ] && [ "$b" -gt 0 ] && fail "$label: ${folder#"$saved"} holds $a files of /A and $b of /B"
    other=$((other + (a < b ? a : b)))
    if [[ $folder == *"/Lost Dir/"* ]]; then
      [ $((a + b)) -gt 0 ] && pieces=$((pieces + 1))
      lost=$((lost + a + b))
    else
      own=$((own + (a > b ? a : b)))
    fi
  done < <(find "$saved" -type d -print0)
  echo "$label: $own in their folder, $lost below Lost Dir in $pieces folders, $other in the other folder"
}

cards=0
#          label                                          writer  sectors entries rounds clusters
turns_card "8.3, 4 KiB, entry first (mtools), 2 rounds"   entry   8       1       2      1
turns_card "long, 4 KiB, fusefat, 2 rounds"               fusefat 8       3       2      3
turns_card "8.3, 512, fusefat, 4 rounds"                  fusefat 1       1       4      3
turns_card "long, 512, data first (mtools), 2 rounds"     data    1       3       2      1
turns_card "8.3, 512, data first (mtools), 4 rounds"      data    1       1       4      3
turns_card "long, 32 KiB, entry first (mtools), 2 rounds" entry   64      13      2      1

finish "two folders written in turns: no saved folder holds files of both"
