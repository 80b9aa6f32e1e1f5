#!/usr/bin/env bash
# Engine benchmark: runs pelmo-cli beside The Sleuth Kit, ntfsundelete, PhotoRec,
# foremost and TestDisk on the same generated images, scores everyone with one
# scorer, prints a table per mode and writes build/bench/results.json.
#
#   bash tools/bench/run-benchmarks.sh [--keep-output] [quick] [extensive] [trace] [partitions] [program] [preview]
#
# `program` (asked for by name, best under `taskset -c 2-7`) times the Windows
# build of the program under Wine, on a prefix and Xvfb display of its own: start
# to the painted main window, a folder's list, a save beside pelmo-cli's, Find
# File(s) over 100,000 and over a million files, the preview of large texts. It
# reads the corpus the other modes made and never makes it, except the
# million-file volume only it uses. `preview` runs the preview rows alone.
#
# The corpus (build/bench/corpus: 9 GiB of sparse images, 3 GiB on disk) is built
# once and reused while its recipe is unchanged. Not part of CI. PELMO_BENCH_JOBS
# caps the build's parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/../.."

export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
PACKAGES=(
  g++ gcc cmake ninja-build python3 python3-pil time xvfb
  dosfstools mtools ntfs-3g ntfs-3g-dev sleuthkit testdisk foremost util-linux
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "run-benchmarks: installing ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

BENCH=build/bench
# What the driver is built from, for the head of the tables (the tree may change while the run goes on).
PELMO_BENCH_BUILT_FROM="commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
[ -z "$(git status --porcelain --untracked-files=no 2>/dev/null)" ] ||
  PELMO_BENCH_BUILT_FROM="$PELMO_BENCH_BUILT_FROM with uncommitted changes"
export PELMO_BENCH_BUILT_FROM
# Only the driver is built. The layers add their test folders whether or not
# the tests are wanted, so the configuration keeps them (and GoogleTest) on.
build_log=$BENCH/build.log
mkdir -p "$BENCH"
if ! { cmake --preset bench -DPELMO_BUILD_TESTS=ON && cmake --build --preset bench --target pelmo-cli -j "${PELMO_BENCH_JOBS:-$(nproc)}"; } \
    >"$build_log" 2>&1; then
  tail -n 30 "$build_log" >&2
  echo "run-benchmarks: the build failed (whole log in $build_log)" >&2
  exit 1
fi
if [[ " $* " == *" program "* || " $* " == *" preview "* ]]; then
  if ! { cmake --preset windows && cmake --build --preset windows --target PelmoRecovery program_bench pelmo-cli pelmo_dxf_standin -j2; } \
      >>"$build_log" 2>&1; then
    tail -n 30 "$build_log" >&2
    echo "run-benchmarks: the Windows build failed (whole log in $build_log)" >&2
    exit 1
  fi
fi
# The libntfs-3g helper that fills the NTFS images (the same one the test fixtures use).
gcc -O2 -o "$BENCH/ntfs-populate" tests/fixtures/ntfs_populate.c -lntfs-3g

export PYTHONDONTWRITEBYTECODE=1
# Debian's Python, whose packages (Pillow) the scorer's file checks read with.
exec /usr/bin/python3 tools/bench/benchmarks/benchmark.py "$BENCH" "$BENCH/tools/pelmo-cli/pelmo-cli" \
  "$BENCH/ntfs-populate" "$@"
