#!/usr/bin/env bash
# pelmo-cli.exe under Wine saves files whose names Windows treats specially:
# names that are one name only by Windows' case rules, and names Windows opens
# as devices (in any case, with extensions, blanks and dots). The images are
# made here: NTFS through libntfs-3g (it keeps case variants side by side, in the
# root and in a folder the save makes) and FAT32 through mtools. Every file must
# be on disk with its own bytes, the count printed must be the files on disk,
# and no name on disk may be one Windows opens as a device.
# Usage: cli-windows-names.sh PELMO_CLI_EXE SOURCE_ROOT WORK_DIR
set -euo pipefail
cli=$1 source_root=$2 work=$(realpath -m "$3")
rm -rf "$work"
mkdir -p "$work"
export LC_ALL=C.UTF-8

# The libntfs-3g helper of the native fixtures, built for the host.
gcc -O2 -o "$work/ntfs-populate" "$source_root/tests/fixtures/ntfs_populate.c" -lntfs-3g

case_variants=("Ａbc.txt" "ａbc.txt" "ǆz.txt" "Ǆz.txt" "ǅz.txt" "աa.txt" "Աa.txt" "άg.txt" "Άg.txt"
               "ḁr.txt" "Ḁr.txt" "ıd.txt" "Id.txt" "a.txt" "A.TXT")
devices=("nul .bin" "AUX  .log" "COM1 .txt" "CON .txt" "Lpt2 .dat" 'CONIN$' 'CONOUT$' "PRN.x.y"
         "com0.txt" "LPT9" "COM¹.txt" "lpt³ . .dat" "NUL..txt")
bare_devices=("con" "Aux")  # mtools will not make these

seed=1
{
  for name in "${case_variants[@]}" "${devices[@]}" "${bare_devices[@]}"; do
    printf 'file\t/%s\t%d\t%d\n' "$name" $((1000 + seed)) "$seed"
    seed=$((seed + 1))
  done
  printf 'mkdir\t/Found\n'
  for name in "${case_variants[@]}" "${devices[@]}" "${bare_devices[@]}"; do
    printf 'file\t/Found/%s\t%d\t%d\n' "$name" $((1000 + seed)) "$seed"
    seed=$((seed + 1))
  done
  printf 'mkdir\t/Found/AUX\n'
  printf 'file\t/Found/AUX/kept.txt\t77\t%d\n' "$seed"
} >"$work/ntfs.recipe"
# mtools folds case itself: the FAT image holds the device names only.
{
  printf 'mkdir\t/Found\n'
  for name in "${devices[@]}"; do
    printf 'file\t/Found/%s\t%d\t%d\n' "$name" $((2000 + seed)) "$seed"
    seed=$((seed + 1))
  done
} >"$work/fat32.recipe"

NTFS_POPULATE="$work/ntfs-populate" bash "$source_root/tests/fixtures/make-image.sh" ntfs "$work/ntfs.recipe" \
  "$work/images" names-ntfs >/dev/null
bash "$source_root/tests/fixtures/make-image.sh" fat32 "$work/fat32.recipe" "$work/images" names-fat32 >/dev/null

windows_path() { echo "Z:${1//\//\\}"; }

# True when Windows opens the name as a device: the part before the first dot,
# without its trailing blanks, is one of the device names, in any case.
is_device_name() {
  local stem=${1%%.*}
  stem=${stem%"${stem##*[! ]}"}
  stem=$(printf '%s' "$stem" | tr '[:lower:]' '[:upper:]')
  [[ $stem =~ ^(CON|PRN|AUX|NUL|CONIN\$|CONOUT\$|COM[0-9¹²³]|LPT[0-9¹²³])$ ]]
}

status=0
for kind in ntfs fat32; do
  image="$work/images/names-$kind.img"
  manifest="$work/images/names-$kind.manifest"
  out="$work/saved-$kind"
  set +e
  bash "$source_root/cmake/wine-run.sh" "$cli" quick "$(windows_path "$image")" --save "$(windows_path "$out")" \
    >"$work/$kind.stdout" 2>"$work/$kind.report"
  code=$?
  set -e
  tr -d '\r' <"$work/$kind.report" >"$work/$kind.report.txt"
  cat "$work/$kind.report.txt"
  [ "$code" -eq 0 ] || { echo "$kind: exit code $code, expected 0"; status=1; continue; }

  on_disk=$(find "$out" -type f | wc -l)
  grep -q "^wrote $on_disk files into .* ($on_disk whole, 0 along a guessed layout, 0 with damage" "$work/$kind.report.txt" ||
    { echo "$kind: the count printed is not the $on_disk files on disk"; status=1; }
  # Every original's bytes are on disk, each in a file of its own (all differ);
  # the NTFS system files ($MFT ...) of the root are saved too.
  find "$out" -type f ! -path "$out/\$*" -exec sha256sum {} + | cut -d' ' -f1 | sort >"$work/$kind.saved-sums"
  awk -F'\t' '$1 == "F" && $2 == "live" {print $5}' "$manifest" | xargs -d '\n' sha256sum | cut -d' ' -f1 |
    sort >"$work/$kind.original-sums"
  if ! cmp -s "$work/$kind.saved-sums" "$work/$kind.original-sums"; then
    echo "$kind: the bytes on disk are not the originals, each once"
    diff "$work/$kind.original-sums" "$work/$kind.saved-sums" | head -5
    status=1
  fi
  while IFS= read -r -d '' saved; do
    name=$(basename "$saved")
    if is_device_name "$name"; then
      echo "$kind: a name Windows opens as a device is on disk: $name"
      status=1
    fi
  done < <(find "$out" -mindepth 1 -print0)
done
[ "$status" -eq 0 ] && echo "every file is on disk with its own bytes, counted, and none went to a device"
exit "$status"
