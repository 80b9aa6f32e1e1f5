#!/usr/bin/env bash
# Integration test of the headless driver's exit codes: the table of `--help`
# is the README's, word for word; a scan that finds nothing asked for ends with
# 1 and says what to try next, told from the volume's own FAT: an empty volume
# and one whose root folder was wiped with its files still allocated; a list
# that could not read every sector is not everything asked for; a missing
# signature database is a mistake of the command line, and so is an image that
# is a FIFO or a character device, named as what it is. Counts of one are
# worded as one, and a volume read from its backup boot sector, or found by its
# folders without one, says so.
# Usage: cli-exit-codes.sh PELMO_CLI README
set -euo pipefail
cli=$1 readme=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0

# ---- The one table: --help's exit codes and the README's, as "CODE<TAB>TEXT".
{ "$cli" --help || true; } | awk '/^exit codes:/ {on = 1; next} on && /^$/ {exit}
  on && /^  [0-9]+  / {if (line) print line; code = $1; sub(/^ +[0-9]+ +/, ""); line = code "\t" $0; next}
  on {sub(/^ +/, ""); line = line " " $0} END {if (line) print line}' >"$out/usage.table"
awk -F'|' '/^\| [0-9]+ \|/ {gsub(/^ +| +$/, "", $2); gsub(/^ +| +$/, "", $3); print $2 "\t" $3}' "$readme" |
  sed 's/`//g' >"$out/readme.table"
if [ ! -s "$out/usage.table" ] || ! diff "$out/usage.table" "$out/readme.table"; then
  echo "FAILED: the exit codes of --help and of the README's table differ"
  failed=$((failed + 1))
fi

# ---- The images: a FAT16 volume with a folder and three files, one deleted; an
# empty one; the first with its root folder wiped, so that its FAT still marks
# its files' clusters; one with a live file and no deleted one.
truncate -s 16M "$out/files.img" "$out/empty.img"
mkfs.fat -F 16 -n FILES "$out/files.img" >/dev/null
mkfs.fat -F 16 -n EMPTY "$out/empty.img" >/dev/null
head -c 70000 /dev/urandom >"$out/kept.bin"
printf 'gone\n' >"$out/gone.txt"
mcopy -i "$out/files.img" "$out/kept.bin" "$out/gone.txt" ::/
mmd -i "$out/files.img" ::/docs
mcopy -i "$out/files.img" "$out/gone.txt" ::/docs/note.txt
mdel -i "$out/files.img" ::/gone.txt
docs=$(fls "$out/files.img" | awk '$NF == "docs" {sub(":", "", $2); print $2}')
docs_sector=$(istat "$out/files.img" "$docs" | awk '/^Sectors:/ {getline; print $1; exit}')
cp "$out/files.img" "$out/wiped.img"
root=$(fsstat "$out/files.img" | sed -n 's/^\*\* Root Directory: \([0-9]*\) - \([0-9]*\)$/\1 \2/p')
read -r root_first root_last <<<"$root"
dd if=/dev/zero of="$out/wiped.img" bs=512 seek="$root_first" count=$((root_last - root_first + 1)) conv=notrunc status=none
cp "$out/empty.img" "$out/live.img"
mcopy -i "$out/live.img" "$out/kept.bin" ::/
# A card whose boot sector is wiped; FAT32 keeps a backup at sector 6.
truncate -s 64M "$out/no-boot.img"
mkfs.fat -F 32 -n WIPED "$out/no-boot.img" >/dev/null
mmd -i "$out/no-boot.img" ::/DCIM ::/DCIM/100MEDIA
mcopy -i "$out/no-boot.img" "$out/kept.bin" ::/DCIM/100MEDIA/
dd if=/dev/zero of="$out/no-boot.img" bs=512 count=1 conv=notrunc status=none

# STATUS "TEXT|TEXT..." COMMAND...: the exit status, and texts its report must hold.
expect() {
  local want=$1 texts=$2
  shift 2
  local status=0
  "$@" >"$out/stdout" 2>"$out/report" || status=$?
  local missing=""
  IFS='|' read -ra wanted <<<"$texts"
  for text in "${wanted[@]}"; do grep -qF -- "$text" "$out/report" || missing="$missing \"$text\""; done
  if [ "$status" -ne "$want" ] || [ -n "$missing" ]; then
    echo "FAILED: ${*#"$cli"} gave exit $status, expected $want${missing:+; missing$missing}:"
    sed 's/^/    /' "$out/report"
    failed=$((failed + 1))
  fi
}

expect 1 "empty, or was formatted|pelmo-cli extensive $out/empty.img --fs fat16" "$cli" quick "$out/empty.img"
expect 1 "in use that no file found accounts for|pelmo-cli extensive $out/wiped.img --fs fat16" \
  "$cli" quick "$out/wiped.img" --list
expect 1 "no deleted file, so nothing was saved (the volume lists 1 file that is not deleted)" \
  "$cli" quick "$out/live.img" --save "$out/none" --deleted-only
[ ! -e "$out/none" ] || { echo "FAILED: a save of nothing made its folder"; failed=$((failed + 1)); }
expect 0 "found 3 files (1 deleted), 1 folder" "$cli" quick "$out/files.img" --list
expect 0 "wrote 3 files into $out/saved (3 whole," "$cli" quick "$out/files.img" --save "$out/saved"
# The folder's first sector: the list lacks what it holds, though it has the rest.
expect 1 "found 2 files (1 deleted), 1 folder|1 sector of the drive could not be read" \
  "$cli" quick "$out/files.img" --list --bad-sectors "$docs_sector"
expect 2 "there is no volume 3" "$cli" extensive "$out/files.img" --fs fat16 --volume 3
# An option given twice is a mistake: which value was meant cannot be told.
expect 2 "pelmo-cli: --save is given twice; give it once" \
  "$cli" quick "$out/files.img" --save "$out/first" --save "$out/second"
[ ! -e "$out/first" ] && [ ! -e "$out/second" ] || { echo "FAILED: a save folder given twice was made"; failed=$((failed + 1)); }
# A newline in the save folder's name never splits a line of the report: it is
# written as \n, and a command suggested with it as a shell word of one line.
nl_folder="$out/new"$'\n'"line"
mkdir -p "$nl_folder"
cp "$out/kept.bin" "$nl_folder/"
one_line_expect() {
  expect "$@"
  ! grep -q "^line" "$out/report" || { echo "FAILED: the folder's name split a line: ${*:3}"; failed=$((failed + 1)); }
}
one_line_expect 0 "wrote 3 files into $out/new\\nline (3 whole,|$out/new\\nline/Copy (1 ) of kept.bin" \
  "$cli" quick "$out/files.img" --save "$nl_folder"
one_line_expect 2 "cannot save into /proc/self/new\\nline: the folder /proc/self/new\\nline cannot be made" \
  "$cli" quick "$out/files.img" --save "/proc/self/new"$'\n'"line"
one_line_expect 1 "--save \$'$out/new\\nline'" "$cli" quick "$out/empty.img" --save "$nl_folder"
# So does a newline in a name on the disk (a long name whose entry was
# damaged or made so): the list keeps one line a file, the name written with \n.
mcopy -i "$out/live.img" "$out/kept.bin" "::/aXbcdefghij.txt"
python3 -c 'import sys
path = sys.argv[1]
disk = bytearray(open(path, "rb").read())
at = disk.find("aXb".encode("utf-16-le"))
disk[at + 2:at + 4] = b"\n\0"
open(path, "wb").write(disk)' "$out/live.img"
expect 0 "found 2 files" "$cli" quick "$out/live.img" --list
grep -qxF "$(printf 'F\tlive\t70000\t/a\\nbcdefghij.txt')" "$out/stdout" && [ "$(wc -l <"$out/stdout")" -eq 2 ] ||
  { echo "FAILED: a newline in a name split the list: $(cat -A "$out/stdout")"; failed=$((failed + 1)); }
# A list whose reader closed its pipe (as head does) is incomplete: exit 1, never
# the signal's 141; the save asked for with it still goes on. The pipe's reader is
# closed before the run starts.
closed_pipe() {
  python3 -c 'import os, subprocess, sys
r, w = os.pipe(); os.close(r)
sys.exit(subprocess.run(sys.argv[1:], stdout=w).returncode % 256)' "$@"
}
expect 1 "what it printed on standard output is incomplete|wrote 3 files into $out/piped (3 whole," \
  closed_pipe "$cli" quick "$out/files.img" --list --save "$out/piped"
cmp -s "$out/kept.bin" "$out/piped/kept.bin" || { echo "FAILED: the save beside a closed list lost its file"; failed=$((failed + 1)); }
expect 1 "what it printed on standard output is incomplete" closed_pipe "$cli" --help
# Scans read an image at any place: a pipe or a device is no image, and is named as what it is.
mkfifo "$out/pipe"
expect 2 "cannot read the image $out/pipe: it is a FIFO (a named pipe), not a file; an image must be a regular file" \
  "$cli" quick "$out/pipe" --list
expect 2 "cannot read the image /dev/zero: it is a character device, not a file; an image must be a regular file" \
  "$cli" extensive /dev/zero --fs fat32
# A volume read from its backup boot sector, or rebuilt without one, says so.
expect 0 "the volume's boot sector (sector 0) is damaged; Quick Scan read its backup copy at sector 6" \
  "$cli" quick "$out/no-boot.img" --list
expect 0 "volume 1: FAT32, cluster base " "$cli" extensive "$out/no-boot.img" --fs fat32 --list
grep -q "end sector 0$" "$out/report" && { echo "FAILED: the end of the volume found by its folders is sector 0"; failed=$((failed + 1)); }
if [[ "$("$cli" 2>&1 || true)" == *"pelmo-cli trace"* ]]; then
  expect 2 "no signature database (Raw.dat) in $out" "$cli" trace "$out/files.img" --types jpg --signatures "$out"
fi

[ "$failed" -eq 0 ] && echo "exit codes as the table says, and a scan that finds nothing says what to try"
[ "$failed" -eq 0 ]
