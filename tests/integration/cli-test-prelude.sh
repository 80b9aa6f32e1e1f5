# Sourced by the command-line tests: $out, a temporary folder removed when the
# test ends; fail, which says what failed and counts it in $failed; and finish,
# which ends the test with its summary when nothing failed.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }
finish() {
  [ "$failed" -eq 0 ] && echo "$1"
  [ "$failed" -eq 0 ]
}
