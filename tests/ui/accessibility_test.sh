#!/usr/bin/env bash
# The real program in a real X server, read over AT-SPI as a screen reader reads it. The test
# runs its own session bus, which starts the accessibility bus and its registry on demand and
# ends them when it closes. Usage: accessibility_test.sh PROGRAM CHECKER
set -euo pipefail
source "$(dirname "$0")/x_server.sh"

if [ "${1:-}" = --on-session-bus ]; then
  # Second stage, inside the session bus: the program, the checker, then Ctrl+Q.
  program=$2 checker=$3 work=$4
  pid=""
  trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true' EXIT
  fail() { echo "FAIL: $*" >&2; [ ! -s "$work/stderr" ] || sed 's/^/  program: /' "$work/stderr" >&2; exit 1; }
  # Qt starts its accessibility bridge only when asked; here no screen reader asks.
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_RUNTIME_DIR="$work/runtime" "$program" 2>"$work/stderr" &
  pid=$!
  windows=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vantrel') || fail "no window appeared"
  for window in $windows; do xdotool windowfocus --sync "$window"; done
  /usr/bin/python3 "$checker" "$pid" || fail "the accessibility check failed"
  xdotool key ctrl+q
  timeout 30 tail --pid="$pid" -f /dev/null || fail "the program was still running 30 s after Ctrl+Q"
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the program exited with status $status"
  ! grep -q Sanitizer "$work/stderr" || fail "a sanitizer reported a fault"
  exit 0
fi

program=$1
checker=$2
work=$(mktemp -d)
x_server=""
window_manager=""
cleanup() {
  [ -z "$window_manager" ] || kill "$window_manager" 2>/dev/null || true
  [ -z "$x_server" ] || kill "$x_server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_x_server "$work" || { echo "FAIL: the X server did not start" >&2; exit 1; }
# A window manager, as on a desktop: it gives the message box the keyboard. It keeps its
# settings and cache in the test's own folder, apart from any other test's.
mkdir -p "$work/wm-home"
HOME="$work/wm-home" XDG_CONFIG_HOME="$work/wm-home/.config" XDG_CACHE_HOME="$work/wm-home/.cache" \
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
window_manager=$!
if ! wait_for_window_manager; then
  echo "FAIL: the window manager did not start" >&2
  sed 's/^/  openbox: /' "$work/openbox.log" >&2
  exit 1
fi

# The program's own leak suppressions must be enough: none come from the test run.
unset LSAN_OPTIONS
mkdir -m 700 "$work/home" "$work/runtime"
# The buses' start-up complaints (no fd limit to raise as an unprivileged user) are noise.
dbus-run-session -- "$0" --on-session-bus "$program" "$checker" "$work" 2> >(grep -v -e '^dbus-daemon\[' -e '^SpiRegistry daemon is running' >&2)
echo "every control has a name and a role over AT-SPI, changes are announced, the menus open from the keyboard, and quick clicks and a refused fill leave the pointer as it should be"
