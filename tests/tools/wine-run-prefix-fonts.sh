#!/usr/bin/env bash
# cmake/wine-run.sh sets up every prefix it runs in as the tests' own: Wine's
# fonts (without them the dialogs' Tahoma and MS Sans Serif fall back to a wider
# face), a font of Chinese letters linked to the faces pages fall back to (their
# bold and italic faces too), Wine-drawn captions and windows that wait for no window manager (but in
# the docking lane, whose floating frames need it). A prefix whose setting up was cut short after
# wineboot, and a prefix the caller brought, are set up on their next run; a
# set-up prefix is left alone. Stand-ins for Wine's programs record their calls.
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/root" "$work/fonts"
printf 'marlett' >"$work/fonts/marlett.ttf"
printf 'tahoma' >"$work/fonts/tahoma.ttf"
for tool in wine wineboot wineserver; do
  printf '#!/bin/sh\necho "%s $*" >>"$WORK/calls"\n' "$tool" >"$work/bin/$tool"
  chmod +x "$work/bin/$tool"
done
prepare() {  # PREFIX [LANE]
  rm -f "$work/calls"
  PATH="$work/bin:$PATH" WORK=$work WINEPREFIX=$1 PELMO_WINE_FONTS="$work/fonts" PELMO_WINE_ROOT="$work/root" \
    PELMO_WINE_LANE=${2:-} "$script" --prepare
}
failures=0 passed=0
not() { ! "$@"; }
check() {  # DESCRIPTION CONDITION...
  local what=$1
  shift
  if "$@"; then passed=$((passed + 1)); else echo "$what"; failures=$((failures + 1)); fi
}

# Cut short after wineboot: the registry is there, the fonts are not.
cut=$work/cut-short
mkdir -p "$cut/drive_c/windows/Fonts"
touch "$cut/system.reg"
prepare "$cut"
check "a prefix cut short did not get Wine's fonts" cmp -s "$cut/drive_c/windows/Fonts/tahoma.ttf" "$work/fonts/tahoma.ttf"
check "a prefix cut short was made again" not grep -qs '^wineboot' "$work/calls"
check "a prefix cut short draws no captions of its own" grep -qs 'Decorated /d N' "$work/calls"
check "a prefix cut short waits for a window manager" grep -qs 'Managed /d N' "$work/calls"
for face in "DejaVu Sans" "DejaVu Serif" "DejaVu Sans Mono" "DejaVu Sans Bold" "DejaVu Sans Bold Oblique" \
  "DejaVu Serif Italic" "DejaVu Serif Bold Italic" "DejaVu Sans Mono Oblique"; do
  check "$face is not linked to a font of Chinese letters" \
    grep -qs "FontLink.SystemLink /v $face /t REG_MULTI_SZ /d wqy-microhei.ttc,WenQuanYi Micro Hei" "$work/calls"
done
prepare "$cut"
check "a set-up prefix was set up again" test ! -s "$work/calls"

# The caller's prefix keeps a font of its own of the same name.
own=$work/own
mkdir -p "$own/drive_c/windows/Fonts"
touch "$own/system.reg"
printf 'the real tahoma' >"$own/drive_c/windows/Fonts/tahoma.ttf"
prepare "$own"
check "the caller's prefix did not get Marlett" test -f "$own/drive_c/windows/Fonts/marlett.ttf"
check "the caller's own Tahoma was replaced" grep -q 'the real tahoma' "$own/drive_c/windows/Fonts/tahoma.ttf"

# A prefix set up before windows were left unmanaged, or before pages' faces were
# linked to a font of Chinese letters, is set up again.
older=$work/older
mkdir -p "$older/drive_c/windows/Fonts"
touch "$older/system.reg" "$older/.pelmo-prefix"
prepare "$older"
check "an older prefix still waits for a window manager" grep -qs 'Managed /d N' "$work/calls"
unlinked=$work/unlinked
mkdir -p "$unlinked/drive_c/windows/Fonts"
touch "$unlinked/system.reg" "$unlinked/.pelmo-prefix-3"
prepare "$unlinked"
check "a prefix set up before the link was not linked" grep -qs 'FontLink.SystemLink /v DejaVu Sans ' "$work/calls"
boldless=$work/boldless
mkdir -p "$boldless/drive_c/windows/Fonts"
touch "$boldless/system.reg" "$boldless/.pelmo-prefix-4"
prepare "$boldless"
check "a prefix set up before the bold faces were linked was not linked" \
  grep -qs 'FontLink.SystemLink /v DejaVu Sans Bold ' "$work/calls"
check "an older prefix was not marked set up" test -f "$older/.pelmo-prefix-5"

# The docking lane's prefix, set up before, is handed to window management.
docking=$work/docking
mkdir -p "$docking/drive_c/windows/Fonts"
touch "$docking/system.reg" "$docking/.pelmo-prefix-2"
prepare "$docking" docking
check "the docking lane's prefix does not leave its windows to window management" grep -qs 'Managed /d Y' "$work/calls"
check "the docking lane's prefix was not marked set up" test -f "$docking/.pelmo-prefix-5"

# A new prefix is made, then set up.
fresh=$work/fresh
prepare "$fresh"
check "a new prefix was not made" grep -qs '^wineboot -i' "$work/calls"
check "a new prefix did not get Wine's fonts" test -f "$fresh/drive_c/windows/Fonts/marlett.ttf"

# Without Wine's fonts to copy the prefix is not marked set up.
broken=$work/no-fonts
mkdir -p "$broken"
touch "$broken/system.reg"
rm -rf "$work/fonts"
prepare "$broken"
check "a prefix without Wine's fonts was marked set up" test ! -f "$broken/.pelmo-prefix-5"

echo "$passed passed, $failures failed"
[ "$failures" = 0 ]
