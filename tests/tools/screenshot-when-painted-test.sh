#!/usr/bin/env bash
# The run command's picture: taken of the window once it is painted, and a
# window that never comes, or a program that ends first, is said and fails.
# A real X server and a real X client (xmessage) stand in for Wine's window.
set -u
script=$1
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
failures=0 passed=0
check() {  # DESCRIPTION CONDITION...
  local what=$1
  shift
  if "$@"; then passed=$((passed + 1)); else echo "$what"; failures=$((failures + 1)); fi
}
not() { ! "$@"; }

# A window that comes after a while is waited for and pictured painted.
(sleep 3 && exec xmessage -title "Late Window" -center "painted at last") &
late=$!
bash "$script" "Late Window" "$work/late.png" "$late" 60 2>"$work/late.err"
check "a window that came late was not pictured" test -s "$work/late.png"
check "the picture of a painted window is one colour" \
  test "$(identify -format %k "$work/late.png" 2>/dev/null || echo 0)" -gt 1
check "the picture is not of the window alone" \
  test "$(identify -format %w "$work/late.png" 2>/dev/null || echo 0)" -lt 640
kill "$late" 2>/dev/null

# A program that ends without its window fails at once with a reason.
sh -c 'exit 3' &
gone=$!
check "a program that ended was waited for" not bash "$script" "Never Shown" "$work/gone.png" "$gone" 60 2>"$work/gone.err"
check "a program that ended is not said" grep -q "ended before its window" "$work/gone.err"
check "a picture was written without the window" test ! -e "$work/gone.png"

# A window that never comes fails after the time given.
sleep 60 &
waiting=$!
check "a window that never came passed" not bash "$script" "Never Shown" "$work/never.png" "$waiting" 3 2>"$work/never.err"
check "a window that never came is not said" grep -q "was not shown painted and steady within 3 s" "$work/never.err"
kill "$waiting" 2>/dev/null

echo "$passed passed, $failures failed"
[ "$failures" = 0 ]
