#!/usr/bin/env bash
# Integration test of the headless driver over images of 2 TiB and more (sparse,
# made by truncate): the engine keeps sector numbers in 32 bits, so quick and
# extensive refuse such an image, saying that the drive is too large (the user
# chose no range), with exit code 1 and nothing more; an image one sector smaller
# is not refused for its size (a few of its sectors are searched). The partition
# search lists a volume of 3 TiB with its whole count, saying it cannot be scanned.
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
    # The refusal is the answer: nothing was searched, so nothing was not found.
    ! grep -q "found no" "$out/report" || fail "$size, $command: $(grep "found no" "$out/report")"
  done
  rm "$out/disk.img"
done

# NTFS over a whole 3 TiB disk (6,442,450,943 sectors, no partition table): the
# partition search lists its count as the boot sector gives it, never cut to 32
# bits, and says that it cannot be scanned; the image's holes are not read.
truncate -s 3T "$out/disk.img"
mkntfs -F -Q -q -c 65536 "$out/disk.img" >/dev/null 2>&1
status=0
"$cli" partitions "$out/disk.img" >"$out/table" 2>"$out/report" || status=$?
[ "$status" -eq 0 ] || fail "partitions, 3 TiB: exit $status: $(cat "$out/report")"
[ "$(cat "$out/table")" = "$(printf 'NTFS\t0\t6442450943')" ] || fail "partitions, 3 TiB: $(cat "$out/table")"
grep -qxF "volume 1 reaches beyond sector 4294967295 (it ends at sector 6442450942) and cannot be scanned: the program \
keeps sector numbers in 32 bits, which reach no further than the disk's first 2 TiB" "$out/report" ||
  fail "partitions, 3 TiB: not said that the volume cannot be scanned: $(cat "$out/report")"
rm "$out/disk.img"
truncate -s $((2 * 1024 * 1024 * 1024 * 1024 - 512)) "$out/disk.img"
"$cli" extensive "$out/disk.img" --fs fat32 --count 64 >/dev/null 2>"$out/report" || true
! grep -q "2 TiB" "$out/report" || fail "an image one sector short of 2 TiB is refused for its size"
finish "images of 2 TiB and more are refused as too large, in those words"
