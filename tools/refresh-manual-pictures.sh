#!/usr/bin/env bash
# Makes the manual's pictures (manual/images) from the screenshots the manual's
# picture test takes of the real program (app/manual/tests): a memory card with
# photos and documents behind K:, saved into C:\Recovered, in a Wine lane of its
# own. The test waits for each window to be painted whole and steady; the PNGs are
# written without dates, so a refresh of an unchanged program gives the same bytes.
#   refresh-manual-pictures.sh [BUILD_DIR]   (default build/windows)
# Run after building the Windows configuration; review the pictures, commit.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/windows}
shots=$build/app/manual/tests/screenshots
rm -f "$shots"/*.bmp
# The manual's lane makes its own prefix, display and server on first use.
bash app/manual/tests/map-manual-drive.sh "$(cd "$build" && pwd)" >/dev/null
ctest --test-dir "$build" -R '^(map_manual_drive|manual_pictures_tests)$' --output-on-failure >/dev/null || {
  echo "refresh-manual-pictures: the pictures' test failed (ctest --test-dir $build -R manual_pictures_tests -V)" >&2
  exit 1
}
count=0
for picture in $(sed -n 's/^\[picture \([a-z-]*\) |.*/\1/p' manual/manual.txt); do
  if [ ! -f "$shots/$picture.bmp" ]; then
    echo "refresh-manual-pictures: the test took no $picture" >&2
    exit 1
  fi
  convert "$shots/$picture.bmp" -strip -define png:exclude-chunks=date,time "manual/images/$picture.png"
  count=$((count + 1))
done
echo "refresh-manual-pictures: $count pictures in manual/images"
