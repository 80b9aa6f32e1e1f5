#!/usr/bin/env bash
# Integration test of the Extensive Scan over volumes formatted again with other
# geometry, each made here by the real tools (mkfs.fat and mtools; mkntfs and the
# fixtures' ntfs-populate helper):
#  - FAT32 formatted again with larger clusters (mkfs.fat -s), the old root and
#    one folder left, or with half the clusters, the old root under the new
#    second FAT: the old volume is listed with its own cluster base and size,
#    every old file the format left comes back byte for byte, and the new FAT is
#    read as no entry;
#  - FAT32 formatted again with the same clusters, files written to the new
#    volume: one volume is listed (none a few sectors on, read from the copy of
#    its boot sector), ending at the last sector its boot sector gives;
#  - NTFS formatted again with other clusters (mkntfs -Q -c), or with the other
#    sector size (-s 4096 then -s 512, -s 512 then -s 4096): every old file comes
#    back byte for byte, read in the clusters and records its own MFT tells;
#  - NTFS formatted again with its own clusters, a file written since in the
#    record of an old file that had taken a deleted one's clusters: the deleted
#    file is not counted whole;
#  - FAT16 formatted again as FAT16 with other clusters, or as FAT32: the old
#    volume's first folder (its cluster 2) is found and every old file the format
#    left whole comes back; what the new volume wrote over (its FATs, its root,
#    its files) is no old file's, and the new volume does not read the old
#    folders' later sectors as folders of its own, nor an old folder whose
#    cluster both geometries put on one sector;
#  - FAT16 formatted again with larger clusters, given an empty folder: the
#    new volume, volume 1, holds no file, and the scan names the volume that
#    holds the old ones with the command that reads it, which brings them back;
#  - FAT16 formatted again with another number of FATs or other reserved
#    sectors, and FAT16 under two FAT32 formats: the old volume's one folder is
#    found by its files' clusters, and its files come back;
#  - FAT32 at 512-byte clusters whose folders grew in turn into each other's
#    neighbours, formatted again at 4 KiB: every file comes back at its path;
#  - the same where no long name runs across a folder's seam and the folders'
#    names share their bases (HOLIDA~1.BIN in every folder): a later cluster that
#    one folder alone holds none of the 8.3 names of, nothing else telling, is
#    below "Lost Dir", never in another folder.
# In every case no file is counted whole (written and named in no list of the
# report) with bytes other than those of the file of its name.
# Usage: cli-reformat-geometry.sh PELMO_CLI NTFS_POPULATE
set -euo pipefail
cli=$1 populate=$2
source "$(dirname "$0")/cli-test-prelude.sh"
export LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null

u16() { od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '; }
u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
u8() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
# The FAT32 volume's cluster base: where cluster 0 would lie.
fat32_base() { echo $(($(u16 "$1" 14) + $(u8 "$1" 16) * $(u32 "$1" 36) - 2 * $(u8 "$1" 13))); }

# Sizes that tell every cluster size from 512 bytes to 8 KiB by their length in clusters.
sizes=(700 1500 3000 5000 9000 17000 33000 47000 70000 150000)

# ORIGINALS SAVED REPORT LABEL: every file the report names in no list of damage
# or guesses holds the bytes of the original of its name (a file written under a
# new name is still counted whole).
check_none_whole_wrong() {
  local originals=$1 saved=$2 report=$3 label=$4 file name named
  [ -d "$saved" ] || return 0
  named=$(awk '/^[^ ]/ { renamed = /under a new name/ } /^    / && !renamed' "$report")
  while IFS= read -r -d '' file; do
    name=${file##*/}
    [[ $file == *'$'* ]] && continue  # NTFS's own files
    grep -qxF "    $file" <<<"$named" && continue
    grep -qF "    $file (" <<<"$named" && continue
    if [ ! -e "$originals/$name" ] || ! cmp -s "$file" "$originals/$name"; then
      fail "$label: ${file#"$saved"} counted whole with other bytes"
    fi
  done < <(find "$saved" -type f -print0)
}

# IMAGE ORIGINALS SAVED LABEL: every original whose bytes the format left on the
# image (in one piece, where its volume wrote it) came back byte for byte under
# its name; the new volume's own structures may have taken the others' clusters.
check_intact_originals_back() {
  local image=$1 originals=$2 saved=$3 label=$4 original copy back intact=0
  while IFS= read -r original; do
    intact=$((intact + 1))
    back=0
    while IFS= read -r -d '' copy; do
      cmp -s "$copy" "$original" && back=1
    done < <(find "$saved" -type f -name "${original##*/}" -print0 2>/dev/null)
    [ "$back" -eq 1 ] || fail "$label: ${original##*/} did not come back byte for byte"
  done < <(python3 - "$image" "$originals"/* <<'PY'
import sys
disk = open(sys.argv[1], "rb").read()
for path in sys.argv[2:]:
    if disk.find(open(path, "rb").read()) >= 0:
        print(path)
PY
)
  [ "$intact" -ge 5 ] || fail "$label: only $intact files left intact by the format"
}

# IMAGE FS DIR LABEL: every volume the Extensive Scan finds (--fs FS) is saved
# into DIR/saved/volumeN; none may hold a file counted whole with other bytes than
# DIR/files' of its name, and every file of DIR/files the formats left whole on
# the image comes back.
save_every_volume() {
  local img=$1 fs=$2 dir=$3 label=$4 count volume
  "$cli" extensive "$img" --fs "$fs" >/dev/null 2>"$dir/volumes" || true
  count=$(grep -c '^volume [0-9]*:' "$dir/volumes" || true)
  for volume in $(seq 1 "$count"); do
    "$cli" extensive "$img" --fs "$fs" --volume "$volume" --save "$dir/saved/volume$volume" >/dev/null \
      2>"$dir/report$volume" || true
    check_none_whole_wrong "$dir/files" "$dir/saved/volume$volume" "$dir/report$volume" "$label, volume $volume"
  done
  check_intact_originals_back "$img" "$dir/files" "$dir/saved" "$label"
  echo "$label: $count volumes found, the old files back"
}

# The number of the listed volume with this cluster base and size; empty when none.
volume_with() {  # REPORT BASE SECTORSPERCLUSTER
  sed -n "s/^volume \([0-9]*\): FAT32, cluster base $2, $3 sectors\{0,1\} per cluster,.*/\1/p" "$1" | head -1
}

# OLD_S NEW_S MEGABYTES [FIRST_FILE_BYTES SIZES_OF_FILES_WRITTEN_SINCE...]: with a
# first file, it is written before the folders (they lie past the new FATs), and
# a second folder tells the old geometry where the new volume writes over the old root.
fat_larger_clusters() {
  local label="FAT32 -s $1 then -s $2" dir=$out/fat-$1-$2 img volume base spc i
  mkdir -p "$dir/files"
  img=$dir/volume.img
  truncate -s "$3M" "$img"
  mkfs.fat -F 32 -s "$1" -i 1234ABCD "$img" >/dev/null 2>&1
  local other=""  # where the files not in /Alpha go
  if [ $# -gt 3 ]; then
    # Neither the first file nor the old root's entries outlive the format.
    random_file "$dir/first.bin" "$4" 3
    mcopy -i "$img" "$dir/first.bin" ::/first.bin
    mmd -i "$img" ::/Alpha ::/Alpha/Beta
    other=/Alpha/Beta
  else
    mmd -i "$img" ::/Alpha
  fi
  for i in "${!sizes[@]}"; do
    random_file "$dir/files/file$i.bin" "${sizes[$i]}" $((i + 11))
    mcopy -i "$img" "$dir/files/file$i.bin" "::$([ $((i % 3)) -eq 0 ] && echo /Alpha || echo "$other")/file$i.bin"
  done
  base=$(fat32_base "$img") spc=$1
  mkfs.fat -F 32 -s "$2" -i 5678ABCD "$img" >/dev/null 2>&1
  for i in $(seq 5 $#); do
    random_file "$dir/new$i.bin" "${!i}" $((i + 61))
    mcopy -i "$img" "$dir/new$i.bin" "::/new$i.bin"
  done
  "$cli" extensive "$img" --fs fat32 >/dev/null 2>"$dir/volumes" || true
  volume=$(volume_with "$dir/volumes" "$base" "$spc")
  if [ -z "$volume" ]; then
    fail "$label: the old volume (cluster base $base, $spc per cluster) is not listed: $(tr '\n' ' ' <"$dir/volumes")"
    return
  fi
  "$cli" extensive "$img" --fs fat32 --volume "$volume" --save "$dir/saved" >/dev/null 2>"$dir/report" || true
  check_intact_originals_back "$img" "$dir/files" "$dir/saved" "$label"
  check_none_whole_wrong "$dir/files" "$dir/saved" "$dir/report" "$label"
  echo "$label: the old volume is volume $volume, its files back"
}

fat_same_clusters_new_files() {
  local label="FAT32 -s 1 formatted again, files written since" dir=$out/fat-again img base total lines i
  mkdir -p "$dir/files"
  img=$dir/volume.img
  truncate -s 128M "$img"
  mkfs.fat -F 32 -s 1 -i 1234ABCD "$img" >/dev/null
  mmd -i "$img" ::/Alpha
  for i in 0 1 2 3 4 5 6; do
    random_file "$dir/files/old$i.bin" "${sizes[$i]}" $((i + 31))
    mcopy -i "$img" "$dir/files/old$i.bin" "::$([ $((i % 2)) -eq 0 ] && echo /Alpha)/old$i.bin"
  done
  mkfs.fat -F 32 -s 1 -i 5678ABCD "$img" >/dev/null
  for i in 0 1 2; do
    random_file "$dir/files/new$i.bin" "${sizes[$((i + 3))]}" $((i + 51))
    mcopy -i "$img" "$dir/files/new$i.bin" "::/new$i.bin"
  done
  base=$(fat32_base "$img") total=$(u32 "$img" 32)
  "$cli" extensive "$img" --fs fat32 --save "$dir/saved" >/dev/null 2>"$dir/report" || true
  lines=$(grep -c '^volume [0-9]*:' "$dir/report" || true)
  [ "$lines" -eq 1 ] || fail "$label: $lines volumes listed: $(grep '^volume' "$dir/report" | tr '\n' ' ')"
  grep -qxF "volume 1: FAT32, cluster base $base, 1 sector per cluster, end sector $((total - 1))" "$dir/report" ||
    fail "$label: not the new volume, to its last sector $((total - 1)): $(grep '^volume 1' "$dir/report")"
  check_none_whole_wrong "$dir/files" "$dir/saved" "$dir/report" "$label"
  for i in 0 1 2; do
    cmp -s "$dir/files/new$i.bin" "$dir/saved/new$i.bin" || fail "$label: new$i.bin not back byte for byte"
  done
  echo "$label: one volume, to sector $((total - 1))"
}

# OLD_BYTES NEW_BYTES [OLD_SECTOR NEW_SECTOR]: clusters, and sectors (mkntfs -s,
# 512 by default). An MFT of 4,096-byte records begins where the old one of
# 1,024-byte records did and takes the place of four of them for each of its
# own: from 512- to 4,096-byte sectors, 300 empty folders, deleted, fill the old
# records it takes.
ntfs_other_clusters() {
  local old_sector=${3:-512} new_sector=${4:-512}
  local label="NTFS -s $old_sector -c $1 then -s $new_sector -c $2" dir=$out/ntfs-$old_sector-$1-$new_sector-$2
  local img i folder
  mkdir -p "$dir/files"
  img=$dir/volume.img
  truncate -s 64M "$img"
  mkntfs -F -Q -q -s "$old_sector" -c "$1" "$img" >/dev/null 2>&1
  printf 'mkdir\t/Alpha\nmkdir\t/Alpha/Beta\nmkdir\t/Gamma\n' >"$dir/ops"
  if [ "$old_sector" -lt "$new_sector" ]; then
    printf 'mkdir\t/Fill\n' >>"$dir/ops"
    for i in $(seq 1 300); do printf 'mkdir\t/Fill/%d\n' "$i" >>"$dir/ops"; done
    printf 'rmtree\t/Fill\n' >>"$dir/ops"
  fi
  # Across sector sizes the old files carry times of 2040, later than the
  # format's: what tells which record was written last is no evidence across MFTs.
  local times="" in2040=$(((2208988800 + 11644473600) * 10000000))
  [ "$old_sector" -eq "$new_sector" ] || times=$'\t'"$in2040 $in2040 $in2040"
  for i in "${!sizes[@]}"; do
    folder=(/Alpha /Alpha/Beta /Gamma)
    random_file "$dir/files/file$i.bin" "${sizes[$i]}" $((i + 71))
    printf 'file\t%s/file%d.bin\t%s%s\n' "${folder[$((i % 3))]}" "$i" "$dir/files/file$i.bin" "$times" >>"$dir/ops"
  done
  "$populate" "$img" "$dir/ops" >/dev/null
  mkntfs -F -Q -q -s "$new_sector" -c "$2" "$img" >/dev/null 2>&1
  "$cli" extensive "$img" --fs ntfs --save "$dir/saved" >/dev/null 2>"$dir/report" || true
  check_intact_originals_back "$img" "$dir/files" "$dir/saved" "$label"
  check_none_whole_wrong "$dir/files" "$dir/saved" "$dir/report" "$label"
  echo "$label: $(grep '^wrote' "$dir/report" | sed "s# into $dir/saved##")"
}

# NTFS formatted again with its own clusters (mkntfs -Q), a file written since:
# the new file's record lies where an older file's did, one that had taken the
# clusters of a file deleted before it (which a Quick Scan before the format
# names not whole). Nothing left tells what the replaced record held, so the
# deleted file is never counted whole; the files whose records were left come back.
ntfs_same_clusters_new_file() {
  local label="NTFS -c 4096 formatted again, a file written since" dir=$out/ntfs-again img i
  mkdir -p "$dir/files" "$dir/lost"
  img=$dir/volume.img
  truncate -s 64M "$img"
  mkntfs -F -Q -q -s 512 -c 4096 "$img" >/dev/null 2>&1
  : >"$dir/ops"
  for i in $(seq 1 12); do
    random_file "$dir/files/F$i.BIN" $((9000 + i * 5000)) $((i + 200))
    printf 'file\t/F%d.BIN\t%s\n' "$i" "$dir/files/F$i.BIN" >>"$dir/ops"
  done
  "$populate" "$img" "$dir/ops" >/dev/null
  printf 'rm\t/F1.BIN\nrm\t/F5.BIN\n' >"$dir/ops"
  "$populate" "$img" "$dir/ops" >/dev/null
  # TAKER.BIN gets F1.BIN's record and the freed clusters, some of F5.BIN's too.
  random_file "$dir/lost/TAKER.BIN" 60000 300
  printf 'file\t/TAKER.BIN\t%s\n' "$dir/lost/TAKER.BIN" >"$dir/ops"
  "$populate" "$img" "$dir/ops" >/dev/null
  "$cli" quick "$img" --save "$dir/before" >/dev/null 2>"$dir/before.report" || true
  grep -qF "    $dir/before/F5.BIN" "$dir/before.report" ||
    fail "$label: before the format F5.BIN is counted whole; TAKER.BIN took none of its clusters"
  mkntfs -F -Q -q -s 512 -c 4096 "$img" >/dev/null 2>&1
  # The new volume's first file takes TAKER.BIN's record.
  random_file "$dir/files/NEW.BIN" 3000 301
  printf 'file\t/NEW.BIN\t%s\n' "$dir/files/NEW.BIN" >"$dir/ops"
  "$populate" "$img" "$dir/ops" >/dev/null
  "$cli" extensive "$img" --fs ntfs --save "$dir/saved" >/dev/null 2>"$dir/report" || true
  check_none_whole_wrong "$dir/files" "$dir/saved" "$dir/report" "$label"
  grep -qF "    $dir/saved/F5.BIN" "$dir/report" || fail "$label: F5.BIN not saved and named"
  # The records of F6.BIN on lie past the cluster of records the new file's took.
  for i in 6 7 8 9 10 11 12; do
    cmp -s "$dir/files/F$i.BIN" "$dir/saved/F$i.BIN" || fail "$label: F$i.BIN not back byte for byte"
  done
  cmp -s "$dir/files/NEW.BIN" "$dir/saved/NEW.BIN" || fail "$label: NEW.BIN not back byte for byte"
  echo "$label: $(grep '^wrote' "$dir/report" | sed "s# into $dir/saved##")"
}

# OLD_S NEW_FS NEW_S FIRST_BYTES [deleted|kept [subfolder]]: a FAT16 volume of
# 64 MiB at OLD_S sectors per cluster (a first file of FIRST_BYTES in the root,
# then a folder of 20 files and one of 6), formatted again as NEW_FS at NEW_S;
# every volume found is saved. With "deleted" the first file is deleted before
# the folders' files are written: they fill its clusters, which the new volume's
# FATs then take. With "subfolder" the first folder holds an empty one.
fat16_formatted_over() {
  local label="FAT16 -s $1 then FAT$2 -s $3" dir=$out/fat16-$1-fat$2-$3-$4${6:+-$6} img folder i
  mkdir -p "$dir/files"
  img=$dir/volume.img
  truncate -s 64M "$img"
  mkfs.fat -F 16 -s "$1" -i 1234ABCD "$img" >/dev/null 2>&1
  if [ "$4" -gt 0 ]; then
    random_file "$dir/files/first.bin" "$4" 7
    mcopy -i "$img" "$dir/files/first.bin" ::/first.bin
  fi
  mmd -i "$img" ::/Alpha ::/Beta
  [ "${6:-}" = subfolder ] && mmd -i "$img" ::/Alpha/Sub
  [ "${5:-}" = deleted ] && mdel -i "$img" ::/first.bin
  for i in $(seq 0 25); do
    random_file "$dir/files/file$i.bin" $((200 + 150 * (i % 4) + 1700 * (i % 5 == 4))) $((i + 91))
    folder=/Alpha
    [ "$i" -ge 20 ] && folder=/Beta
    mcopy -i "$img" "$dir/files/file$i.bin" "::$folder/file$i.bin"
  done
  mkfs.fat -F "$2" -s "$3" -i 5678ABCD "$img" >/dev/null 2>&1
  random_file "$dir/files/new1.bin" 3000 5
  mcopy -i "$img" "$dir/files/new1.bin" ::/new1.bin
  save_every_volume "$img" fat16 "$dir" "$label"
}

# OLD_OPTIONS NEW_OPTIONS [FIRST_BYTES]: a FAT16 volume of 16 MiB at 2 KiB clusters
# formatted with OLD_OPTIONS (mkfs.fat -f, -R), a first file in its root, then
# one folder of five files and no subfolder, formatted again with NEW_OPTIONS at
# the same clusters: only the sectors before the data area moved, so no boot
# sector places the old folder, and no other folder pairs with it. Its files'
# clusters, each after the one before, tell the old cluster size.
fat16_other_layout() {
  local label="FAT16 $1 then $2" dir=$out/fat16-layout-${1// /}-${2// /} img i
  mkdir -p "$dir/files"
  img=$dir/volume.img
  truncate -s 16M "$img"
  # shellcheck disable=SC2086
  mkfs.fat -F 16 -s 4 $1 -i 1234ABCD "$img" >/dev/null
  random_file "$dir/first.bin" "${3:-40000}" 9
  mcopy -i "$img" "$dir/first.bin" ::/first.bin
  mmd -i "$img" ::/Alpha
  for i in 0 1 2 3 4; do
    random_file "$dir/files/file$i.bin" $((700 + 2500 * i)) $((i + 121))
    mcopy -i "$img" "$dir/files/file$i.bin" "::/Alpha/file$i.bin"
  done
  # shellcheck disable=SC2086
  mkfs.fat -F 16 -s 4 $2 -i 5678ABCD "$img" >/dev/null
  save_every_volume "$img" fat16 "$dir" "$label"
}

# Three generations on 64 MiB: FAT16 at 2 KiB clusters (a first file of 4 MiB,
# then Alpha with four files, and a fifth on its cluster 2, freed by a file
# deleted), FAT32 at 512 bytes (Beta and Gamma with four files each, written where
# the FAT16 volume's first file lay), FAT32 at 4 KiB. The FAT16 volume's one
# folder is found by its files' clusters, every volume is saved, and every old
# file the formats left whole comes back; the fifth, where the FAT32 volume's
# FAT went, is not counted whole.
fat_three_generations() {
  local label="FAT16, then FAT32 -s 1, then FAT32 -s 8" dir=$out/generations img i name
  mkdir -p "$dir/files"
  img=$dir/volume.img
  truncate -s 64M "$img"
  mkfs.fat -F 16 -s 4 -i 1234ABCD "$img" >/dev/null
  random_file "$dir/early.bin" 1500 12
  mcopy -i "$img" "$dir/early.bin" ::/early.bin
  random_file "$dir/first.bin" 4194304 13
  mcopy -i "$img" "$dir/first.bin" ::/first.bin
  mmd -i "$img" ::/Alpha
  for i in 0 1 2 3; do
    random_file "$dir/files/alpha$i.bin" $((700 + 2500 * i)) $((i + 131))
    mcopy -i "$img" "$dir/files/alpha$i.bin" "::/Alpha/alpha$i.bin"
  done
  mdel -i "$img" ::/early.bin
  random_file "$dir/files/alpha4.bin" 1800 135
  mcopy -i "$img" "$dir/files/alpha4.bin" ::/Alpha/alpha4.bin
  mkfs.fat -F 32 -s 1 -i 2234ABCD "$img" >/dev/null 2>&1
  mmd -i "$img" ::/Beta ::/Gamma
  for name in beta gamma; do
    for i in 0 1 2 3; do
      random_file "$dir/files/$name$i.bin" $((900 + 2100 * i)) $((i + 141 + ${#name}))
      mcopy -i "$img" "$dir/files/$name$i.bin" "::/${name^}/$name$i.bin"
    done
  done
  mkfs.fat -F 32 -s 8 -i 3234ABCD "$img" >/dev/null 2>&1
  save_every_volume "$img" fat16 "$dir" "$label"
}

# FAT32 of 64 MiB at 512-byte clusters: six folders, then 60 files with long
# names written to them in turn, so that each folder's later clusters lie
# between the other folders' and each long name runs across a cluster's end;
# formatted again at 4 KiB. Every file comes back byte for byte at its path,
# under its whole name.
fat_folders_spanning_clusters() {
  local label="FAT32 -s 1, folders spanning clusters, then -s 8" dir=$out/spanning img i name base volume
  local names=(Alpha Beta Gamma Delta Epsilon Zeta)
  mkdir -p "$dir/files"
  img=$dir/volume.img
  truncate -s 64M "$img"
  mkfs.fat -F 32 -s 1 -i 1234ABCD "$img" >/dev/null 2>&1
  for name in "${names[@]}"; do mmd -i "$img" "::/$name"; done
  for i in $(seq 1 60); do
    name=${names[$((i % 6))]}
    mkdir -p "$dir/files/$name"
    random_file "$dir/files/$name/file $i of the stick.bin" $((300 + i * 97 % 1500)) $((i + 151))
    mcopy -i "$img" "$dir/files/$name/file $i of the stick.bin" "::/$name/"
  done
  base=$(fat32_base "$img")
  mkfs.fat -F 32 -s 8 -i 5678ABCD "$img" >/dev/null 2>&1
  "$cli" extensive "$img" --fs fat32 >/dev/null 2>"$dir/volumes" || true
  volume=$(volume_with "$dir/volumes" "$base" 1)
  if [ -z "$volume" ]; then
    fail "$label: the old volume (cluster base $base) is not listed: $(tr '\n' ' ' <"$dir/volumes")"
    return
  fi
  "$cli" extensive "$img" --fs fat32 --volume "$volume" --save "$dir/saved" >/dev/null 2>"$dir/report" || true
  for i in $(seq 1 60); do
    name=${names[$((i % 6))]}
    cmp -s "$dir/files/$name/file $i of the stick.bin" "$dir/saved/$name/file $i of the stick.bin" ||
      fail "$label: /$name/file $i of the stick.bin not back at its path: $(cd "$dir/saved" &&
        find . -name "file $i of*" -o -name "FILE${i}*" | tr '\n' ' ')"
  done
  echo "$label: the 60 files back at their paths"
}

# FAT32 of 64 MiB at 512-byte clusters, folders of files with short long names
# (a long-name entry and the 8.3 alias each, so that every seam falls between
# two names), each folder's first cluster filled before any grew: Alpha
# "picture 1-7" (the last deleted after all were written), Beta "holiday 1-7",
# Gamma and Delta "holiday 1-4", "picture 1-3"; then
# their second clusters: Alpha "holiday 1-8", Beta "picture 1-8", Gamma "summer
# 1-8", Delta "holiday 5-12". Formatted again at 4 KiB. Alpha's second cluster
# holds HOLIDA~1.BIN, as Beta, Gamma and Delta do; Beta's holds PICTUR~1.BIN, as
# Alpha, Gamma and Delta do: the names rule those folders out, but nothing shows
# the cluster is the one folder's left (the folders were written in turns, and a
# folder whose clusters were not found may be the one that went on), so each is
# below "Lost Dir", with Gamma's and Delta's. With Delta's first cluster
# overwritten after the format (its files are gone), Gamma alone of the folders
# read holds none of the names of Delta's second cluster: still below "Lost
# Dir", as is every cluster that could be Delta's, whose names are not known.
fat_folders_by_names() {
  local label="FAT32 -s 1, seams between names, then -s 8" dir=$out/by-names img base volume
  local folder name i n=0 first
  mkdir -p "$dir/files"
  img=$dir/volume.img
  truncate -s 64M "$img"
  mkfs.fat -F 32 -s 1 -i 1234ABCD "$img" >/dev/null 2>&1
  mmd -i "$img" ::/Alpha ::/Beta ::/Gamma ::/Delta
  put() {  # FOLDER BASE FIRST LAST
    for i in $(seq "$3" "$4"); do
      n=$((n + 1))
      mkdir -p "$dir/files/$1"
      random_file "$dir/files/$1/$2 $i.bin" $((200 + n * 7)) $((n + 500))
      mcopy -i "$img" "$dir/files/$1/$2 $i.bin" "::/$1/"
    done
  }
  put Alpha picture 1 7
  put Beta holiday 1 7
  put Gamma holiday 1 4
  put Gamma picture 1 3
  put Delta holiday 1 4
  put Delta picture 1 3
  put Alpha holiday 1 8
  put Beta picture 1 8
  put Gamma summer 1 8
  put Delta holiday 5 12
  mdel -i "$img" "::/Alpha/picture 7.bin"
  rm "$dir/files/Alpha/picture 7.bin"
  base=$(fat32_base "$img")
  first=$(mshowfat -i "$img" ::/Delta | sed 's/^[^<]*<\([0-9]*\).*/\1/')
  mkfs.fat -F 32 -s 8 -i 5678ABCD "$img" >/dev/null 2>&1
  cp "$img" "$dir/overwritten.img"
  dd if=/dev/zero of="$dir/overwritten.img" bs=512 seek=$((base + first)) count=1 conv=notrunc 2>/dev/null
  mkdir -p "$dir/gone/Delta"
  mv "$dir/files/Delta/holiday "[1-4].bin "$dir/files/Delta/picture "*.bin "$dir/gone/Delta/"
  local scan
  for scan in volume overwritten; do
    "$cli" extensive "$dir/$scan.img" --fs fat32 >/dev/null 2>"$dir/$scan.volumes" || true
    volume=$(volume_with "$dir/$scan.volumes" "$base" 1)
    if [ -z "$volume" ]; then
      fail "$label: the old volume (cluster base $base) is not listed: $(tr '\n' ' ' <"$dir/$scan.volumes")"
      continue
    fi
    "$cli" extensive "$dir/$scan.img" --fs fat32 --volume "$volume" --save "$dir/$scan" >/dev/null \
      2>"$dir/$scan.report" || true
    check_back_in_folder_or_lost "$dir/files" "$dir/$scan" "$label ($scan)"
    [ "$scan" = overwritten ] || check_back_in_folder_or_lost "$dir/gone" "$dir/$scan" "$label ($scan)"
  done
  for name in "$dir/files/Alpha/holiday "*.bin "$dir/files/Beta/picture "*.bin; do
    [ -z "$(find "$dir/volume/Lost Dir" -name "${name##*/}" -print -quit 2>/dev/null)" ] &&
      fail "$label: ${name#"$dir/files"} not below Lost Dir"
  done
  echo "$label: the later clusters nothing places below Lost Dir, never in another folder"
}

# ORIGINALS SAVED LABEL: every file of ORIGINALS/FOLDER comes back, byte for
# byte, at SAVED/FOLDER or below SAVED/Lost Dir, and nowhere else (the files of
# several folders share their names: their bytes tell them apart).
check_back_in_folder_or_lost() {
  local originals=$1 saved=$2 label=$3 original folder copy back
  while IFS= read -r -d '' original; do
    folder=${original#"$originals"/}
    folder=${folder%/*}
    back=0
    while IFS= read -r -d '' copy; do
      cmp -s "$copy" "$original" || continue
      back=1
      case ${copy#"$saved"/} in
        "$folder"/* | "Lost Dir"/*) ;;
        *) fail "$label: /$folder/${original##*/} back elsewhere, at ${copy#"$saved"}" ;;
      esac
    done < <(find "$saved" -type f -name "${original##*/}" -print0)
    [ "$back" -eq 1 ] || fail "$label: /$folder/${original##*/} did not come back byte for byte"
  done < <(find "$originals" -type f -print0)
}

fat16_empty_new_volume() {
  local label="FAT16 -s 4 then -s 16, an empty folder" dir=$out/fat16-empty-new img named status i
  mkdir -p "$dir/files"
  img=$dir/volume.img
  truncate -s 64M "$img"
  mkfs.fat -F 16 -s 4 -i 1234ABCD "$img" >/dev/null 2>&1
  mmd -i "$img" ::/Docs ::/Pics
  for i in 1 2 3 4 5; do
    random_file "$dir/files/f$i.bin" $((i * 3000)) $((i + 400))
    mcopy -i "$img" "$dir/files/f$i.bin" "::/$([ "$i" -eq 5 ] && echo Pics || echo Docs)/"
  done
  mkfs.fat -F 16 -s 16 -i 5678ABCD "$img" >/dev/null 2>&1
  mmd -i "$img" ::/New
  status=0
  "$cli" extensive "$img" --fs fat16 >/dev/null 2>"$dir/report" || status=$?
  named=$(sed -n 's/^extensive scan found no files in volume 1; volume \([0-9]*\) holds 5 files (0 deleted), which this reads:$/\1/p' \
    "$dir/report")
  [ "$status" -eq 1 ] && [ -n "$named" ] &&
    grep -qxF "  pelmo-cli extensive $img --fs fat16 --volume $named --list" "$dir/report" ||
    fail "$label: exit $status, the volume that holds the files is not named: $(cat "$dir/report")"
  "$cli" extensive "$img" --fs fat16 --volume "${named:-2}" --save "$dir/saved" >/dev/null 2>&1 || true
  check_intact_originals_back "$img" "$dir/files" "$dir/saved" "$label"
  echo "$label: volume ${named:-none} named"
}

fat16_empty_new_volume
fat_larger_clusters 8 16 600
fat_larger_clusters 4 8 300
fat_larger_clusters 1 8 160
# Half the clusters: the new second FAT begins at the old root's sector. Files
# written since (clusters 3-7, then 8 alone) fill its second 32 bytes with one
# end mark and zeros, the shape of an entry.
fat_larger_clusters 16 8 544 1048576 20480 100
fat_same_clusters_new_files
for pair in "4096 8192" "1024 4096" "4096 1024" "512 2048" "2048 512" "8192 4096"; do
  # shellcheck disable=SC2086
  ntfs_other_clusters $pair
done
# Across sector sizes: one cluster size, the records of both in one volume, and another.
for geometry in "4096 4096 4096 512" "4096 4096 512 4096" "4096 1024 4096 512" "2048 8192 512 4096"; do
  # shellcheck disable=SC2086
  ntfs_other_clusters $geometry
done
ntfs_same_clusters_new_file
fat16_formatted_over 4 16 16 0
fat16_formatted_over 16 16 4 163840 deleted
fat16_formatted_over 4 32 1 1048576
# Alpha on the one cluster number both geometries put on one sector (FAT16's
# cluster 0 at sector 284, FAT32's at 2048: cluster 588), with a subfolder that
# tells whose it is, and without.
fat16_formatted_over 4 32 1 $(((588 - 2) * 2048)) kept subfolder
fat16_formatted_over 4 32 1 $(((588 - 2) * 2048)) kept
fat16_other_layout "-f 2" "-f 1"
fat16_other_layout "-R 8" "-R 4"
fat16_other_layout "-f 1" "-R 8" 80000
fat_three_generations
fat_folders_spanning_clusters
fat_folders_by_names
finish "volumes formatted again with other geometry are read with their own"
