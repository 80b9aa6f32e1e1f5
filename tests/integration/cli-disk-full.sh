#!/usr/bin/env bash
# Integration test of the headless driver saving onto a disk that fills up (a
# small tmpfs in a mount namespace of the test's own), full part-way through the
# save and full before it: the save ends at the file that did not fit and says
# once that the disk is full, asks nothing, keeps what it saved whole (byte for
# byte), leaves no empty file, and counts the files after it as not reached.
# Exit code 1.
# Usage: cli-disk-full.sh PELMO_CLI
set -euo pipefail
cli=$1
source "$(dirname "$0")/cli-test-prelude.sh"

truncate -s 16M "$out/card.img"
mkfs.fat -F 16 -n CARD "$out/card.img" >/dev/null
mkdir "$out/originals"
for n in $(seq 10 29); do
  head -c 40000 /dev/urandom >"$out/originals/photo$n.jpg"
done
MTOOLS_SKIP_CHECK=1 mcopy -i "$out/card.img" "$out/originals/"* ::/

# NAME TMPFS-SIZE FILLER-KB: a tmpfs of that size, that much of it taken before the save.
check() {
  local name=$1 size=$2 filler=$3 status=0
  local target="$out/$name"
  mkdir "$target"
  unshare --mount bash -c "mount -t tmpfs -o size=$size tmpfs '$target' &&
    { [ $filler -eq 0 ] || dd if=/dev/zero of='$target/filler' bs=1k count=$filler 2>/dev/null || true; } &&
    { '$cli' quick '$out/card.img' --save '$target/saved' >/dev/null 2>'$out/$name.report'; echo \$? >'$out/$name.status'; } &&
    find '$target/saved' -type f -empty >'$out/$name.empty' &&
    for f in '$target/saved'/*; do [ -e \"\$f\" ] && cmp -s \"\$f\" '$out/originals'/\"\${f##*/}\" && echo \"\${f##*/}\"; done >'$out/$name.same' || true" ||
    { fail "$name: the tmpfs could not be mounted"; return; }
  status=$(cat "$out/$name.status")
  local report="$out/$name.report"
  [ "$status" -eq 1 ] || fail "$name: exit $status, expected 1: $(cat "$report")"
  [ "$(grep -c 'The save could not go on: the disk that holds the save folder is full\.$' "$report")" -eq 1 ] ||
    fail "$name: the disk is not said to be full, once: $(cat "$report")"
  [ "$(grep -c 'full' "$report")" -eq 1 ] || fail "$name: the full disk is told more than once: $(cat "$report")"
  ! grep -q '^question:' "$report" || fail "$name: a question was asked: $(grep '^question:' "$report" | head -3)"
  [ ! -s "$out/$name.empty" ] || fail "$name: empty files left: $(cat "$out/$name.empty")"
  local whole missed
  whole=$(sed -n 's/^wrote [0-9]* files\{0,1\} into .* (\([0-9]*\) whole,.*/\1/p' "$report")
  [ "$(wc -l <"$out/$name.same")" -eq "${whole:-x}" ] ||
    fail "$name: $whole counted whole, $(wc -l <"$out/$name.same") byte for byte"
  missed=$(sed -n 's/^\([0-9]*\) of the 20 ticked files were not reached\.$/\1/p' "$report")
  [ "${missed:-0}" -gt 0 ] || fail "$name: the files after the full disk are not counted as not reached: $(cat "$report")"
}

check part-way 300k 0
check before 300k 1024

finish "a full disk ends the save once, saying why, with no empty file left"
