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
app_id=io.github.vantrel.vantrel
program_test "$1"

start_sway "$work" || { servers+=("$compositor_pid"); fail "sway did not start"; }
servers+=("$compositor_pid")
for round in $(seq 30); do
  launch "$WAYLAND_SOCKET_PATH"
  for _ in $(seq 300); do [ -n "$(sway_view "$app_id")" ] && break; sleep 0.1; done
  [ -n "$(sway_view "$app_id")" ] || fail "sway, round $round: no window appeared within 30 s"
  swaymsg -s "$SWAY_IPC" "[app_id=\"$app_id\"] kill" >/dev/null || fail "sway could not close the window"
  ended "sway, round $round"
done
printf 'sway: 30 closes, each ended within %.2f s\n' "$longest"

start_nested_weston
# The keys go to the X window under the pointer, weston's output.
xdotool mousemove 512 320
longest=0
for round in $(seq 10); do
  launch "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" WAYLAND_DEBUG=client
  # weston gives a new window the keyboard; where it has not, the user clicks in the middle
  # of the screen, which the window covers once it shows: every 10 s, since a slow start may
  # not show it by the first click.
  for tries in $(seq 900); do
    grep -q 'wl_keyboard@[0-9]*\.enter(' "$work/program.log" && break
    [ $((tries % 100)) -ne 0 ] || xdotool mousemove 1090 690 mousemove 512 320 click 1
    sleep 0.1
  done
  grep -q 'wl_keyboard@[0-9]*\.enter(' "$work/program.log" || fail "weston, round $round: the window did not get the keyboard within 90 s"
  xdotool key ctrl+q
  ended "weston, round $round"
done
printf 'weston: 10 closes, each ended within %.2f s\n' "$longest"
