#!/usr/bin/env bash
# Integration test of where the Extensive Scan puts a found folder's later
# directory clusters on quick-formatted FAT32 cards written by the real tools
# (mkfs.fat, mtools, fusefat): only where the entries state whose they are. On
# every card below each file live before the format comes back byte for byte
# (none missing that The Sleuth Kit finds), none in a folder not its own,
# and no saved folder, pieces below "Lost Dir" included, holds files of two old
# folders. The cards, a table at the end:
#  - edited: /A and /B written in turns entry first, 8.3 names at 512-byte
#    clusters; A's last file of its first cluster deleted and written again
#    under its name (as a gallery app saves an edit), its data now past A's
#    later cluster, B's last file ending right before that cluster;
#  - empty: /B's first cluster filled, then /A of empty files only, then B's
#    later cluster, right after A's with nothing taken between;
#  - moved: a folder made in A's later cluster, moved to /B since: its entry
#    there is deleted, its ".." names B;
#  - phone: the edited card in long names through fusefat: DCIM/Camera's and
#    WhatsApp Images' first clusters filled in turns, Camera's later cluster,
#    then the photo that ends Camera's first cluster edited (deleted, saved
#    again under its name);
#  - long: /Docs of names of 200 to 255 characters (16 to 20 long-name entries)
#    written in turns with /Pics, at 512-byte and 4 KiB clusters: a name's
#    entries fill a later cluster's first sector, or all of it (the sweep's
#    card kinds go on to 32 KiB clusters, whose cards of FAT32 take 2 GiB).
# Prints, for each card, the files at their path, below "Lost Dir", in another
# folder and missing, the folders the report names as joined, and its seconds.
# Usage: cli-folder-records.sh PELMO_CLI
set -euo pipefail
cli=$1
source "$(dirname "$0")/cli-test-prelude.sh"
export LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null
mounts=()
trap 'for m in "${mounts[@]}"; do fusermount -u "$m" 2>/dev/null || true; done; rm -rf "$out"' EXIT

# SECTORS_PER_CLUSTER: a new card in $dir, FAT32 just past the clusters it needs.
new_card() {
  img=$dir/card.img
  mkdir -p "$dir/files"
  truncate -s $(($1 * 33 + 2))M "$img"
  mkfs.fat -F 32 -s "$1" -i 1234ABCD "$img" >/dev/null
}

# WRITER FOLDER NAME:SIZE:SEED...: writes each file into FOLDER of the card and
# keeps its bytes under $dir/files: entry first by mtools (an empty file made,
# then written into its entry), data first by mtools (one mcopy), or through a
# fusefat mount (entry first); a file of the name already there is replaced.
put() {
  local writer=$1 folder=$2 spec name host hosts=() mnt=$dir/mnt
  shift 2
  mkdir -p "$dir/files$folder" "$dir/empty"
  for spec in "$@"; do
    name=${spec%%:*} host=$dir/files$folder/$name
    random_file "$host" "$(cut -d: -f2 <<<"$spec")" "$(cut -d: -f3 <<<"$spec")"
    hosts+=("$host")
  done
  case $writer in
    entry)
      for host in "${hosts[@]}"; do
        : >"$dir/empty/${host##*/}"
        mcopy -o -i "$img" "$dir/empty/${host##*/}" "::$folder/"
        mcopy -o -i "$img" "$host" "::$folder/"
        rm "$dir/empty/${host##*/}"
      done
      ;;
    data) mcopy -o -i "$img" "${hosts[@]}" "::$folder/" ;;
    fusefat)
      mkdir -p "$mnt"
      fusefat -o rw+ "$img" "$mnt" >/dev/null 2>&1
      mounts+=("$mnt")
      for host in "${hosts[@]}"; do
        rm -f "$mnt$folder/${host##*/}"
        cp "$host" "$mnt$folder/"
      done
      unmount_fuse "$mnt"
      ;;
  esac
}

# PREFIX FIRST LAST SIZE: the specs of 8.3 files PREFIX01.BIN on, SIZE bytes.
short_files() {
  local n letter
  letter=$(printf '%d' "'$1")
  for n in $(seq "$2" "$3"); do printf '%s%02d.BIN:%d:%d\n' "$1" "$n" "$4" $((n * 131 + letter * 7919 + $4)); done
}

# The cards. Each writes $img and $dir/files, the bytes of the files live on it.
edited_card() {
  new_card 1
  mmd -i "$img" ::/A ::/B
  # "." and ".." and 14 files fill a cluster of 512 bytes.
  put entry /A $(short_files A 1 14 700)
  put entry /B $(short_files B 1 14 700)
  put entry /A $(short_files A 15 19 700)
  mdel -i "$img" ::/A/A14.BIN
  put entry /A A14.BIN:900:77
}

empty_card() {
  new_card 1
  mmd -i "$img" ::/B
  put entry /B $(short_files B 1 14 600)
  mmd -i "$img" ::/A
  put entry /A $(short_files E 1 14 0)
  put entry /B $(short_files B 15 29 600)
}

moved_card() {
  new_card 1
  mmd -i "$img" ::/A ::/B
  put entry /A $(short_files A 1 14 600)
  put entry /A $(short_files A 15 16 600)
  mmd -i "$img" ::/A/S
  put entry /A/S S1.BIN:300:5
  mmove -i "$img" ::/A/S ::/B/S
  mkdir -p "$dir/files/B"
  mv "$dir/files/A/S" "$dir/files/B/S"
}

# A phone's photo and WhatsApp image of NUMBER, as name:size:seed.
photo() { printf 'IMG_20240%d%02d_%06d.jpg:%d:%d' $(($1 % 9 + 1)) $(($1 % 28 + 1)) $(($1 * 7919 % 999999)) $((1000 + $1 * 97 % 3000)) "$1"; }
image() { printf 'IMG-2024060%d-WA%04d.jpg:%d:%d' $(($1 % 9 + 1)) "$1" $((1000 + $1 * 89 % 3000)) $(($1 + 500)); }

phone_card() {
  new_card 1
  mmd -i "$img" ::/DCIM ::/DCIM/Camera ::/WhatsApp ::/WhatsApp/Images
  # "." and ".." and four names of three entries and one of two fill 512 bytes.
  put fusefat /DCIM/Camera "$(photo 1)" "$(photo 2)" "$(photo 3)" "$(photo 4)" IMG_00005.jpg:1500:5
  put fusefat /WhatsApp/Images "$(image 1)" "$(image 2)" "$(image 3)" "$(image 4)" IMG-0005.jpg:1400:505
  put fusefat /DCIM/Camera "$(photo 6)" "$(photo 7)"
  put fusefat /DCIM/Camera IMG_00005.jpg:2500:905
}

# SECTORS_PER_CLUSTER SHORT LONG: /Docs of SHORT 8.3 files, then LONG files of
# names of 200 to 255 characters, in turns with /Pics: data first (mtools), or
# at 512-byte clusters entry first through fusefat (mtools gives up on a name
# whose entries need two clusters more).
long_card() {
  local n specs=() name length writer=data
  [ "$1" -eq 1 ] && writer=fusefat
  new_card "$1"
  mmd -i "$img" ::/Docs ::/Pics
  [ "$2" -gt 0 ] && put "$writer" /Docs $(short_files D 1 "$2" 300)
  for n in $(seq 1 "$3"); do
    length=$((240 + (n * 37 % 31) - 15))
    [ "$1" -ne 1 ] && length=240  # where the seam falls is counted from 240
    name=$(printf 'Document_%04d_' "$n")
    name=$name$(head -c $((length - ${#name} - 4)) </dev/zero | tr '\0' 'x').txt
    specs+=("$name:$((300 + n * 53 % 2000)):$((n + 3000))")
    if [ $((n % 7)) -eq 0 ] || [ "$n" -eq "$3" ]; then
      put "$writer" /Docs "${specs[@]}"
      put "$writer" /Pics "P$(printf '%04d' "$n").JPG:$((800 + n * 41 % 3000)):$((n + 7000))"
      specs=()
    fi
  done
}

# LABEL JOINED: saves what the Extensive Scan finds on the card; every file of
# $dir/files back byte for byte, in its folder or below "Lost Dir", no saved
# folder holding files of two; none missing that The Sleuth Kit finds. The
# folder JOINED (- for none; the format lost the old folders' names, "Dir" and
# the first cluster stand for them) is named, by the scan and the save's report,
# as one whose later clusters long names joined.
check_card() {
  local label=$1 joined=$2 saved=$dir/saved sum path rel folder copies old place at=0 lost=0 other=0 missing=0
  declare -A origin=() held=() placed=() fls=() first=()
  rm -rf "$saved"
  # The format loses the old folders' names: "Dir" and its first cluster stand for each.
  while IFS= read -r folder; do
    first[Dir$(mshowfat -i "$img" "::/$folder" | grep -o '<[0-9]*' | head -1 | tr -d '<')]=$folder
  done < <(cd "$dir/files" && find . -mindepth 1 -type d | sed 's|^\./||')
  mkfs.fat -F 32 -s "$sectors" -i 5678ABCD "$img" >/dev/null
  "$cli" extensive "$img" --fs fat32 --save "$saved" >/dev/null 2>"$dir/report" || true
  while read -r sum path; do
    rel=${path#"$dir/files/"}
    origin[$sum]=${rel%/*}
  done < <(find "$dir/files" -type f -size +0 -exec sha256sum {} +)
  while read -r sum path; do
    [ -n "${origin[$sum]:-}" ] || continue
    rel=${path#"$saved/"}
    folder=${rel%/*}
    [ "$folder" = "$rel" ] && folder=""
    held[$folder]="${held[$folder]:-}|${origin[$sum]}"
    placed[$sum]="${placed[$sum]:-}|$folder"
  done < <(find "$saved" -type f -exec sha256sum {} +)
  for folder in "${!held[@]}"; do
    copies=$(tr '|' '\n' <<<"${held[$folder]}" | sed '/^$/d' | sort -u | paste -sd, -)
    [[ $copies == *,* ]] && fail "$label: the saved folder /$folder holds files of $copies"
  done
  # Every file The Sleuth Kit finds, orphans too (fls -r lists the same).
  tsk_recover -e "$img" "$dir/tsk" >/dev/null 2>&1
  while read -r sum path; do fls[$sum]=1; done < <(find "$dir/tsk" -type f -exec sha256sum {} +)
  for sum in "${!origin[@]}"; do
    old=${origin[$sum]}
    if [ -z "${placed[$sum]:-}" ]; then
      missing=$((missing + 1))
      [ -n "${fls[$sum]:-}" ] && fail "$label: a file of /$old that fls finds is missing"
      continue
    fi
    place=${placed[$sum]#|}
    place=${place%%|*}
    if [[ $place == "Lost Dir/"* ]]; then
      lost=$((lost + 1))
    elif [ "${place##*/}" = "${old##*/}" ] || [ "${first[${place##*/}]:-}" = "$old" ]; then
      at=$((at + 1))  # its folder, under its own name or one that stands for it
    else
      other=$((other + 1))
      fail "$label: a file of /$old is in /$place"
    fi
  done
  if [ "$joined" != - ]; then
    grep -q "^the later clusters of 1 folder, which the FAT no longer chains, were joined to it by long names" \
      "$dir/report" && grep -qx "    $joined" "$dir/report" ||
      fail "$label: the scan does not name $joined as joined by long names: $(head -3 "$dir/report")"
    grep -q "^The later clusters of 1 folder, which the FAT no longer chains, were joined to it by long names" \
      "$dir/report" && grep -qx "    $saved$joined" "$dir/report" ||
      fail "$label: the save's report does not name $saved$joined as joined by long names"
  fi
  echo "$label: $at at their path, $lost below Lost Dir, $other in another folder, $missing missing;" \
    "$(sed -n 's/^the later clusters of \([0-9]*\) folders\{0,1\}, which.*/\1/p' "$dir/report" | grep . || echo 0)" \
    "folders joined by long names; $((SECONDS - started)) s"
}

cards=0
# label                                     joined card        sectors args
while read -r label joined card sectors args; do
  label=${label//_/ }
  dir=$out/card$((++cards))
  mkdir -p "$dir"
  started=$SECONDS
  # shellcheck disable=SC2086
  "$card" $args
  check_card "$label" "$joined"
done <<'CARDS'
edited,_one_file_written_again              -      edited_card 1
empty_files_at_the_seam                     -      empty_card  1
a_folder_moved_since                        -      moved_card  1
phone,_photos_edited,_fusefat               -      phone_card  1
long_names,_512_bytes                       -      long_card   1 1 1 20
long_names,_4_KiB                           /Dir3  long_card   8 8 3 12
CARDS

finish "a found folder's later clusters placed only by what their entries state"
