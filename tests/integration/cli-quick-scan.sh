#!/usr/bin/env bash
# Integration test of the headless driver: a Quick Scan of a fixture image saved
# into a fresh folder must give back every live file of the manifest byte for
# byte, and every deleted file whose clusters no later write took (NTFS keeps
# deleted names whole; FAT loses the first character of a deleted name). On the
# standard images gap-B, whose first cluster fragmented-D took, is named as
# overwritten and not written (exit code 1); the counts of the report add up to
# the files found.
# Usage: cli-quick-scan.sh PELMO_CLI FIXTURE_DIR IMAGE_NAME
set -euo pipefail
cli=$1 dir=$2 name=$3
image="$dir/$name.img" manifest="$dir/$name.manifest"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

set +e
"$cli" quick "$image" --save "$out/saved" >/dev/null 2>"$out/report"
status=$?
set -e
cat "$out/report"
found=$(sed -n 's/^found \([0-9]*\) files.*/\1/p' "$out/report")
counts=$(sed -n 's/^wrote [0-9]* files into .* (\(.*\))$/\1/p' "$out/report" | grep -o '[0-9]* [a-z]' | awk '{s += $1} END {print s}')
[ -n "$found" ] && [ "$counts" = "$found" ] || { echo "the outcomes count $counts files of $found found"; exit 1; }
if [[ "$name" == standard-* ]]; then
  [ "$status" -eq 1 ] || { echo "exit code $status, expected 1 (gap-B is overwritten)"; exit 1; }
  grep -qxF "1 file overwritten on the disk, not saved:" "$out/report" || { echo "gap-B is not named overwritten"; exit 1; }
  grep -qxF "    $out/saved/Fragments/Gap/gap-B.bin (its first cluster now belongs to another file)" "$out/report" ||
    { echo "gap-B is not named with why"; exit 1; }
  [ ! -e "$out/saved/Fragments/Gap/gap-B.bin" ] || { echo "gap-B was written with another file's bytes"; exit 1; }
else
  [ "$status" -eq 0 ] || { echo "exit code $status, expected 0"; exit 1; }
fi

checked=0 failed=0
while IFS=$'\t' read -r type state size path host _times; do
  [ "$type" = F ] || continue
  # The recipe reuses gap-B's clusters on purpose.
  [[ "$path" == */gap-B.bin ]] && continue
  if [ "$state" = deleted ]; then
    [[ "$name" == *ntfs* ]] || continue
  fi
  checked=$((checked + 1))
  if ! cmp -s "$host" "$out/saved$path"; then
    echo "differs or missing: $path ($state, $size bytes)"
    failed=$((failed + 1))
  fi
done <"$manifest"

echo "$name: $checked files compared, $failed wrong"
[ "$checked" -gt 0 ] && [ "$failed" -eq 0 ]

# Saving the deleted files only without a list, the NTFS scan counts live files
# instead of listing them: the totals, the report and the saved tree must be
# those of the same save made beside a list (which lists every file).
[[ "$name" == *ntfs* ]] || exit 0
listed=0 counted=0
"$cli" quick "$image" --list --save "$out/listed" --deleted-only 2>"$out/listed.report" >/dev/null || listed=$?
"$cli" quick "$image" --save "$out/counted" --deleted-only 2>"$out/counted.report" >/dev/null || counted=$?
[ "$listed" -eq "$status" ] && [ "$counted" -eq "$status" ] ||
  { echo "exit codes $listed and $counted, expected $status as for the whole save"; exit 1; }
sed "s#$out/listed#TARGET#g" "$out/listed.report" >"$out/listed.text"
sed "s#$out/counted#TARGET#g" "$out/counted.report" >"$out/counted.text"
cat "$out/counted.text"
cmp -s "$out/listed.text" "$out/counted.text" || { echo "the reports differ:"; diff "$out/listed.text" "$out/counted.text"; exit 1; }
grep -q "^wrote [1-9][0-9]* files into TARGET" "$out/counted.text" || { echo "no deleted file saved"; exit 1; }
diff -r "$out/listed" "$out/counted" || { echo "the saved trees differ"; exit 1; }
echo "$name: a save of the deleted files is the same with live files counted as with them listed"
