#!/usr/bin/env bash
# Integration test of what the headless driver tells a user: --help and -h print
# the usage on standard output with exit 0, with File Trace's types, the default
# file size and the unit of a sector range; a type File Trace does not know is
# refused with the known ones named, never dropped; a save folder that is a file
# is refused before the scan; counts of one say "1 file"; and the save report
# speaks of the command line's options, not of the window's settings.
# Usage: cli-help.sh PELMO_CLI (exit 77: no File Trace)
set -euo pipefail
cli=$1
[[ "$("$cli" 2>&1 || true)" == *"pelmo-cli trace"* ]] || { echo "pelmo-cli was built without File Trace"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=$((failed + 1)); }

# A FAT16 volume with one live file, one deleted file and a JPEG start of its own.
truncate -s 16M "$out/card.img"
mkfs.fat -F 16 -n CARD "$out/card.img" >/dev/null
{ printf '\xff\xd8\xff\xe0\x00\x10JFIF\x00'; head -c 30000 /dev/urandom; } >"$out/photo.jpg"
printf 'gone\n' >"$out/gone.txt"
mcopy -i "$out/card.img" "$out/photo.jpg" "$out/gone.txt" ::/
mdel -i "$out/card.img" ::/gone.txt

# COMMAND...: runs it, keeping its exit status, standard output and report.
run() {
  status=0
  "$@" >"$out/stdout" 2>"$out/report" || status=$?
}

for asked in --help -h; do
  run "$cli" "$asked"
  [ "$status" -eq 0 ] || fail "$asked: exit $status, expected 0"
  [ ! -s "$out/report" ] || fail "$asked: the usage went to standard error"
  for text in "exit codes:" "--size-mb M" "(default 1)" "cut at M MB" "sectors of 512 bytes" "in any case" \
    " jpg, " " zip"; do
    grep -qF -- "$text" "$out/stdout" || fail "$asked: the usage lacks \"$text\""
  done
done

for types in jpg,foo jpg,txt Foo; do
  run "$cli" trace "$out/card.img" --types "$types"
  unknown=${types#jpg,}
  [ "$status" -eq 2 ] || fail "--types $types: exit $status, expected 2"
  grep -qF "knows no file type \"$unknown\"" "$out/report" && grep -qF " jpg, " "$out/report" ||
    fail "--types $types: the unknown type and the known ones are not named: $(cat "$out/report")"
  ! grep -q "^found" "$out/report" || fail "--types $types: the scan ran"
done
run "$cli" trace "$out/card.img" --types JPG,.Pdf --list
[ "$status" -ne 2 ] || fail "--types JPG,.Pdf: refused, though names are taken in any case: $(cat "$out/report")"
grep -q "^found 1 file (0 deleted), 0 folders$" "$out/report" || fail "one JPEG found: $(cat "$out/report")"

: >"$out/a-file"
for target in a-file a-file/below; do
  run "$cli" quick "$out/card.img" --save "$out/$target"
  [ "$status" -eq 2 ] || fail "--save $target: exit $status, expected 2"
  grep -qF "cannot save into $out/$target: " "$out/report" && grep -q "is a file, not a folder$" "$out/report" ||
    fail "--save $target: no plain refusal: $(cat "$out/report")"
  ! grep -q "^found\|filesystem error" "$out/report" || fail "--save $target: refused only after the scan"
done

run "$cli" quick "$out/card.img" --save "$out/deleted" --deleted-only
grep -q "^wrote 1 file into " "$out/report" || fail "not \"wrote 1 file\": $(cat "$out/report")"
grep -qx "1 file skipped (not deleted; --deleted-only saves deleted files only)." "$out/report" ||
  fail "the skipped live file is not told in the command line's words: $(cat "$out/report")"
# Saved again into the same folder: every file whole, the deleted one under a new name.
run "$cli" quick "$out/card.img" --save "$out/deleted"
[ "$status" -eq 0 ] || fail "a second save: exit $status"
grep -q "^1 written under a new name" "$out/report" || fail "the renamed files are not named: $(cat "$out/report")"
! grep -q "^ [^ ]\|successfully\|settings\|^message" "$out/report" || fail "the window's words: $(cat "$out/report")"

[ "$failed" -eq 0 ] && echo "help, type names, the save folder and the report speak the command line's language"
[ "$failed" -eq 0 ]
