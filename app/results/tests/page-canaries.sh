#!/usr/bin/env bash
# The files of the machine a recovered page of drive Q: names, watched from the
# Linux side while the page preview's tests run (watch_canaries.py): "pagecanary.jpg"
# in C:\, in every folder of the preview lane's prefix on the way to the user's
# temporary folder (where a page's copy lies), in a folder of /tmp (with a link to
# the prefix's drive links beside it) and in the live folder of Q:. The program must
# never open one; the test opens "controlcanary.jpg" itself, to see that the watch
# sees it.
#   page-canaries.sh BUILD_ROOT folder   the folder of /tmp the page names
#   page-canaries.sh BUILD_ROOT start    plants the files and starts the watch
#   page-canaries.sh BUILD_ROOT stop     ends the watch this script started
set -euo pipefail
build_root=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work="$build_root/app/results/tests/page-drive"
prefix="$build_root/wineprefix-preview"
canaries="/tmp/pelmo-page-canaries-$(printf %s "$build_root" | md5sum | cut -c1-8)"
log="$work/canaries.log"
pid="$work/canaries.pid"
case $2 in
  folder)
    echo "$canaries"
    ;;
  start)
    "$0" "$build_root" stop
    mkdir -p "$canaries" "$work/mounted-q"
    ln -sfn "$prefix/dosdevices" "$canaries/devices"
    folders=("$prefix/drive_c" "$prefix/drive_c/users" "$canaries" "$work/mounted-q")
    for user in "$prefix"/drive_c/users/*/; do
      user=${user%/}
      folders+=("$user")
      for sub in AppData AppData/Local AppData/Local/Temp Temp; do
        if [ -d "$user/$sub" ]; then folders+=("$user/$sub"); fi
      done
    done
    files=()
    for folder in "${folders[@]}"; do files+=("$folder/pagecanary.jpg"); done
    files+=("$prefix/drive_c/controlcanary.jpg" "$canaries/controlcanary.jpg")
    rm -f "$log"
    printf %s "$canaries" > "$work/canary-folder.txt"
    nohup python3 "$here/watch_canaries.py" "$log" "${files[@]}" >/dev/null 2>&1 &
    echo $! > "$pid"
    for _ in $(seq 100); do
      [ -f "$log" ] && grep -q '^ready$' "$log" && exit 0
      sleep 0.1
    done
    echo "the watch did not start" >&2
    exit 1
    ;;
  stop)
    if [ -f "$pid" ]; then
      watcher=$(cat "$pid")
      # Only the watch this script started, by its id.
      if [ -r "/proc/$watcher/cmdline" ] && tr '\0' ' ' < "/proc/$watcher/cmdline" | grep -q watch_canaries.py; then
        kill "$watcher"
      fi
      rm -f "$pid"
    fi
    ;;
esac
