#!/usr/bin/env bash
# Integration test of the next step the headless driver suggests when a Quick
# Scan finds nothing (a card formatted since its photos were taken): the command
# it shows does what the user asked of the Quick Scan (a save into the same
# folder, a list), and run as shown it gives the photos back byte for byte; a
# Quick Scan that asked for neither is shown a command that lists and told how to
# save. An Extensive Scan for NTFS says that the card holds FAT32, and how to read it.
# Usage: cli-next-step.sh PELMO_CLI
set -euo pipefail
cli=$1
source "$(dirname "$0")/cli-test-prelude.sh"
cd "$out"

# A card with two photos in a folder, formatted again the quick way.
truncate -s 128M card.img
mkfs.fat -F 32 -s 2 -i 0BADF00D -n CARD card.img >/dev/null
head -c 70000 /dev/urandom >a.jpg
head -c 90000 /dev/urandom >b.jpg
mmd -i card.img ::/DCIM
mcopy -i card.img a.jpg b.jpg ::/DCIM/
mkfs.fat -F 32 -s 2 -i 0BADF00D -n CARD card.img >/dev/null

mkdir bin
ln -s "$cli" bin/pelmo-cli
# ARGS...: runs quick with them, then the command it suggests, as a user copies it.
suggested() {
  local status=0
  "$cli" quick card.img "$@" >/dev/null 2>report || status=$?
  [ "$status" -eq 1 ] || fail "quick $*: exit $status, expected 1 (nothing found)"
  command=$(sed -n 's/^  \(pelmo-cli .*\)$/\1/p' report)
  [ "$(wc -l <<<"$command")" -eq 1 ] && [ -n "$command" ] || { fail "quick $*: not one command suggested: $(cat report)"; return; }
  PATH="$out/bin:$PATH" bash -c "$command" >listed 2>ran || true
}

suggested --save saved
[ "$command" = "pelmo-cli extensive card.img --fs fat32 --save saved" ] || fail "after --save: \"$command\""
# The folder's name was in the root the format emptied: the scan names it itself.
for photo in a b; do
  saved=$(find saved -iname "$photo.jpg" 2>/dev/null || true)
  [ -n "$saved" ] && cmp -s $photo.jpg "$saved" || fail "\"$command\" did not save $photo.jpg whole"
done

suggested
[ "$command" = "pelmo-cli extensive card.img --fs fat32 --list" ] || fail "without options: \"$command\""
grep -q "^(--save DIR saves what it finds into the folder DIR)$" report || fail "it does not say how to save: $(cat report)"
[ "$(grep -ci '^F	live	[0-9]*	/.*/[ab].jpg$' listed)" -eq 2 ] || fail "\"$command\" does not list the photos: $(cat listed ran)"

# An Extensive Scan for the file system the card does not hold says which one it
# holds, and the commands it shows, run as shown, save the photos.
status=0
"$cli" extensive card.img --fs ntfs --save wrong >/dev/null 2>report || status=$?
[ "$status" -eq 1 ] || fail "extensive --fs ntfs: exit $status, expected 1 (nothing found)"
grep -qF "extensive scan found no NTFS volume; the image begins with a FAT32 volume" report ||
  fail "extensive --fs ntfs does not say what the card holds: $(cat report)"
commands=$(sed -n 's/^  \(pelmo-cli .*\)$/\1/p' report)
[ "$commands" = "$(printf 'pelmo-cli quick card.img --save wrong\npelmo-cli extensive card.img --fs fat32 --save wrong')" ] ||
  fail "extensive --fs ntfs suggests: $commands"
PATH="$out/bin:$PATH" bash -c "$(tail -1 <<<"$commands")" >/dev/null 2>ran || true
for photo in a b; do
  saved=$(find wrong -iname "$photo.jpg" 2>/dev/null || true)
  [ -n "$saved" ] && cmp -s $photo.jpg "$saved" || fail "\"$(tail -1 <<<"$commands")\" did not save $photo.jpg whole"
done

finish "the next step suggested does what was asked, run as shown"
