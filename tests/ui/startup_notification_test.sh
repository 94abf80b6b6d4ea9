#!/usr/bin/env bash
# The real program in a real X server, launched as a desktop launches an entry with
# StartupNotify=true: with DESKTOP_STARTUP_ID set, it must end that startup sequence (a
# "remove:" message with its id) once its window is up, or the launcher's busy feedback
# runs on until it times out. Also at a fractional scale, where the program builds its
# application a second time and the first build must not use up the id. Usage: startup_notification_test.sh PROGRAM LISTENER
set -euo pipefail
source "$(dirname "$0")/x_server.sh"
program=$1
listener=$2
work=$(mktemp -d)
x_server="" listening="" pid=""
cleanup() {
  for p in $pid $listening $x_server; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ ! -s "$work/stderr" ] || sed 's/^/  program: /' "$work/stderr" >&2; exit 1; }

start_x_server "$work" || fail "the X server did not start"

unset LSAN_OPTIONS
mkdir -m 700 "$work/home" "$work/runtime"

launch() {  # launch SCALE: an empty SCALE leaves the toolkit's scale alone
  local scale=$1 startup_id="vantrel-test-$$-${1:-none}_TIME0" status=0
  "$listener" "$startup_id" 60 >"$work/heard" &
  listening=$!
  for _ in $(seq 600); do grep -q '^ready$' "$work/heard" && break; sleep 0.1; done
  grep -q '^ready$' "$work/heard" || fail "the listener did not start"

  env ${scale:+QT_SCALE_FACTOR=$scale} DESKTOP_STARTUP_ID="$startup_id" HOME="$work/home" \
    XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" "$program" 2>"$work/stderr" &
  pid=$!

  wait "$listening" || status=$?
  listening=""
  [ "$status" -eq 0 ] || fail "scale ${scale:-as given}: no 'remove:' message for $startup_id within 60 s; heard:
$(sed 1d "$work/heard")"
  kill -0 "$pid" 2>/dev/null || fail "scale ${scale:-as given}: the program ended instead of showing its window"
  timeout 30 xdotool search --sync --onlyvisible --name '^Vantrel' >/dev/null \
    || fail "scale ${scale:-as given}: the startup sequence ended with no window shown"
  echo "scale ${scale:-as given}: the program ended its startup sequence: $(tail -n 1 "$work/heard")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
}

launch ""
launch 1.75
