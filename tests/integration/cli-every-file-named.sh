#!/usr/bin/env bash
# Integration test of the headless driver's report when many files are damaged:
# over an image cut in half, the first line counts the files that are in the
# target folder, every damaged file is named however many there are, and every
# live file of the image is either saved whole or named in the report.
# Usage: cli-every-file-named.sh PELMO_CLI FIXTURE_DIR IMAGE_NAME
set -euo pipefail
cli=$1 dir=$2 name=$3
manifest="$dir/$name.manifest"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cp "$dir/$name.img" "$out/cut.img"
sectors=$(($(stat -c %s "$out/cut.img") / 512))
truncate -s $((sectors / 2 * 512)) "$out/cut.img"

set +e
"$cli" quick "$out/cut.img" --save "$out/saved" >/dev/null 2>"$out/report"
status=$?
set -e
grep -v '^    ' "$out/report"
[ "$status" -eq 1 ] || { echo "exit code $status, expected 1"; exit 1; }

on_disk=$(find "$out/saved" -type f | wc -l)
grep -q "^wrote $on_disk files into " "$out/report" || { echo "the first line does not count the $on_disk files written"; exit 1; }
# One heading for each kind of damage: their counts together.
damaged=$(sed -n 's/^\([0-9]*\) files\{0,1\} saved with damage.*/\1/p' "$out/report" | awk '{n += $1} END {print n + 0}')
[ "${damaged:-0}" -gt 20 ] || { echo "the cut image damaged only ${damaged:-0} files; the case needs more than 20"; exit 1; }
named=$(awk '/^[0-9]+ files? saved with damage/ {on = 1; next} !/^    / {on = 0} on' "$out/report" | wc -l)
[ "$named" -eq "$damaged" ] || { echo "$damaged damaged files counted, $named named"; exit 1; }
! grep -q "^    and [0-9]* more" "$out/report" || { echo "the report leaves files unnamed"; exit 1; }

while IFS=$'\t' read -r type state size path host _times; do
  [ "$type" = F ] && [ "$state" = live ] || continue
  cmp -s "$host" "$out/saved$path" && continue
  grep -qxF "    $out/saved$path" "$out/report" && continue
  grep -qF "    $out/saved$path (" "$out/report" && continue
  echo "neither whole nor named: $path"
  exit 1
done <"$manifest"
echo "$name: every file written is counted and every damaged one named"
