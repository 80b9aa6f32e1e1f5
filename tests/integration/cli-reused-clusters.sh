#!/usr/bin/env bash
# Integration test of the headless driver over deleted NTFS files whose clusters
# later writes took (tests/engine/ntfs/recipes/reused-clusters.recipe): on every
# road to a save (Quick Scan, the deleted files only, Extensive Scan) FIRST.BIN,
# whose first cluster FIRST.NEW holds now, is named overwritten and not written;
# LATER.BIN, whose last three clusters REST.NEW holds, is written with zeros
# there and named damaged; the deleted files whose clusters are free and every
# live file are whole; the exit code is 1.
# Usage: cli-reused-clusters.sh PELMO_CLI FIXTURE_DIR IMAGE_NAME
set -euo pipefail
cli=$1 dir=$2 name=$3
image="$dir/$name.img" manifest="$dir/$name.manifest"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cluster=$(fsstat "$image" | awk -F': ' '/^Cluster Size:/ {print $2}')
original() { awk -F'\t' -v p="$1" '$1 == "F" && $4 == p {print $5}' "$manifest"; }

check() {
  local road=$1 saved=$out/$1
  shift
  local status=0
  "$cli" "$@" --save "$saved" >/dev/null 2>"$out/$road.report" || status=$?
  [ "$status" -eq 1 ] || { cat "$out/$road.report"; echo "$road: exit code $status, expected 1"; exit 1; }
  grep -qxF "1 files overwritten on the disk, not saved:" "$out/$road.report" &&
    grep -qxF "    $saved/First/FIRST.BIN (its first cluster now belongs to another file)" "$out/$road.report" ||
    { cat "$out/$road.report"; echo "$road: FIRST.BIN is not named overwritten"; exit 1; }
  [ ! -e "$saved/First/FIRST.BIN" ] || { echo "$road: FIRST.BIN was written with another file's bytes"; exit 1; }
  grep -qxF "    $saved/Later/LATER.BIN (part of it now belongs to another file)" "$out/$road.report" ||
    { cat "$out/$road.report"; echo "$road: LATER.BIN is not named damaged with why"; exit 1; }
  cmp -s <(head -c $((2 * cluster)) "$(original /Later/LATER.BIN)"; head -c $((3 * cluster)) /dev/zero) \
    "$saved/Later/LATER.BIN" || { echo "$road: LATER.BIN is not its first two clusters and zeros"; exit 1; }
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
