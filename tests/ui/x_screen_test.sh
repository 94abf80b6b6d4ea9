#!/usr/bin/env bash
# Runs a window test in a real X server of a given size and DPI (Xft.dpi, as desktops set
# it), under the Openbox window manager; the script starts and stops both itself.
# Usage: x_screen_test.sh WIDTHxHEIGHT DPI TEST [TEST ARGUMENTS...]
set -euo pipefail
size=$1
dpi=$2
shift 2
work=$(mktemp -d)
servers=()
cleanup() {
  local pid
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${servers[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for log in "$work"/*.log; do [ ! -s "$log" ] || sed "s|^|  $(basename "$log" .log): |" "$log" >&2; done; exit 1; }

mkdir -m 700 "$work/runtime" "$work/home"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
unset WAYLAND_DISPLAY

# -noreset keeps the resources set below when their client disconnects.
Xvfb -displayfd 3 -noreset -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
servers+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "the X server did not start"
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb
echo "Xft.dpi: $dpi" | xrdb -nocpp -merge - || fail "xrdb could not set Xft.dpi"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
servers+=($!)
# The window manager is up once it has claimed the screen's supporting-WM window.
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || fail "the window manager did not start"

status=0
"$@" >"$work/test.log" 2>&1 || status=$?
cat "$work/test.log"
[ "$status" -eq 0 ] || { rm -f "$work/test.log"; fail "the test ended with status $status"; }
