#!/usr/bin/env bash
# Integration test of the headless driver's save folder, told before the scan: a
# folder on a read-only file system (new or already there) and one in a place
# where no folder can be made are refused with exit 2 and a sentence saying why,
# and nothing is left behind, nor is a folder made or removed at the save
# folder's own path; where the system does not tell which process
# serves a FUSE file system, a FUSE server that has the image open for writing
# makes its file systems refused, one that only reads it does not, and one known
# to serve the target is refused whatever it does with the image (fake /proc and
# mount tables stand for the kernel's).
# Usage: cli-save-folder.sh PELMO_CLI
set -euo pipefail
cli=$1
source "$(dirname "$0")/cli-test-prelude.sh"

truncate -s 16M "$out/card.img"
mkfs.fat -F 16 -n CARD "$out/card.img" >/dev/null
head -c 3000 /dev/urandom >"$out/photo.jpg"
mcopy -i "$out/card.img" "$out/photo.jpg" ::/

# STATUS TEXT TARGET [ENV...]: the exit status, and a text its report must hold.
expect() {
  local want=$1 text=$2 target=$3 status=0
  shift 3
  env "$@" "$cli" quick "$out/card.img" --save "$target" >/dev/null 2>"$out/report" || status=$?
  if [ "$status" -ne "$want" ] || ! grep -qF -- "$text" "$out/report"; then
    fail "--save $target ${*}: exit $status, expected $want with \"$text\": $(cat "$out/report")"
  fi
  if [ "$want" -eq 2 ] && grep -q "^found\|filesystem error" "$out/report"; then
    fail "--save $target: refused only after the scan"
  fi
}

# A read-only file system, mounted in a mount namespace of this test's own.
mkdir "$out/ro"
unshare --mount bash -c "mount -t tmpfs -o ro tmpfs '$out/ro' && $(declare -f expect fail) && cli='$cli' out='$out' failed=0 &&
  expect 2 'cannot save into $out/ro/new/deeper: the folder $out/ro/new cannot be made (Read-only file system)' '$out/ro/new/deeper' &&
  expect 2 'cannot save into $out/ro: no file can be written into it (Read-only file system)' '$out/ro' &&
  exit \$failed" || failed=$((failed + 1))

# A place where folders cannot be made.
expect 2 "cannot save into /proc/self/recovered: the folder /proc/self/recovered cannot be made (" /proc/self/recovered
# Nothing of the test is left behind, and a folder that takes files still does.
expect 0 "wrote 1 file into $out/saved/a/b" "$out/saved/a/b"
[ "$(find "$out/saved" -name '.pelmo-cli-write-test*' | wc -l)" -eq 0 ] || fail "the write test left its file"
# The check makes and removes nothing at the save folder's own path: another
# save into the same new folder may have made it meanwhile and be writing into it.
# (LeakSanitizer, in a build with it, cannot work under a tracer.)
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -o "$out/trace" \
  -e trace=mkdir,mkdirat,rmdir,unlink,unlinkat "$cli" quick "$out/card.img" --save "$out/shared/folder" >/dev/null 2>&1 || fail "the traced save did not end with 0"
! grep -E "(rmdir|unlinkat?)\((AT_FDCWD, )?\"$out/shared(/folder)?\"" "$out/trace" ||
  fail "the save folder check removed a folder at the save folder's path"
saved=$(find "$out/shared/folder" -type f)
[ "$(wc -l <<<"$saved")" -eq 1 ] && cmp -s "$out/photo.jpg" "$saved" || fail "the traced save did not write the file whole"
[ -z "$(find "$out" -maxdepth 1 -name '.pelmo-cli*')" ] || fail "the check left a folder of its own"

# The FUSE server of a file system cannot always be told. A fake /proc with one
# FUSE server process (fd 3 the image, fd 4 /dev/fuse) and a mount table that
# gives the target's device to a FUSE file system.
mkdir -p "$out/fused" "$out/proc/4242/fd" "$out/proc/4242/fdinfo"
echo someserver >"$out/proc/4242/comm"
ln -s "$out/card.img" "$out/proc/4242/fd/3"
ln -s /dev/fuse "$out/proc/4242/fd/4"
device=$(stat -c '%Hd:%Ld' "$out/fused")
printf '1 0 8:1 / / rw - ext4 /dev/sda1 rw\n60 1 %s / %s rw - fuse.someserver someserver rw\n' \
  "$device" "$out/fused" >"$out/mountinfo"
connection=$(( ($(stat -c '%Hd' "$out/fused") << 20) | $(stat -c '%Ld' "$out/fused") ))
# IMAGE FLAGS, CONNECTION SHOWN, STATUS, TEXT
while IFS='|' read -r flags shown want text; do
  printf 'pos:\t0\nflags:\t%s\nmnt_id:\t28\n' "$flags" >"$out/proc/4242/fdinfo/3"
  printf 'pos:\t0\nflags:\t0100002\nmnt_id:\t24\n%s' "$shown" >"$out/proc/4242/fdinfo/4"
  rm -rf "$out/fused/here"
  expect "$want" "$text" "$out/fused/here" PELMO_CLI_PROC="$out/proc" PELMO_CLI_MOUNTINFO="$out/mountinfo"
done <<EOF
0100002||2|a FUSE file system, and the FUSE server someserver (process 4242) has the image being read open for writing
0100000||0|wrote 1 file into $out/fused/here
0100000|$(printf 'fuse_connection:\t%s\n' "$connection")|2|served by someserver (process 4242), which has the image being read open
EOF

finish "save folders that cannot take the files are refused before the scan, each with why"
