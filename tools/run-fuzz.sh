#!/usr/bin/env bash
# Runs the libFuzzer targets for a bounded time under ASan and UBSan; any crash
# fails. The targets come from FUZZ_BUILD_DIR when it names a build that has
# them already (the test script's native build, made with clang and PELMO_FUZZ),
# else this script builds them with the `fuzz` preset into build/fuzz.
# FUZZ_SECONDS sets the time of each target; by default each gets 15 s, or less
# (not under 5 s) where the machine's cores could not run them all within
# FUZZ_BUDGET_SECONDS (120). An input that keeps a target busy longer than
# FUZZ_INPUT_SECONDS (default 5) is a finding too: libFuzzer stops there and
# keeps the input, so work that grows with what a header claims rather than
# with the bytes there fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${FUZZ_BUILD_DIR:-}" ]; then
  build_dir=$FUZZ_BUILD_DIR
else
  build_dir=build/fuzz
  # Extra arguments go to the configuration.
  cmake --preset fuzz "$@" >/dev/null
  cmake --build --preset fuzz -j "$(nproc)" --target all_fuzzers
fi
targets=$(find "$build_dir" -type f -perm -u+x -name '*_fuzzer' | sort)
if [ -z "$targets" ]; then
  echo "run-fuzz: no fuzz targets in $build_dir"
  exit 1
fi
cores=$(nproc)
count=$(printf '%s\n' $targets | wc -l)
if [ -n "${FUZZ_SECONDS:-}" ]; then
  seconds=$FUZZ_SECONDS
else
  budget=${FUZZ_BUDGET_SECONDS:-120}
  seconds=$(( budget * cores / count ))
  [ "$seconds" -gt 15 ] && seconds=15
  [ "$seconds" -lt 5 ] && seconds=5
fi
# The targets run side by side, one per core; each writes its verdict beside its corpus.
run_one() {
  target=$1
  corpus="$build_dir/corpus/$(basename "$target")"
  mkdir -p "$corpus"
  rm -f "$corpus.verdict"
  # The kept seeds (tests/fuzz/corpus) are read beside the corpus the runs grow.
  seeds="tests/fuzz/corpus/$(basename "$target")"
  [ -d "$seeds" ] || seeds=
  if "$target" -max_total_time="$seconds" -timeout="$input_seconds" -rss_limit_mb=2048 -artifact_prefix="$corpus/" \
      "$corpus" $seeds >"$corpus.log" 2>&1; then
    echo passed >"$corpus.verdict"
  else
    echo failed >"$corpus.verdict"
  fi
}
export -f run_one
export seconds build_dir
export input_seconds=${FUZZ_INPUT_SECONDS:-5}
printf '%s\n' $targets | xargs -P "$cores" -I{} bash -c 'run_one "$1"' _ {}

passed=0 failed=0
for target in $targets; do
  corpus="$build_dir/corpus/$(basename "$target")"
  if [ "$(cat "$corpus.verdict" 2>/dev/null)" = passed ]; then
    echo "run-fuzz: $(basename "$target") clean for ${seconds}s"
    passed=$((passed + 1))
  else
    echo "run-fuzz: $(basename "$target") FAILED"; tail -40 "$corpus.log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
