#!/usr/bin/env bash
# Runs a window test in an X server of its own with no window manager, where no window
# manager's click bindings take any pointer events first; nothing it starts outlives it.
# Usage: bare_x_test.sh TEST [TEST ARGUMENTS...]
set -euo pipefail
source "$(dirname "$0")/x_server.sh"
work=$(mktemp -d)
x_server=""
cleanup() {
  [ -z "$x_server" ] || { kill "$x_server" 2>/dev/null || true; wait "$x_server" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime" "$work/home"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
start_x_server "$work" || { echo "FAIL: the X server did not start" >&2; exit 1; }
# A session bus of the test's own: none started through the X server outlives the test.
dbus-run-session -- "$@"
