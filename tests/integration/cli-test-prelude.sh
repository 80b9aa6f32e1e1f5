# Sourced by the command-line tests: $out, a temporary folder removed when the
# test ends; fail, which says what failed and counts it in $failed; finish,
# which ends the test with its summary when nothing failed; and random_file,
# which writes a file of pseudo-random bytes.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }
finish() {
  [ "$failed" -eq 0 ] && echo "$1"
  [ "$failed" -eq 0 ]
}

# FILE SIZE SEED [FILE SIZE SEED]...: SIZE pseudo-random bytes (xorshift32) in
# each FILE, the same for the same seed.
random_file() {
  perl -e 'while (my ($path, $size, $x) = splice(@ARGV, 0, 3)) { my $b = "";
             for (1 .. int(($size + 3) / 4)) {
               $x ^= ($x << 13) & 0xFFFFFFFF; $x ^= $x >> 17; $x ^= ($x << 5) & 0xFFFFFFFF; $b .= pack("V", $x) }
             open(my $f, ">:raw", $path) or die; print $f substr($b, 0, $size); close($f) }' "$@"
}
