#!/usr/bin/env bash
# Integration test of the headless driver: a save of the deleted files without a
# list counts the live files on the threads that read the MFT ahead instead of
# listing them, and saves from the records its walk kept. Its report, exit code
# and saved tree must be those of the same save made beside a list (which lists
# every file and reads every record again), over an MFT of several pieces, and
# again with records of every kind torn or unreadable.
# Usage: cli-deleted-only.sh PELMO_CLI IMAGE
set -euo pipefail
cli=$1 image=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Saves both ways; compares what the user is told and what lands on the disk.
compare() {
  local label=$1
  shift
  local listed=0 counted=0
  "$cli" quick "$image" --list --save "$out/listed" --deleted-only "$@" 2>"$out/listed.report" >/dev/null || listed=$?
  "$cli" quick "$image" --save "$out/counted" --deleted-only "$@" 2>"$out/counted.report" >/dev/null || counted=$?
  sed "s#$out/listed#TARGET#g" "$out/listed.report" >"$out/listed.text"
  sed "s#$out/counted#TARGET#g" "$out/counted.report" >"$out/counted.text"
  if ! cmp -s "$out/listed.text" "$out/counted.text"; then
    echo "$label: the reports differ:"
    diff "$out/listed.text" "$out/counted.text"
    exit 1
  fi
  [ "$listed" -eq "$counted" ] || { echo "$label: exit codes $listed and $counted"; exit 1; }
  grep -q "^wrote [1-9][0-9]* files into TARGET" "$out/counted.text" || { echo "$label: nothing saved"; exit 1; }
  diff -r "$out/listed" "$out/counted" || { echo "$label: the saved trees differ"; exit 1; }
  echo "$label: $(grep '^wrote' "$out/counted.text" | sed 's/ into TARGET//'), exit code $counted"
  rm -rf "$out/listed" "$out/counted"
}

# The MFT's records lie one after another from its first cluster (mkntfs).
mft_cluster=$(fsstat "$image" | awk -F': ' '/^First Cluster of MFT:/ {print $2}')
cluster_bytes=$(fsstat "$image" | awk -F': ' '/^Cluster Size:/ {print $2}')
records=$(( $(istat "$image" 0 | awk '/Type: \$DATA/ && !n++ {print $(NF-2)}') / 1024 ))
[ "$records" -gt 2048 ] || { echo "the MFT holds $records records: too few to be read ahead in pieces"; exit 1; }
first=$(( mft_cluster * cluster_bytes / 512 ))
# The second sector of every fifth record (torn) and the first of every
# eleventh (unreadable), from the first record of a file on.
bad=""
for ((record = 24; record < records; record += 5)); do bad="$bad,$((first + 2 * record + 1))"; done
for ((record = 27; record < records; record += 11)); do bad="$bad,$((first + 2 * record))"; done

compare "whole"
compare "damaged" --bad-sectors "${bad#,}"
