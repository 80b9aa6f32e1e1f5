#!/usr/bin/env bash
# Integration test of the headless driver: a save of an NTFS volume whose top
# folders are saved by worker processes side by side (PELMO_CLI_SAVE_WORKERS)
# writes what the save in one process writes: the same files with the same
# bytes, names and times, the same report and messages in the same order, the
# same exit code. Also with sectors that cannot be read (files damaged, the
# count of sectors), with a name taken in the target before the save (a top
# folder renamed), into a folder whose path leaves too little room for the
# longest paths below it (files that cannot be created, whose questions are
# asked), and for the deleted files only.
# Usage: cli-save-workers.sh PELMO_CLI IMAGE
set -euo pipefail
cli=$1 image=$2
source "$(dirname "$0")/cli-test-prelude.sh"

# Every entry below the folder with its kind and size; each file's times but
# those of the files the volume keeps no times for ($MFT), which take the time
# of the save.
tree_of() {
  (cd "$1" && find . -printf '%y %p %s\n' | sort)
  (cd "$1" && find . -type f ! -name '$*' -printf '%p %T@ %A@\n' | sort)
}

# FOLDER: a folder below FOLDER whose path is 4,072 bytes long: below it,
# Alpha/Inner/Deeper can be made (4,091 bytes), Alpha/Inner/Deeper/a3.bin and
# "Copy (1 ) of TWIN/t2.txt" (4,098 and 4,097) are past the system's limit of
# a path and cannot be created.
deep_folder() {
  local path=$1
  while [ $(( ${#path} + 201 )) -lt 4072 ]; do path="$path/$(printf 'd%.0s' {1..200})"; done
  path="$path/$(printf 'e%.0s' $(seq $(( 4072 - ${#path} - 1 ))))"
  echo "$path"
}

# LABEL WORKERS [ARGS]: saves with that many worker processes into $out/LABEL-WORKERS.
save() {
  local label=$1 workers=$2 folder="$out/$1-$2"
  shift 2
  rm -rf "$folder"
  case $label in
    taken)
      # A file of the user's where the top folder Beta goes.
      mkdir -p "$folder"
      echo "kept" >"$folder/Beta"
      touch -d @1000000000 "$folder/Beta" ;;
    deep) folder=$(deep_folder "$folder") ;;
  esac
  mkdir -p "$folder"
  status=0
  PELMO_CLI_SAVE_WORKERS=$workers "$cli" quick "$image" --save "$folder" "$@" \
    >"$folder.stdout" 2>"$folder.stderr" || status=$?
  local saved="$out/$label-$workers"
  sed "s#$folder#TARGET#g" "$folder.stderr" >"$saved.report"
  cp "$folder.stdout" "$saved.output"
  echo "$status" >"$saved.status"
  tree_of "$folder" >"$saved.tree"
  ln -sfn "$folder" "$saved.files"
}

compare() {
  local label=$1
  shift
  save "$label" 1 "$@"
  grep -q '^wrote [1-9][0-9]* files\{0,1\} into TARGET' "$out/$label-1.report" ||
    fail "$label: the save in one process wrote nothing"
  for workers in 2 4; do
    save "$label" "$workers" "$@"
    local one="$out/$label-1" many="$out/$label-$workers"
    cmp -s "$one.report" "$many.report" || { fail "$label, $workers workers: the reports differ"; diff "$one.report" "$many.report" || true; }
    cmp -s "$one.output" "$many.output" || fail "$label, $workers workers: the output differs"
    cmp -s "$one.status" "$many.status" || fail "$label, $workers workers: exit code $(cat "$many.status"), not $(cat "$one.status")"
    cmp -s "$one.tree" "$many.tree" || { fail "$label, $workers workers: the saved trees differ"; diff "$one.tree" "$many.tree" || true; }
    while read -r path; do
      cmp -s "$one.files/$path" "$many.files/$path" || fail "$label, $workers workers: $path holds other bytes"
    done < <(cd "$one.files/" && find . -type f)
  done
  echo "$label: $(grep '^wrote' "$out/$label-1.report" | sed 's/ into TARGET//'), exit code $(cat "$out/$label-1.status")"
}

# Sectors of Beta/big.bin and of the deleted Delta/Sub/d2.bin that cannot be read.
first_sector() {
  local inode
  inode=$(ifind -n "$1" "$image")
  echo $(( $(istat "$image" "$inode" | awk '/Type: \$DATA/ {getline; print $1; exit}') * 8 ))
}
big=$(first_sector /Beta/big.bin)
bad="$((big + 3)),$((big + 40)),$((big + 41))"

compare whole
compare deleted --deleted-only
compare damaged --bad-sectors "$bad"
compare taken
compare deep
for path in Alpha/Inner/Deeper/a3.bin "Copy (1 ) of TWIN/t2.txt"; do
  grep -qF "question: Error creating file : TARGET/$path.  Continue Recovery ?  -> yes" "$out/deep-4.report" ||
    fail "$path, which could not be created, was not asked about"
done
grep -q '^ *TARGET/Copy (1 ) of Beta$' "$out/taken-4.report" || fail "the top folder in the way of a file was not renamed"
grep -q 'damage\|unreadable' "$out/damaged-4.report" || fail "the damaged save names no damage"
finish "a save in worker processes writes and reports what one process does"
