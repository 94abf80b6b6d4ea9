#!/usr/bin/env bash
# The real program on real Wayland compositors, closed as soon as its window shows: the
# process must end within 2 s every time, with status 0 and no sanitizer report. Under sway
# (headless) the compositor closes the window, as its close binding or a task bar does, 30
# times; under weston (nested in an X server, so the keys are real) Ctrl+Q closes it, 10
# times. Usage: program_close_test.sh PROGRAM
set -euo pipefail
here=$(dirname "$0")
source "$here/x_server.sh"
source "$here/compositor.sh"
program=$1
app_id=io.github.vantrel.vantrel
work=$(mktemp -d)
servers=() pid=""
cleanup() {
  stop_servers "${servers[@]}" $pid
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  local log
  for log in "$work"/*.log; do [ ! -s "$log" ] || grep -v '^\[' "$log" | sed "s|^|  $(basename "$log" .log): |" >&2; done
  exit 1
}

unset LSAN_OPTIONS
# The graphics driver Qt's Wayland platform loads keeps no frame pointers: under the
# sanitizer, only full stacks tell its blocks from the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
mkdir -m 700 "$work/home" "$work/program-runtime"

# launch SOCKET [ENV...]: the program on the compositor at SOCKET.
launch() {
  local socket=$1
  shift
  env -u DISPLAY "$@" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" HOME="$work/home" \
    XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/program-runtime" \
    "$program" 2> >(wayland_log >"$work/program.log") &
  pid=$!
}
# ended WHAT: the program must end within 2 s of its window closing, with status 0.
ended() {
  local status=0 started=$EPOCHREALTIME
  timeout 2 tail -s 0.05 --pid="$pid" -f /dev/null || fail "$1: the program was still running 2 s after its window closed"
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "$1: the program exited with status $status"
  ! grep -q Sanitizer "$work/program.log" || fail "$1: a sanitizer reported a fault"
  longest=$(python3 -c "print(max($longest, $EPOCHREALTIME - $started))")
}

start_sway "$work" || { servers+=("$compositor_pid"); fail "sway did not start"; }
servers+=("$compositor_pid")
longest=0
for round in $(seq 30); do
  launch "$WAYLAND_SOCKET_PATH"
  for _ in $(seq 300); do [ -n "$(sway_view "$app_id")" ] && break; sleep 0.1; done
  [ -n "$(sway_view "$app_id")" ] || fail "sway, round $round: no window appeared within 30 s"
  swaymsg -s "$SWAY_IPC" "[app_id=\"$app_id\"] kill" >/dev/null || fail "sway could not close the window"
  ended "sway, round $round"
done
printf 'sway: 30 closes, each ended within %.2f s\n' "$longest"

x_server=""
start_x_server "$work" -screen 0 1100x700x24 || { servers+=("$x_server"); fail "the X server did not start"; }
servers+=("$x_server")
start_weston "$work" --backend=x11-backend.so --use-pixman --width=1024 --height=640 \
  || { servers+=("$compositor_pid"); fail "weston did not start"; }
servers+=("$compositor_pid")
# The keys go to the X window under the pointer, weston's output.
xdotool mousemove 512 320
longest=0
for round in $(seq 10); do
  launch "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" WAYLAND_DEBUG=client
  # weston gives a new window the keyboard; where it has not within 10 s, the user clicks in
  # the middle of the screen, which the window always covers.
  for tries in $(seq 400); do
    grep -q 'wl_keyboard@[0-9]*\.enter(' "$work/program.log" && break
    [ "$tries" -ne 100 ] || xdotool mousemove 1090 690 mousemove 512 320 click 1
    sleep 0.1
  done
  grep -q 'wl_keyboard@[0-9]*\.enter(' "$work/program.log" || fail "weston, round $round: the window did not get the keyboard within 40 s"
  xdotool key ctrl+q
  ended "weston, round $round"
done
printf 'weston: 10 closes, each ended within %.2f s\n' "$longest"
