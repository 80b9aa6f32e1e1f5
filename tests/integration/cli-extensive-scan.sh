#!/usr/bin/env bash
# Integration test of the headless driver: an Extensive Scan of an NTFS fixture
# image saved into a fresh folder must list every file of the manifest, live and
# deleted, at its path, give it back byte for byte, and exit with 0.
# Usage: cli-extensive-scan.sh PELMO_CLI FIXTURE_DIR IMAGE_NAME
set -euo pipefail
cli=$1 dir=$2 name=$3
image="$dir/$name.img" manifest="$dir/$name.manifest"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$cli" extensive "$image" --fs ntfs --list --save "$out/saved" >"$out/listing" 2>"$out/report"

checked=0 failed=0
while IFS=$'\t' read -r type state size path host _times; do
  [ "$type" = F ] || continue
  checked=$((checked + 1))
  if ! awk -F'\t' -v s="$state" -v p="$path" '$1 == "F" && $2 == s && $4 == p {found = 1} END {exit !found}' \
       "$out/listing"; then
    echo "not listed as $state: $path"
    failed=$((failed + 1))
  elif ! cmp -s "$host" "$out/saved$path"; then
    echo "differs or missing: $path ($state, $size bytes)"
    failed=$((failed + 1))
  fi
done <"$manifest"

echo "$name: $checked files compared, $failed wrong"
[ "$checked" -gt 0 ] && [ "$failed" -eq 0 ]
