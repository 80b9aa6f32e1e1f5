# Sourced by the command-line tests: $out, a temporary folder removed when the
# test ends, which also holds the records of the test's saves (SaveJournal.h);
# fail, which says what failed and counts it in $failed; finish, which ends the
# test with its summary when nothing failed; and random_file, which writes a
# file of pseudo-random bytes.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The records of the saves' temporary names: the test's own, whoever runs it.
export PELMO_SAVE_RECORDS="$out/save-records"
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

# IMAGE MOUNTPOINT CLEANUP: a save folder on a FAT32 volume of 200 MB mounted
# through fusefat; at exit the mount is released and CLEANUP removed.
mount_fat_save_folder() {
  truncate -s 200M "$1"
  mkfs.fat -F 32 -n TARGET "$1" >/dev/null
  mkdir "$2"
  trap "fusermount -u '$2' 2>/dev/null || true; rm -rf '$3'" EXIT
  fusefat -o rw+ "$1" "$2" >/dev/null 2>&1
}

# MOUNTPOINT: unmounts a FUSE mount. A mount is busy for a moment after a file
# written through it is closed (the server answers the close after the writer
# has gone on), more so on a loaded machine: the unmount is tried again,
# boundedly, rather than failing the test for it.
release_fuse_mount() {
  local mnt=$1 _
  for _ in $(seq 100); do
    fusermount -u "$mnt" 2>/dev/null && break
    sleep 0.1
  done
  if mountpoint -q "$mnt"; then
    echo "FAILED: $mnt stays mounted"
    return 1
  fi
}

# MOUNTPOINT: unmounts a FUSE mount and waits for its server to end, so that the
# image it held is whole before anything reads it. fusefat writes its FAT back
# as the mount ends: on a busy machine that takes a while, so the wait is long
# and ends as soon as the server does.
unmount_fuse() {
  local mnt=$1 waited
  release_fuse_mount "$mnt" || return 1
  for waited in $(seq 1200); do
    pgrep -f -- " $mnt\$" >/dev/null || return 0
    sleep 0.1
  done
  echo "FAILED: the FUSE server of $mnt did not end within $((waited / 10)) s"
  return 1
}
