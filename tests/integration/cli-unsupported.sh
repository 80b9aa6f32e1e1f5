#!/usr/bin/env bash
# Integration test of the headless driver over volumes it does not read, made by
# their own tools: a FAT12 floppy and an exFAT stick are refused as the program
# refuses them (nothing saved, exit 1), never read as FAT16; an Extensive Scan
# that finds no volume ends with exit 1 as well.
# Usage: cli-unsupported.sh PELMO_CLI SOURCE_DIR
set -euo pipefail
cli=$1 source=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bash "$source/tests/fixtures/make-unsupported-images.sh" "$out/images"

failed=0
expect() {  # STATUS TEXT COMMAND...: the exit status and a line of the report
  local want=$1 text=$2
  shift 2
  set +e
  "$@" >"$out/stdout" 2>"$out/report"
  local status=$?
  set -e
  if [ "$status" -ne "$want" ] || ! grep -qF "$text" "$out/report"; then
    echo "FAILED: $* gave exit $status, expected $want with \"$text\":"
    cat "$out/report"
    failed=$((failed + 1))
  fi
}

for kind in FAT12:fat12 exFAT:exfat; do
  name=${kind%%:*} image="$out/images/${kind#*:}.img"
  expect 1 "The file system of this drive ($name) is not supported." \
    "$cli" quick "$image" --save "$out/saved-$name"
  if [ -n "$(find "$out/saved-$name" -type f 2>/dev/null)" ]; then
    echo "FAILED: files were saved from the $name volume"
    failed=$((failed + 1))
  fi
done
expect 1 "extensive scan found no FAT32 volume" "$cli" extensive "$out/images/exfat.img" --fs fat32

[ "$failed" -eq 0 ] && echo "unsupported volumes: refused, nothing saved"
[ "$failed" -eq 0 ]
