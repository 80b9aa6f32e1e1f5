#!/usr/bin/env bash
# Integration test of the files a save keeps under another name: a FAT32 volume
# made by mtools whose files have names beyond ASCII (one of 24 MiB) is saved
# into this machine's file system, which takes every name, and into a FAT
# folder through fusefat, which refuses such names and drops a file whose
# naming it refused. Every file the report says kept under another name is
# there with the bytes of the file of its own name once the save has ended, the
# folder read afresh; every file is either under its own name or kept so, none
# lost; nothing stays under a temporary name.
# Usage: cli-save-kept.sh PELMO_CLI
set -euo pipefail
cli=$1
source "$(dirname "$0")/cli-test-prelude.sh"
export LC_ALL=C.UTF-8 LANG=C.UTF-8 MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Each original under its name in $out/originals, the volume's path beside it.
mkdir -p "$out/originals/Big"
names=('Été.txt' '日本.txt' 'Big/Vidéo longue.mp4' 'plain.txt')
random_file "$out/originals/${names[0]}" 3000 1 "$out/originals/${names[1]}" 5000 2 \
  "$out/originals/${names[2]}" $((24 << 20)) 3 "$out/originals/${names[3]}" 700 4
truncate -s 64M "$out/source.img"
mkfs.fat -F 32 -n SOURCE "$out/source.img" >/dev/null
mmd -i "$out/source.img" ::/Big
for name in "${names[@]}"; do mcopy -i "$out/source.img" "$out/originals/$name" "::/$name"; done

# FOLDER LABEL: saves the volume into FOLDER and checks what the report says against what is there.
check_save() {
  local folder=$1 label=$2 report=$out/report-$2 name kept own listed
  "$cli" quick "$out/source.img" --save "$folder" >/dev/null 2>"$report" || true
  declare -A keptAs=()
  # "    PATH (its own name: NAME)" below the heading of the files kept under other names.
  while IFS=$'\t' read -r kept own; do
    listed=$(ls -A "$(dirname "$kept")")
    grep -qxF "$(basename "$kept")" <<<"$listed" && [ -f "$kept" ] ||
      fail "$label: $kept is said kept (its own name: $own), the folder does not hold it: $(tr '\n' ' ' <<<"$listed")"
    keptAs[$own]=$kept
  done < <(sed -n '/, kept under \(another name\|other names\)/,/^[^ ]/{s/^    \(.*\) (its own name: \(.*\))$/\1\t\2/p}' "$report")
  for name in "${names[@]}"; do
    own=$(basename "$name")
    if [ -n "${keptAs[$own]:-}" ]; then
      cmp -s "$out/originals/$name" "${keptAs[$own]}" || fail "$label: ${keptAs[$own]} does not hold $name"
    elif ! cmp -s "$out/originals/$name" "$folder/$name"; then
      fail "$label: $name is neither saved under its name nor kept under another: $(cat "$report")"
    fi
  done
  ! find "$folder" -name '~pelmo-*' | grep -q . || fail "$label: files left under a temporary name: $(find "$folder" -name '~pelmo-*')"
  ! grep -q 'could not be saved' "$report" || fail "$label: $(cat "$report")"
}

check_save "$out/local" local
[ -z "$(sed -n '/kept under/p' "$out/report-local")" ] || fail "local: a name was refused: $(cat "$out/report-local")"

if [ -c /dev/fuse ] && command -v fusefat >/dev/null; then
  mount_fat_save_folder "$out/target.img" "$out/target" "$out"
  check_save "$out/target/saved" fusefat
  grep -q 'kept under other names' "$out/report-fusefat" ||
    fail "fusefat: no name was refused; the test no longer tests what it says: $(cat "$out/report-fusefat")"
  # Once the mount has ended, the folder read from the image itself holds the same.
  unmount_fuse "$out/target"
  fusefat -o rw+ "$out/target.img" "$out/target" >/dev/null 2>&1
  while IFS=$'\t' read -r kept own; do
    [ -f "$kept" ] || fail "fusefat: $kept (its own name: $own) is gone once the mount ended"
  done < <(sed -n 's/^    \(.*\) (its own name: \(.*\))$/\1\t\2/p' "$out/report-fusefat")
  release_fuse_mount "$out/target"
fi

finish "every file said kept under another name is there with its bytes"
