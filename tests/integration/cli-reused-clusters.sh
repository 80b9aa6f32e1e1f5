#!/usr/bin/env bash
# Integration test of the headless driver over deleted NTFS files whose clusters
# later writes took (tests/engine/ntfs/recipes/reused-clusters.recipe): on every
# road to a save (Quick Scan, the deleted files only, Extensive Scan) FIRST.BIN,
# whose first cluster FIRST.NEW holds now, and LATER.BIN, whose first two
# clusters START.BIN (written later, deleted since) holds and the rest REST.NEW,
# are named overwritten and not written; the deleted files whose clusters no
# later record claims and every live file are whole; the exit code is 1.
# Usage: cli-reused-clusters.sh PELMO_CLI FIXTURE_DIR IMAGE_NAME
set -euo pipefail
cli=$1 dir=$2 name=$3
image="$dir/$name.img" manifest="$dir/$name.manifest"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
original() { awk -F'\t' -v p="$1" '$1 == "F" && $4 == p {print $5}' "$manifest"; }

check() {
  local road=$1 saved=$out/$1
  shift
  local status=0
  "$cli" "$@" --save "$saved" >/dev/null 2>"$out/$road.report" || status=$?
  [ "$status" -eq 1 ] || { cat "$out/$road.report"; echo "$road: exit code $status, expected 1"; exit 1; }
  grep -qxF "2 files overwritten on the disk, not saved:" "$out/$road.report" ||
    { cat "$out/$road.report"; echo "$road: not two files overwritten"; exit 1; }
  for file in First/FIRST.BIN Later/LATER.BIN; do
    grep -qxF "    $saved/$file (its first cluster now belongs to another file)" "$out/$road.report" ||
      { cat "$out/$road.report"; echo "$road: $file is not named overwritten"; exit 1; }
    [ ! -e "$saved/$file" ] || { echo "$road: $file was written with another file's bytes"; exit 1; }
  done
  while IFS=$'\t' read -r type state size path host _times; do
    [ "$type" = F ] && [ "$path" != /First/FIRST.BIN ] && [ "$path" != /Later/LATER.BIN ] || continue
    [ "$road" != deleted-only ] || [ "$state" = deleted ] || continue
    cmp -s "$host" "$saved$path" || { echo "$road: differs or missing: $path ($state)"; exit 1; }
  done <"$manifest"
  echo "$road: $(grep '^wrote' "$out/$road.report" | sed "s# into $saved##"), exit code $status"
}

check quick quick "$image"
check deleted-only quick "$image" --deleted-only
check extensive extensive "$image" --fs ntfs
echo "$name: files whose clusters others hold now are never saved as whole"
