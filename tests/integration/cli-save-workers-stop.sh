#!/usr/bin/env bash
# Integration test of a stop during a save whose top folders worker processes
# save side by side (an NTFS volume): TERM to the driver alone, and INT to its
# whole process group (Ctrl+C at a terminal), reach every worker. Each stops at
# its next test, before the last file of its folder: a file it was writing is
# kept as NAME.partial (the start of the original, named in the report), never
# under its own name; no worker is left running; the report says that the save
# was stopped, and its counts add up to the files found; the process ends by
# the signal (143, 130).
# Usage: cli-save-workers-stop.sh PELMO_CLI NTFS_POPULATE
set -euo pipefail
cli=$1 populate=$2
source "$(dirname "$0")/cli-test-prelude.sh"
export PELMO_CLI_SAVE_WORKERS=4

# Four top folders, each with four files large enough to be caught while they
# are written: a worker is writing one of them until its folder is done.
truncate -s 400M "$out/disk.img"
mkntfs -F -Q -q "$out/disk.img" >/dev/null 2>&1
: >"$out/ops"
for name in A B C D; do
  head -c $((20 << 20)) /dev/urandom >"$out/$name.bin"
  printf 'mkdir\t/%s\n' "$name" >>"$out/ops"
  for n in 1 2 3 4; do printf 'file\t/%s/big%s.bin\t%s\n' "$name" "$n" "$out/$name.bin" >>"$out/ops"; done
done
"$populate" "$out/disk.img" "$out/ops" >/dev/null

# SIGNAL WHOM FOLDER: starts a save in a process group of its own, holds the
# group once every folder has been begun (every worker is running), notes the
# folders whose last file was already written whole (a worker that fast had
# nothing left to stop), sends the signal to the driver (WHOM = driver) or to
# the group (WHOM = group) and lets the group go on.
stopped_save() {
  local signal=$1 whom=$2 folder=$3 pid waited=0
  set -m
  "$cli" quick "$out/disk.img" --save "$folder" >/dev/null 2>"$out/report" &
  pid=$!
  set +m
  until [ "$(compgen -G "$folder/?/big1.bin" | wc -l)" -eq 4 ]; do
    waited=$((waited + 1))
    [ "$waited" -lt 6000 ] && kill -0 "$pid" 2>/dev/null || { fail "the save never began every folder"; return; }
    sleep 0.01
  done
  kill -STOP -- "-$pid"
  done_before=""
  for name in A B C D; do
    if [ "$(stat -c %s "$folder/$name/big4.bin" 2>/dev/null || echo 0)" -eq $((20 << 20)) ]; then
      done_before+=" $name"
    fi
  done
  if [ "$whom" = group ]; then kill "-$signal" -- "-$pid"; else kill "-$signal" "$pid"; fi
  kill -CONT -- "-$pid"
  status=0
  wait "$pid" || status=$?
  # The workers are the group's other processes: none may outlive the driver.
  for ((waited = 0; waited < 500; ++waited)); do
    kill -0 -- "-$pid" 2>/dev/null || break
    sleep 0.01
  done
  ! kill -0 -- "-$pid" 2>/dev/null || fail "$signal: a worker is still running after the driver ended"
}

for case in "TERM driver 143" "INT group 130"; do
  read -r signal whom code <<<"$case"
  folder="$out/saved-$signal"
  stopped_save "$signal" "$whom" "$folder"
  cat "$out/report"
  [ "$status" -eq "$code" ] || fail "$signal: exit status $status, expected $code"
  grep -q "^The save was stopped by " "$out/report" || fail "$signal: the report does not say the save was stopped"
  found=$(sed -n 's/^found \([0-9]*\) files.*/\1/p' "$out/report")
  handled=$(sed -n 's/^wrote [0-9]* files\{0,1\} into .* (\(.*\))$/\1/p' "$out/report" | { grep -o '[0-9]* [a-z]' || true; } |
    awk '{s += $1} END {print s + 0}')
  not_reached=$(sed -n 's/^\([0-9]*\) of the [0-9]* ticked files\{0,1\} w\(as\|ere\) not reached\.$/\1/p' "$out/report")
  [ $((handled + ${not_reached:-0})) -eq "$found" ] ||
    fail "$signal: $handled handled and ${not_reached:-0} not reached of $found found"
  for name in A B C D; do
    # Each file whole under its own name, its start kept as .partial and
    # named, or not reached; the folder not saved to its end.
    whole=0
    for n in 1 2 3 4; do
      file="$folder/$name/big$n.bin"
      if [ -e "$file" ]; then
        cmp -s "$file" "$out/$name.bin" || fail "$signal: $name/big$n.bin is cut short under its own name"
        whole=$((whole + 1))
      fi
      if [ -e "$file.partial" ]; then
        kept=$(stat -c %s "$file.partial")
        [ "$kept" -lt $((20 << 20)) ] && cmp -s -n "$kept" "$file.partial" "$out/$name.bin" ||
          fail "$signal: $name/big$n.bin.partial is not the start of the original"
        grep -qF "    $file.partial" "$out/report" || fail "$signal: $name/big$n.bin.partial is not named"
      fi
    done
    [ "$whole" -lt 4 ] || [[ " $done_before " == *" $name "* ]] ||
      fail "$signal: the worker of $name saved its folder to the end"
  done
done

finish "a stop reaches every save worker: each ends before its folder's end, keeps a cut file as .partial, and the report adds up"
