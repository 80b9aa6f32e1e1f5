#!/usr/bin/env bash
# Runs one Windows executable under Wine for ctest.
# The Wine prefix lives in the build tree (made once); one Xvfb display is shared
# by every test of a run and started on first use when no display is given.
#
# The prefix's wineserver, and the desktop and service processes Wine starts
# beside it, are started here once, detached from every test: a server that a
# test started would inherit that test's output pipes and keep ctest waiting on
# them long after the test ended. The server stays up while tests follow each
# other closely (and for the whole run under tools/run-tests.sh, which ends it),
# so a test's Wine starts in a fraction of a second.
#
#   wine-run.sh PROGRAM [ARGS...]   run a program
#   wine-run.sh --prepare           make the prefix and stop
#   wine-run.sh --map X IMAGE DIR   back drive X: with an image in the program's lane (or PELMO_WINE_LANE's)
#   wine-run.sh --start-session     make the prefix, the display and the server
#
# PELMO_DISPLAYS=FIRST-LAST chooses the Xvfb display numbers tried (90-140 when
# unset), so that two build trees on one machine can keep apart.
#
# PELMO_WINE_LANE=NAME gives a test a Wine of its own beside the others: the
# prefix wineprefix-NAME with its own display and server. Window tests that
# drive real input must not share a desktop, so each lane runs one at a time,
# and tests of different lanes run side by side.
set -u
build_root=${PELMO_WINE_ROOT:-$(cd "$(dirname "${1:-.}")" 2>/dev/null && while [ ! -f CMakeCache.txt ] && [ "$PWD" != / ]; do cd ..; done; pwd)}
lane=${PELMO_WINE_LANE:+-$PELMO_WINE_LANE}
export WINEPREFIX="${WINEPREFIX:-$build_root/wineprefix$lane}"
export WINEARCH=win64
export WINEDEBUG=-all
# No debugger is attached to a process that crashes: it ends at once, and its
# test fails instead of waiting out its timeout.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
# Seconds the server outlives its last client when no run keeps it.
server_linger=${PELMO_WINESERVER_LINGER-30}
# Where Debian's fonts-wine puts Wine's fonts.
wine_fonts=${PELMO_WINE_FONTS:-/usr/share/wine/fonts}

# A prefix is set up the same whoever made it: Wine's own fonts (Debian's Wine
# does not find them where the package puts them, so without this copy Tahoma
# and MS Sans Serif, the dialogs' fonts, fall back to DejaVu Sans, whose wider
# texts no longer fit their controls), captions Wine draws itself, and windows
# Wine does not hand to a window manager: Xvfb runs none, and Wine would hold
# the program's input for two seconds whenever a window hides, waiting for one.
# A stamp written last marks a prefix as set up (its name changes with what the
# setting up does, so that an older prefix is set up again), so that one whose
# setting up was cut short, or one the caller brought, is set up on its next
# run; the tests and the program's users then see the same.
#
# The docking lanes keep their windows handed to Wine's window management: without
# it Wine moves the X focus itself at every activation, and the late FocusOut of
# an activation already undone sends the main frame WM_CANCELMODE, which ends the
# drag or click on a floating frame that follows; clicks on a floating frame then
# also reach the main frame under it.
prefix_stamp=.pelmo-prefix-5
managed=N
case ${PELMO_WINE_LANE:-} in docking*) managed=Y ;; esac
# A face a page names that the prefix lacks (Times New Roman, Arial, Courier New)
# is drawn in DejaVu, which has Arabic and Hebrew but no Chinese or Japanese: each
# DejaVu face is linked to WenQuanYi Micro Hei (Debian's fonts-wqy-microhei), from
# which Wine's text output takes the letters the face lacks, as Windows takes them
# from the fonts its FontLink names. Wine looks a face's links up by its full name,
# so each bold and italic face (headings, <b>, <i>) is linked as well.
link_cjk_font() {
  local face
  for face in "DejaVu Sans" "DejaVu Sans Bold" "DejaVu Sans Oblique" "DejaVu Sans Bold Oblique" \
    "DejaVu Serif" "DejaVu Serif Bold" "DejaVu Serif Italic" "DejaVu Serif Bold Italic" \
    "DejaVu Sans Mono" "DejaVu Sans Mono Bold" "DejaVu Sans Mono Oblique" "DejaVu Sans Mono Bold Oblique"; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
      /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f </dev/null >/dev/null 2>&1 9>&- || return 1
  done
}
copy_wine_fonts() {  # FOLDER: fonts of the same name already there are kept
  mkdir -p "$1" && [ -n "$(ls "$wine_fonts" 2>/dev/null)" ] || return 1
  for font in "$wine_fonts"/*; do
    [ -e "$1/${font##*/}" ] || cp "$font" "$1/" || return 1
  done
}
make_prefix() {  # PREFIX LOCK
  [ -f "$1/$prefix_stamp" ] && return 0
  (
    flock 9
    if [ ! -f "$1/$prefix_stamp" ]; then
      export WINEPREFIX=$1
      [ -f "$1/system.reg" ] || wineboot -i </dev/null >/dev/null 2>&1 9>&-
      # Xvfb runs no window manager: Wine draws captions and frames itself and
      # shows and hides windows without waiting for one.
      wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f </dev/null >/dev/null 2>&1 9>&- &&
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$managed" /f </dev/null >/dev/null 2>&1 9>&- &&
        link_cjk_font &&
        # Marlett, Tahoma, MS Sans Serif and the other Wine fonts.
        copy_wine_fonts "$1/drive_c/windows/Fonts" && wineserver -w && touch "$1/$prefix_stamp"
    fi
  ) 9>"$2"
}
make_prefix "$WINEPREFIX" "$build_root/.wineprefix$lane.lock"

[ "${1:-}" = "--prepare" ] && exit 0

# Drive letters backed by images are mapped into the program's lane, the build
# tree's own prefix, or the lane PELMO_WINE_LANE names: dosdevices/X:: (the
# device) links to the image, X: to a folder that stands for the mounted file system.
if [ "${1:-}" = "--map" ]; then
  letter=$2 image=$3 mounted=$4
  prefix="$build_root/wineprefix$lane"
  make_prefix "$prefix" "$build_root/.wineprefix$lane.lock"
  mkdir -p "$mounted"
  ln -sfn "$image" "$prefix/dosdevices/$letter::"
  ln -sfn "$mounted" "$prefix/dosdevices/$letter:"
  exit 0
fi

if [ -z "${DISPLAY:-}" ]; then
  display_file="$build_root/.xvfb-display$lane"
  (
    flock 9
    if [ -f "$display_file" ] && kill -0 "$(cut -d' ' -f2 "$display_file")" 2>/dev/null; then exit 0; fi
    displays=${PELMO_DISPLAYS:-90-140}
    for n in $(seq "${displays%-*}" "${displays#*-}"); do
      [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
      setsid Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 9>&- &
      pid=$!
      for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
      echo ":$n $pid" >"$display_file"
      exit 0
    done
  ) 9>"$build_root/.xvfb.lock"
  DISPLAY=$(cut -d' ' -f1 "$display_file")
  export DISPLAY
fi

# The server: `wineserver -p` returns at once when one already runs for the prefix.
start_server() {
  (
    flock 9
    if setsid wineserver -p"$server_linger" </dev/null >/dev/null 2>&1 9>&-; then
      # A new server: let a throwaway process start the desktop and services now,
      # with nothing of a test's to inherit.
      setsid wine rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 9>&-
    fi
  ) 9>"$build_root/.wineserver$lane.lock"
}
start_server

[ "${1:-}" = "--start-session" ] && exit 0

# A server found running may end its linger just as the program's Wine
# connects to it; that Wine then reports a lost connection instead of running
# the program. Such a start is Wine's failure, not the program's: it is made
# once more with a server started again. Wine's own messages go to a file
# first, so that the program's exit status and output stay as they were.
messages=$(mktemp)
trap 'rm -f "$messages"' EXIT
for attempt in 1 2; do
  wine "$@" 2>"$messages"
  status=$?
  cat "$messages" >&2
  if [ "$status" -ne 0 ] && [ "$attempt" = 1 ] && grep -q "wine client error" "$messages"; then
    echo "wine-run.sh: Wine lost its server while starting; starting the program once more" >&2
    start_server
    continue
  fi
  break
done
exit "$status"
