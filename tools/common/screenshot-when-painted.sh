#!/usr/bin/env bash
# Takes a picture of a top-level X window once it is up, painted and steady.
#
#   screenshot-when-painted.sh TITLE PICTURE PID SECONDS
#
# Waits, at most SECONDS, for a window named TITLE on $DISPLAY whose picture has
# more than one colour (a window Wine has not painted yet is black) and is the
# same in three pictures taken a second apart; then writes it to PICTURE.
# Exits non-zero, saying why, when the window never comes that way or when the
# process PID (the program that should show it) ends first.
set -u
title=$1 picture=$2 pid=$3 seconds=$4

window_id() {
  xwininfo -root -tree 2>/dev/null | awk -v title=" \"$title\": " 'index($0, title) { print $1; exit }'
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
deadline=$((SECONDS + seconds))
steady=0
while [ "$SECONDS" -lt "$deadline" ]; do
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "screenshot-when-painted: the program ended before its window \"$title\" was shown" >&2
    exit 1
  fi
  id=$(window_id)
  if [ -n "$id" ] && import -window "$id" "$work/now.png" 2>/dev/null &&
    [ "$(identify -format %k "$work/now.png" 2>/dev/null || echo 0)" -gt 1 ]; then
    if [ -f "$work/before.png" ] && compare -metric AE "$work/before.png" "$work/now.png" null: 2>/dev/null; then
      steady=$((steady + 1))
    else
      steady=0
    fi
    mv "$work/now.png" "$work/before.png"
    if [ "$steady" -ge 2 ]; then
      cp "$work/before.png" "$picture"
      exit 0
    fi
  else
    steady=0
    rm -f "$work/before.png"
  fi
  sleep 1
done
echo "screenshot-when-painted: the window \"$title\" was not shown painted and steady within $seconds s" >&2
exit 1
