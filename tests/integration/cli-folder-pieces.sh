#!/usr/bin/env bash
# Integration test of where an Extensive Scan of a quick-formatted FAT32 card
# puts a folder's later clusters (the format zeroed the FATs that chained them),
# on cards written one file at a time by the real tools: mtools, which writes a
# file's data before its entry, and the fusefat driver, which makes the entry
# first. Each old folder's files must come back in saved folders that hold no
# file of another folder (a later cluster nothing places is a piece of its own
# below "Lost Dir": the order the clusters were taken in proves nothing):
#  - 8.3 names, /A of 28 files, /B of 14 (one whole cluster), /A 10 more; a file
#    written after the format over A's first two clusters: A's third cluster is
#    none of B's, though B is the one folder found that may go on before it;
#  - a phone's DCIM/Camera of long-named photos, then Pictures/Instagram, the
#    card formatted and DCIM/Camera made again over the old DCIM and Camera's
#    first cluster: Camera's later clusters are none of Instagram's, though
#    Instagram's first cluster ends on a whole entry;
#  - DCIM/Camera, Pictures/WhatsApp Images and Pictures/Screenshots written
#    folder by folder, formatted, then two small files written (over the old
#    DCIM and Camera's first cluster): WhatsApp's second cluster begins with a
#    whole entry (nothing tells whose it is: below "Lost Dir"), and its third
#    and Camera's begin inside names of one alias and ordinal (neither joins);
#  - a camera's 8.3 DCIM/100CAMERA of one whole cluster (it ends with no end
#    mark, so it may have gone on), then DCIM/101CAMERA of three clusters:
#    formatted, then nothing written, or a file written over DCIM: no record
#    tells 101CAMERA went on rather than 100CAMERA, so its later clusters are
#    folders of their own below Lost Dir (a writer that turned to 100CAMERA at
#    the entry that filled 101CAMERA's cluster leaves the same order).
# The counts of files at their path, below "Lost Dir" and in another folder are
# printed for each card.
# Usage: cli-folder-pieces.sh PELMO_CLI
set -euo pipefail
cli=$1
source "$(dirname "$0")/cli-test-prelude.sh"
export LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null
mounts=()
trap 'for m in "${mounts[@]}"; do fusermount -u "$m" 2>/dev/null || true; done; rm -rf "$out"' EXIT

# WRITER IMG FOLDER FILE...: copies the files into FOLDER of the image one at a
# time, by mtools (data first; one mcopy each, as one mcopy of many files takes
# its folder's clusters after theirs) or through a fusefat mount (entry first).
put() {
  local writer=$1 img=$2 folder=$3 file
  shift 3
  if [ "$writer" = mtools ]; then
    for file in "$@"; do mcopy -i "$img" "$file" "::$folder/"; done
    return
  fi
  local mnt=$img.mnt
  mkdir -p "$mnt"
  fusefat -o rw+ "$img" "$mnt" >/dev/null 2>&1
  mounts+=("$mnt")
  for file in "$@"; do cp "$file" "$mnt$folder/"; done
  unmount_fuse "$mnt"
}

# WRITER IMG FOLDER...: makes the folders, parents first.
make_folders() {
  local writer=$1 img=$2 folder
  shift 2
  if [ "$writer" = mtools ]; then
    mmd -i "$img" "${@/#/::}"
    return
  fi
  local mnt=$img.mnt
  mkdir -p "$mnt"
  fusefat -o rw+ "$img" "$mnt" >/dev/null 2>&1
  mounts+=("$mnt")
  for folder in "$@"; do mkdir "$mnt$folder"; done
  unmount_fuse "$mnt"
}

# ORIGINALS SAVED LABEL [TOGETHER]: every file of ORIGINALS/PATH comes back byte
# for byte (under its name, or its short one where its long name ran on into a
# cluster nothing joins), and in no other folder: not in a folder of another
# name, nor in a folder ("Dir" and a cluster, where its name was lost) that holds
# more files of another folder than of its own. With TOGETHER, each original
# folder's files come back in one saved folder. Prints the counts.
check_folders() {
  local originals=$1 saved=$2 label=$3 together=${4:-} original copy folder place sum path
  local at_path=0 lost=0 elsewhere=0 missing=0 unnamed=0
  declare -A count=() most=() place_of_folder=() folder_of=() place_of_file=() by_content=()
  while read -r sum path; do by_content[$sum]=$path; done < <(find "$saved" -type f -exec sha256sum {} + 2>/dev/null)
  while IFS= read -r -d '' original; do
    folder=${original#"$originals"/}
    folder=${folder%/*}
    copy=""
    while IFS= read -r -d '' candidate; do
      cmp -s "$candidate" "$original" && { copy=$candidate; break; }
    done < <(find "$saved" -type f -name "${original##*/}" -print0 2>/dev/null)
    [ -n "$copy" ] || copy=${by_content[$(sha256sum "$original" | cut -d' ' -f1)]:-}
    if [ -z "$copy" ]; then
      missing=$((missing + 1))
      fail "$label: /$folder/${original##*/} did not come back byte for byte"
      continue
    fi
    place=${copy#"$saved"/}
    place=${place%/*}
    folder_of[$original]=$folder
    place_of_file[$original]=$place
    count[$place/$folder]=$((${count[$place/$folder]:-0} + 1))
    if [ "${count[$place/$folder]}" -gt "${most[$place]:-0}" ]; then most[$place]=${count[$place/$folder]}; fi
    if [ "$together" = together ] && [ -n "${place_of_folder[$folder]:-}" ] &&
       [ "${place_of_folder[$folder]}" != "$place" ]; then
      fail "$label: the files of /$folder are split between /${place_of_folder[$folder]} and /$place"
      together=reported  # one line per card tells it
    fi
    place_of_folder[$folder]=$place
  done < <(find "$originals" -type f -print0)
  for original in "${!folder_of[@]}"; do
    folder=${folder_of[$original]} place=${place_of_file[$original]}
    if [ "$place" = "$folder" ]; then
      at_path=$((at_path + 1))
    elif [[ ${place##*/} != "${folder##*/}" && ${place##*/} != Dir[0-9]* ]] ||
         [ "${count[$place/$folder]}" -lt "${most[$place]}" ]; then
      elsewhere=$((elsewhere + 1))
      fail "$label: /$folder/${original##*/} back in another folder, /$place"
    elif [[ $place == "Lost Dir"/* ]]; then
      lost=$((lost + 1))
    else
      unnamed=$((unnamed + 1))
    fi
  done
  echo "$label: $at_path at their path, $unnamed in their folder of a lost name, $lost below Lost Dir," \
    "$elsewhere in another folder, $missing missing"
  # The report (beside SAVED) says how many files went below "Lost Dir", and
  # into how many of its folders (its own files one more), as the folder holds them.
  local report=${saved%/*}/report files pieces line
  files=$(find "$saved/Lost Dir" -type f 2>/dev/null | wc -l)
  pieces=$(find "$saved/Lost Dir" -type f -printf '%P\n' 2>/dev/null | awk -F/ '{print (NF > 1 ? $1 : ".")}' | sort -u | wc -l)
  if [ "$files" -eq 0 ]; then
    ! grep -q 'below "Lost Dir"' "$report" || fail "$label: the report says files went below Lost Dir, none did"
    return
  fi
  line="$files files were saved below \"Lost Dir\" in $pieces $([ "$pieces" -eq 1 ] && echo piece || echo pieces): no record shows the folder they were in."
  [ "$files" -eq 1 ] && line='1 file was saved below "Lost Dir": no record shows the folder it was in.'
  grep -qxF "$line" "$report" || fail "$label: the report does not say \"$line\": $(grep 'Lost Dir' "$report")"
}

# Long names as a phone gives its photos: 26 characters, two long-name entries
# and the 8.3 alias each.
photo_name() {
  printf 'IMG_20240%d%02d_%06d%03d.jpg' $((1 + $1 / 700 % 9)) $((1 + $1 % 28)) $(($1 * 37 % 240000)) $(($1 % 1000))
}

# WRITER A_FIRST B A_MORE SURVIVING: /A of A_FIRST files, /B of B (with "." and
# ".." one whole cluster of 512 bytes), /A A_MORE more; formatted again, and a
# file over A's first two clusters. mtools gives these names one entry each,
# fusefat two (a long name and an alias): A's files from SURVIVING on are in its
# third cluster.
eight_three_names() {
  local writer=$1 label="8.3 names, $1, A's first clusters overwritten" dir=$out/eight-three-$1 img i clusters
  mkdir -p "$dir/files/A" "$dir/files/B" "$dir/gone/A"
  img=$dir/card.img
  truncate -s 64M "$img"
  mkfs.fat -F 32 -s 1 -i 1234ABCD "$img" >/dev/null 2>&1
  write_eight_three() {  # FOLDER FIRST LAST
    local names=() n
    for n in $(seq "$2" "$3"); do
      random_file "$dir/files/$1/$1$n.BIN" $((600 + n * 37)) $((n + ${#1} * 100))
      names+=("$dir/files/$1/$1$n.BIN")
    done
    put "$writer" "$img" "/$1" "${names[@]}"
  }
  make_folders "$writer" "$img" /A
  write_eight_three A 1 "$2"
  make_folders "$writer" "$img" /B
  write_eight_three B 1 "$3"
  write_eight_three A $(($2 + 1)) $(($2 + $4))
  mapfile -t clusters < <(mshowfat -i "$img" ::/A | grep -o '<[0-9-]*>' | tr -d '<>')
  [ "${#clusters[@]}" -eq 3 ] || fail "$label: /A holds ${#clusters[@]} clusters, not 3: ${clusters[*]}"
  mkfs.fat -F 32 -s 1 -i 5678ABCD "$img" >/dev/null 2>&1
  # The new file takes clusters 3 on, to A's second.
  random_file "$dir/new.bin" $(((clusters[1] - 2) * 512)) 9
  mcopy -i "$img" "$dir/new.bin" ::/new.bin
  for i in $(seq 1 $(($5 - 1))); do mv "$dir/files/A/A$i.BIN" "$dir/gone/A/"; done
  "$cli" extensive "$img" --fs fat32 --save "$dir/saved" >/dev/null 2>"$dir/report" || true
  check_folders "$dir/files" "$dir/saved" "$label"
}

# WRITER CAMERA INSTAGRAM: DCIM/Camera of CAMERA photos, then Pictures/Instagram
# of INSTAGRAM, at 4 KiB clusters; formatted, and DCIM/Camera made again.
camera_made_again() {
  local writer=$1 label="Camera $2 and Instagram $3, $1, Camera made again" dir=$out/camera-$1 img i names=()
  mkdir -p "$dir/files/Camera" "$dir/files/Instagram" "$dir/gone"
  img=$dir/card.img
  truncate -s 300M "$img"
  mkfs.fat -F 32 -s 8 -i 1234ABCD "$img" >/dev/null 2>&1
  make_folders "$writer" "$img" /DCIM /DCIM/Camera
  for i in $(seq 1 "$2"); do
    names+=("$dir/files/Camera/$(photo_name "$i")")
    random_file "${names[-1]}" $((1500 + i * 53 % 9000)) "$i"
  done
  put "$writer" "$img" /DCIM/Camera "${names[@]}"
  names=()
  make_folders "$writer" "$img" /Pictures /Pictures/Instagram
  for i in $(seq 1 "$3"); do
    names+=("$dir/files/Instagram/$(photo_name $((i + 5000)))")
    random_file "${names[-1]}" $((1500 + i * 71 % 9000)) $((i + 5000))
  done
  put "$writer" "$img" /Pictures/Instagram "${names[@]}"
  mkfs.fat -F 32 -s 8 -i 5678ABCD "$img" >/dev/null 2>&1
  make_folders mtools "$img" /DCIM /DCIM/Camera
  "$cli" extensive "$img" --fs fat32 --save "$dir/saved" >/dev/null 2>"$dir/report" || true
  # The first 42 photos' entries were in Camera's first cluster.
  for i in $(seq 1 "$2"); do
    [ -e "$dir/saved/DCIM/Camera/$(photo_name "$i")" ] && fail "$label: a Camera photo in the new Camera"
    [ "$i" -le 42 ] && mv "$dir/files/Camera/$(photo_name "$i")" "$dir/gone/"
  done
  check_folders "$dir/files" "$dir/saved" "$label"
}

# WRITER: DCIM/Camera, Pictures/WhatsApp Images and Pictures/Screenshots of
# long-named photos written folder by folder at 4 KiB clusters; formatted, then
# two small files written.
folder_by_folder() {
  local writer=$1 label="Camera, WhatsApp Images, Screenshots, $1, two files written since" dir=$out/three-$1
  local img i folder count n=0 names
  img=$dir/card.img
  mkdir -p "$dir/gone"
  truncate -s 300M "$img"
  mkfs.fat -F 32 -s 8 -i 1234ABCD "$img" >/dev/null 2>&1
  make_folders "$writer" "$img" /DCIM /DCIM/Camera /Pictures "/Pictures/WhatsApp Images" /Pictures/Screenshots
  for folder in DCIM/Camera:150 "Pictures/WhatsApp Images:100" Pictures/Screenshots:60; do
    count=${folder##*:} folder=${folder%:*} names=()
    mkdir -p "$dir/files/$folder"
    for i in $(seq 1 "$count"); do
      n=$((n + 1))
      names+=("$dir/files/$folder/$(photo_name "$n")")
      random_file "${names[-1]}" $((1200 + n * 61 % 7000)) "$n"
    done
    put "$writer" "$img" "/$folder" "${names[@]}"
  done
  mkfs.fat -F 32 -s 8 -i 5678ABCD "$img" >/dev/null 2>&1
  random_file "$dir/note1.txt" 300 1
  random_file "$dir/note2.txt" 300 2
  mcopy -i "$img" "$dir/note1.txt" "$dir/note2.txt" ::/
  # Camera's first cluster held its first 42 photos' entries.
  for i in $(seq 1 42); do mv "$dir/files/DCIM/Camera/$(photo_name "$i")" "$dir/gone/"; done
  "$cli" extensive "$img" --fs fat32 --save "$dir/saved" >/dev/null 2>"$dir/report" || true
  check_folders "$dir/files" "$dir/saved" "$label"
}

# WRITER SECTORS_PER_CLUSTER ENTRIES_PER_FILE: the camera card, formatted, then
# read as it is and with a file written over DCIM's cluster.
camera_folders() {
  local writer=$1 sectors=$2 width=$3 label dir=$out/camera-folders-$1 img i n=0 folder count names
  local per_cluster=$(($2 * 16 / $3)) first=$((($2 * 16 - 2) / $3))
  img=$dir/card.img
  mkdir -p "$dir"
  truncate -s $((2 * sectors * 40))M "$img"
  mkfs.fat -F 32 -s "$sectors" -i 1234ABCD "$img" >/dev/null 2>&1
  make_folders "$writer" "$img" /DCIM /DCIM/100CAMERA
  for folder in 100CAMERA:$first 101CAMERA:$((first + per_cluster * 3 / 2)); do
    count=${folder##*:} folder=DCIM/${folder%:*} names=()
    [ "$folder" = DCIM/101CAMERA ] && make_folders "$writer" "$img" /DCIM/101CAMERA
    mkdir -p "$dir/files/$folder"
    for i in $(seq 1 "$count"); do
      n=$((n + 1))
      names+=("$dir/files/$folder/$(printf 'DSC_%04d.JPG' "$n")")
      random_file "${names[-1]}" $((300 + n * 397 % (sectors * 1536))) "$n"
    done
    put "$writer" "$img" "/$folder" "${names[@]}"
  done
  mkfs.fat -F 32 -s "$sectors" -i 5678ABCD "$img" >/dev/null 2>&1
  label="camera folders, $writer, nothing written since"
  "$cli" extensive "$img" --fs fat32 --save "$dir/saved" >/dev/null 2>"$dir/report" || true
  check_folders "$dir/files" "$dir/saved" "$label"
  later_clusters_lost "$dir/saved" "$label" $((2 * first + 1))
  label="camera folders, $writer, a file over DCIM"
  random_file "$dir/new.bin" 300 7
  mcopy -i "$img" "$dir/new.bin" ::/new.bin
  "$cli" extensive "$img" --fs fat32 --save "$dir/saved-over" >/dev/null 2>"$dir/report" || true
  check_folders "$dir/files" "$dir/saved-over" "$label"
  later_clusters_lost "$dir/saved-over" "$label" $((2 * first + 1))
}

# SAVED LABEL FIRST: the photos of 101CAMERA's later clusters (DSC_FIRST on)
# are below Lost Dir, none in 101CAMERA.
later_clusters_lost() {
  local photo placed
  photo=$(printf 'DSC_%04d.JPG' "$3")
  placed=$(find "$1" -name "$photo" -printf '%h\n' | head -1)
  [[ $placed == "$1/Lost Dir/"* ]] || fail "$2: $photo of 101CAMERA's second cluster placed in ${placed#"$1"}"
}

# fusefat writes a file in a time that grows with its folder's files: its
# Camera and Instagram hold fewer, each still of several clusters.
for writer in mtools fusefat; do
  if [ "$writer" = mtools ]; then eight_three_names mtools 28 14 10 31; else eight_three_names fusefat 14 7 5 16; fi
  if [ "$writer" = mtools ]; then camera_made_again mtools 600 200; else camera_made_again fusefat 150 50; fi
  folder_by_folder "$writer"
done
camera_folders mtools 2 1
camera_folders fusefat 4 2
finish "a found folder's later clusters in no other folder, each folder's files together"
