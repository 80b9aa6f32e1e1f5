#!/usr/bin/env bash
# Integration test of the headless driver over folders nested deeper than the
# save re-creates (520 levels, made here on a FAT32 and an NTFS image): the list
# and its "found" line hold every file and folder however deep, and every file
# listed is either saved whole or named in the save's report.
# Usage: cli-deep-folders.sh PELMO_CLI NTFS_POPULATE MAKE_IMAGE_SCRIPT
set -euo pipefail
cli=$1 populate=$2 make_image=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

path=""
{
  for level in $(seq 1 520); do
    path="$path/d"
    [ "$level" -eq 3 ] && printf 'mkdir\t%s\n' "$path" && printf 'file\t%s/shallow.txt\t300\t1\n' "$path"
  done
  printf 'mkdir\t%s\n' "$path"
  printf 'file\t%s/deep.txt\t100\t2\n' "$path"
} >"$work/deep.recipe"

status=0
for kind in fat32 ntfs; do
  NTFS_POPULATE=$populate bash "$make_image" "$kind" "$work/deep.recipe" "$work/images" "deep-$kind" >/dev/null
  image="$work/images/deep-$kind.img" manifest="$work/images/deep-$kind.manifest"
  "$cli" quick "$image" --list >"$work/list" 2>"$work/list.report"
  # One pass over both (a search of the list per item takes minutes on a loaded machine).
  unlisted=$(awk -F'\t' '
    NR == FNR { if (NF == 4 && $2 == "live" && $3 ~ /^[0-9]+$/) listed[$1 FS $4] = 1; next }
    !(($1 FS $4) in listed) { missing++ }
    END { print missing + 0 }' "$work/list" "$manifest")
  [ "$unlisted" -eq 0 ] || { echo "$kind: $unlisted files and folders of the image not listed"; status=1; }
  # The count is the list's (NTFS lists its system files too).
  files=$(grep -c '^F' "$work/list")
  folders=$(grep -c '^D' "$work/list")
  grep -q "^found $files files (0 deleted), $folders folders$" "$work/list.report" ||
    { echo "$kind: expected found $files files, $folders folders:"; cat "$work/list.report"; status=1; }

  set +e
  "$cli" quick "$image" --save "$work/saved-$kind" >/dev/null 2>"$work/save.report"
  set -e
  while IFS=$'\t' read -r type _state _size item host _times; do
    [ "$type" = F ] || continue
    cmp -s "$host" "$work/saved-$kind$item" && continue
    grep -qxF "    $work/saved-$kind$item" "$work/save.report" && continue
    echo "$kind: neither saved nor named: $(basename "$item"), $(($(tr -cd / <<<"$item" | wc -c) - 1)) folders deep"
    status=1
  done <"$manifest"
done
[ "$status" -eq 0 ] && echo "every file of 520 levels is listed, counted and saved or named"
exit "$status"
