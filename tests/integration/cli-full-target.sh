#!/usr/bin/env bash
# Integration test of the headless driver saving onto a target that takes no
# file past a size (ulimit -f caps the size of a file the save may write, as a
# file system's largest file does): the kernel's signal for a write past it
# does not end the save; every file whose write failed is cut short once, kept
# as ".partial" and named with why; none is also counted as failed, the counts
# of the report add up to the files found, and the save goes on to its end.
# Exit code 1.
# Usage: cli-full-target.sh PELMO_CLI FIXTURE_DIR IMAGE_NAME
set -euo pipefail
cli=$1 dir=$2 name=$3
image="$dir/$name.img"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

set +e
# 100 KiB a file at most; the signal the kernel sends for a write past it (XFSZ)
# would end a process that does not ignore it, with exit code 153.
(ulimit -f 100; exec "$cli" quick "$image" --save "$out/saved") >/dev/null 2>"$out/report"
status=$?
set -e
cat "$out/report"
[ "$status" -eq 1 ] || { echo "exit code $status, expected 1"; exit 1; }
found=$(sed -n 's/^found \([0-9]*\) files.*/\1/p' "$out/report")
line=$(grep '^wrote ' "$out/report")
counts=$(sed -n 's/^wrote [0-9]* files into .* (\(.*\))$/\1/p' <<<"$line" | grep -o '[0-9]* [a-z]' | awk '{s += $1} END {print s}')
[ "$counts" = "$found" ] || { echo "the outcomes count $counts files of $found found"; exit 1; }
cut=$(sed -n 's/.* \([0-9]*\) cut short;.*/\1/p' <<<"$line")
failed=$(sed -n 's/.* \([0-9]*\) failed,.*/\1/p' <<<"$line")
[ "$cut" -gt 0 ] && [ "$failed" -eq 0 ] || { echo "$cut cut short and $failed failed: a full target cuts files short"; exit 1; }
partials=$(find "$out/saved" -name '*.partial' | wc -l)
[ "$partials" -eq "$cut" ] || { echo "$partials files kept as .partial, $cut counted cut short"; exit 1; }
[ "$(grep -c ' (larger than the save folder takes, by its file system or by a limit set on this program)$' "$out/report")" -eq "$cut" ] ||
  { echo "not every file cut short is named with why"; exit 1; }
! grep -q '^question:\|could not go on' "$out/report" || { echo "a file too large asked or ended the save"; exit 1; }
! grep -q "could not be saved" "$out/report" || { echo "a file cut short is also named as not saved"; exit 1; }
echo "$name: $cut files cut short by the full target, each counted once"
