#!/usr/bin/env bash
# Integration test of the headless driver over images of 2 TiB and more (sparse,
# made by truncate): the engine keeps sector numbers in 32 bits, so quick and
# extensive refuse such an image, saying that the drive is too large (the user
# chose no range), with exit code 1; an image one sector smaller is not refused
# for its size (a few of its sectors are searched).
# Usage: cli-large-image.sh PELMO_CLI
set -euo pipefail
cli=$1
source "$(dirname "$0")/cli-test-prelude.sh"
drive_text="This drive is 2 TiB or larger and cannot be scanned: the program keeps sector numbers in 32 bits, which reach no further than its first 2 TiB (sector 4294967295)."

for size in 2T 3T; do
  truncate -s "$size" "$out/disk.img"
  for command in "quick" "extensive --fs ntfs" "extensive --fs fat32 --start 0 --count 1000"; do
    status=0
    # shellcheck disable=SC2086
    "$cli" ${command%% *} "$out/disk.img" $([ "$command" = quick ] || echo "${command#* }") >/dev/null 2>"$out/report" ||
      status=$?
    [ "$status" -eq 1 ] || fail "$size, $command: exit $status, expected 1"
    grep -qxF "$drive_text" "$out/report" || fail "$size, $command: $(head -1 "$out/report")"
    ! grep -q "chosen range" "$out/report" || fail "$size, $command: speaks of a range no one chose"
  done
  rm "$out/disk.img"
done
truncate -s $((2 * 1024 * 1024 * 1024 * 1024 - 512)) "$out/disk.img"
"$cli" extensive "$out/disk.img" --fs fat32 --count 64 >/dev/null 2>"$out/report" || true
! grep -q "2 TiB" "$out/report" || fail "an image one sector short of 2 TiB is refused for its size"
finish "images of 2 TiB and more are refused as too large, in those words"
