#!/usr/bin/env bash
# Integration test of Ctrl+C (INT), TERM and HUP (the terminal closed) during a
# save of the headless driver: the save stops as the program's Stop stops it.
# The file being written is kept as NAME.partial (its bytes the start of the
# original) and never under its own name, the report says that the save was
# stopped and how many files it did not reach (the counts add up to the files
# found), and the process ends by the signal (exit status 130, 143 or 129). A
# save into the same folder afterwards writes the file whole under its own name.
# Usage: cli-stop-signals.sh PELMO_CLI
set -euo pipefail
cli=$1
source "$(dirname "$0")/cli-test-prelude.sh"

# A card whose first file is a video large enough to be caught while it is
# written, then a few photos.
truncate -s 200M "$out/card.img"
mkfs.fat -F 32 -n CARD "$out/card.img" >/dev/null
head -c $((96 << 20)) /dev/urandom >"$out/video.mp4"
mcopy -i "$out/card.img" "$out/video.mp4" ::/
for i in 1 2 3; do
  head -c 20000 /dev/urandom >"$out/photo$i.jpg"
  mcopy -i "$out/card.img" "$out/photo$i.jpg" ::/
done

# SIGNAL FOLDER: a save that the signal reaches while it writes the video. The
# signal comes from strace as the save enters its 60th write: a few writes of the
# program's own come first, then the video's 96 writes of 1 MiB each, so the save
# is always caught in the middle of the video, however busy the machine (a
# watcher polling for the open file can miss a write this quick). Job control
# gives the save a process group of its own with INT not ignored, as a command
# typed at a terminal has; strace ends as the save does, by the same signal.
stopped_save() {
  local signal=$1 folder=$2 pid
  set -m
  strace -f -qq -o /dev/null -e trace=write -e inject=write:signal="$signal":when=60 \
    "$cli" quick "$out/card.img" --save "$folder" >/dev/null 2>"$out/report" &
  pid=$!
  set +m
  status=0
  wait "$pid" || status=$?
}

for case in "INT 130" "TERM 143" "HUP 129"; do
  read -r signal code <<<"$case"
  folder="$out/saved-$signal"
  stopped_save "$signal" "$folder"
  cat "$out/report"
  [ "$status" -eq "$code" ] || fail "$signal: exit status $status, expected $code"
  grep -q "^The save was stopped by " "$out/report" || fail "$signal: the report does not say the save was stopped"
  found=$(sed -n 's/^found \([0-9]*\) files.*/\1/p' "$out/report")
  line=$(grep '^wrote ' "$out/report" || true)
  handled=$(sed -n 's/^wrote [0-9]* files\{0,1\} into .* (\(.*\))$/\1/p' <<<"$line" | { grep -o '[0-9]* [a-z]' || true; } |
    awk '{s += $1} END {print s + 0}')
  # The sentence every ending of a save says, in the window too.
  missed=$(sed -n 's/^\([0-9]*\) of the \([0-9]*\) ticked files\{0,1\} w\(as\|ere\) not reached\.$/\1 \2/p' "$out/report")
  read -r not_reached given <<<"${missed:-x x}"
  [ "$given" = "$found" ] && [ $((handled + ${not_reached//x/0})) -eq "$found" ] ||
    fail "$signal: $handled handled and ${not_reached} not reached of $found found"
  [ ! -e "$folder/video.mp4" ] && [ ! -e "$folder/VIDEO.MP4" ] || fail "$signal: the cut video keeps its own name"
  partial=$(find "$folder" -name '*.partial' 2>/dev/null || true)
  [ "$(wc -l <<<"$partial")" -eq 1 ] && [ -n "$partial" ] || fail "$signal: not one file kept as .partial: $partial"
  kept=$(stat -c %s "$partial" 2>/dev/null || echo 0)
  [ "$kept" -lt $((96 << 20)) ] && cmp -s -n "$kept" "$partial" "$out/video.mp4" ||
    fail "$signal: the .partial file is not the start of the video"
  grep -qF "    $partial" "$out/report" || fail "$signal: the .partial file is not named in the report"
done

# Saved again into the same folder: the video whole under its own name.
"$cli" quick "$out/card.img" --save "$out/saved-INT" >/dev/null 2>"$out/report" || true
cmp -s "$out/video.mp4" "$out/saved-INT/video.mp4" || cmp -s "$out/video.mp4" "$out/saved-INT/VIDEO.MP4" ||
  fail "the second save did not write the video whole under its own name: $(ls "$out/saved-INT")"

finish "a save stopped by INT, TERM or HUP keeps the cut file as .partial, reports, and ends by the signal"
