#!/usr/bin/env bash
# Integration test of the headless driver: a Quick Scan of a fixture image saved
# into a fresh folder must give back every live file of the manifest byte for
# byte, and every deleted file whose clusters no later write took (NTFS keeps
# deleted names whole; FAT loses the first character of a deleted name).
# Usage: cli-quick-scan.sh PELMO_CLI FIXTURE_DIR IMAGE_NAME
set -euo pipefail
cli=$1 dir=$2 name=$3
image="$dir/$name.img" manifest="$dir/$name.manifest"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$cli" quick "$image" --save "$out/saved" >/dev/null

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
"$cli" quick "$image" --list --save "$out/listed" --deleted-only 2>"$out/listed.report" >/dev/null
"$cli" quick "$image" --save "$out/counted" --deleted-only 2>"$out/counted.report" >/dev/null
sed "s#$out/listed#TARGET#g" "$out/listed.report" >"$out/listed.text"
sed "s#$out/counted#TARGET#g" "$out/counted.report" >"$out/counted.text"
cat "$out/counted.text"
cmp -s "$out/listed.text" "$out/counted.text" || { echo "the reports differ:"; diff "$out/listed.text" "$out/counted.text"; exit 1; }
grep -q "^wrote [1-9][0-9]* files into TARGET" "$out/counted.text" || { echo "no deleted file saved"; exit 1; }
diff -r "$out/listed" "$out/counted" || { echo "the saved trees differ"; exit 1; }
echo "$name: a save of the deleted files is the same with live files counted as with them listed"
