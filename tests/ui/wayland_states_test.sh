#!/usr/bin/env bash
# The real program on a real Wayland compositor that puts its window in other states, as users
# do it, three times in a row each:
#   weston  weston's desktop nested in an X server (so input is real): the maximise button of
#           the window's title bar, clicked, and weston's own keys, Super+Shift+M (maximise)
#           and Super+Shift+F (full screen). Each time the window must come back to its normal
#           640 x 480 and follow the pointer again.
#   kiosk   weston's kiosk shell, which keeps every window full screen: the window stays there,
#           drawn 1:1 in the middle, and then uses no processor time.
#   sway    sway, headless, asked for full screen over its IPC as a pager asks.
# In every state weston configures with a size, each frame must have exactly that size, and the
# program must keep running. Usage: wayland_states_test.sh weston|kiosk|sway PROGRAM CHECKER
set -euo pipefail
here=$(dirname "$0")
source "$here/x_server.sh"
source "$here/compositor.sh"
desktop=$1 program=$2 checker=$3
app_id=io.github.vantrel.vantrel
work=$(mktemp -d)
servers=() pid=""
cleanup() {
  stop_servers "${servers[@]}" $pid
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $desktop: $*" >&2
  local log
  for log in "$work"/*.log; do [ ! -s "$log" ] || grep -v '^\[' "$log" | sed "s|^|  $(basename "$log" .log): |" >&2; done
  exit 1
}
started() { servers+=("$compositor_pid"); }

unset LSAN_OPTIONS
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
mkdir -m 700 "$work/home" "$work/program-runtime"
# launch SOCKET: the program, with the Wayland traffic of its side in program.log.
launch() {
  env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$1" WAYLAND_DEBUG=client HOME="$work/home" \
    XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/program-runtime" \
    "$program" 2> >(wayland_log >"$work/program.log") &
  pid=$!
}
running() { kill -0 "$pid" 2>/dev/null || fail "the program ended: $(grep -m 1 -i 'error' "$work/program.log" || true)"; }
# wait_for PATTERN [FROM LINE]: waits until the program's log has a line matching PATTERN
# after line FROM, and prints the first such line; 30 s, or WAIT_TENTHS tenths of a second.
wait_for() {
  local pattern=$1 from=${2:-0} line=""
  for _ in $(seq "${WAIT_TENTHS:-300}"); do
    running
    line=$(tail -n +"$((from + 1))" "$work/program.log" | grep -m 1 -E -- "$pattern" || true)
    [ -z "$line" ] || { echo "$line"; return 0; }
    sleep 0.1
  done
  return 1
}
lines() { wc -l <"$work/program.log"; }
# The toplevel's surface and xdg surface, as the log names them.
toplevel() { sed -n 's/.*-> xdg_wm_base@[0-9]*\.get_xdg_surface(new id \(xdg_surface@[0-9]*\), \(wl_surface@[0-9]*\)).*/\1 \2/p' "$work/program.log" | head -n 1; }
# turned_back FROM: waits until the compositor gives the normal state back after line FROM,
# a configure without a size, and the window commits its normal frame, 646 x 513 with the
# title bar's border.
turned_back() {
  local from=$1 normal
  normal=$(wait_for "xdg_toplevel@[0-9]*\.configure\(0, 0, " "$from") || fail "$2: the normal state never came back"
  from=$(grep -n -F -m 1 -- "$normal" "$work/program.log" | cut -d: -f1)
  wait_for "set_window_geometry\(0, 0, 646, 513\)" "$from" >/dev/null || fail "$2: the window did not take its normal size back"
  wait_for "-> $surface\.commit\(\)" "$from" >/dev/null || fail "$2: no frame after the normal state came back"
}
check_frames() { python3 "$checker" "$@" <"$work/program.log" >"$work/frames.txt" || { cat "$work/frames.txt" >&2; fail "a frame broke the configured size"; }; }

case "$desktop" in
  weston)
    x_server=""
    # weston's output takes the screen's top-left 1024 x 640; weston learns that the pointer
    # is on it only when the pointer enters its X window from outside.
    start_x_server "$work" -screen 0 1100x700x24 || { servers+=("$x_server"); fail "the X server did not start"; }
    servers+=("$x_server")
    start_weston "$work" --backend=x11-backend.so --use-pixman --width=1024 --height=640 || { started; fail "weston did not start"; }
    started
    launch "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
    wait_for 'wl_keyboard@[0-9]*\.enter\(' >/dev/null || fail "the window did not get the keyboard"
    read -r xdg surface < <(toplevel)
    # locate: the window's top-left corner on the screen, from where the pointer enters it. The
    # middle of the 1024 x 640 screen is always on the 646 x 513 window, wherever weston put it.
    # weston tells a window the pointer entered only where it comes back in at a new place.
    located=0
    locate() {
      local from enter x=$((512 + located % 2))
      located=$((located + 1))
      xdotool mousemove 1090 690
      from=$(lines)
      xdotool mousemove "$x" 320
      enter=$(wait_for "wl_pointer@[0-9]*\.enter\([0-9]+, $surface, " "$from") || fail "$1: the window does not follow the pointer"
      read -r left top < <(sed 's/.*enter([0-9]*, wl_surface@[0-9]*, \([0-9.]*\), \([0-9.]*\)).*/\1 \2/' <<<"$enter" \
        | awk -v x="$x" '{printf "%d %d\n", x - $1, 320 - $2}')
    }
    locate "at the start"
    for round in 1 2 3; do
      for way in button super+shift+m super+shift+f; do
        what="$way, round $round"
        from=$(lines)
        # A press may reach weston while it still settles the window: as a user would, the
        # same input is given again, up to three times, 10 s apart.
        for attempt in 1 2 3; do
          case "$way" in
            # The maximise button of the title bar the toolkit draws: 18 pixels wide, 13 to the
            # left of the close button, which sits 8 from the right of the 646-pixel-wide frame.
            button) xdotool mousemove $((left + 606)) $((top + 15)) click 1 ;;
            *) xdotool key "$way" ;;
          esac
          changed=$(WAIT_TENTHS=100 wait_for "xdg_toplevel@[0-9]*\.configure\([1-9][0-9]*, [1-9][0-9]*, " "$from") && break
        done
        [ -n "$changed" ] || fail "$what: weston did not change the window's state"
        [ "$attempt" -eq 1 ] || echo "$what: weston changed the state at attempt $attempt"
        turned_back "$from" "$what"
        # Without a click, the pointer reaches the window again where it now is.
        locate "$what"
      done
    done
    check_frames
    echo "weston: the title-bar button, Super+Shift+M and Super+Shift+F, 3 times each, each turned back to 646 x 513"
    ;;
  kiosk)
    start_weston "$work" --backend=headless-backend.so --shell=kiosk-shell.so --width=1024 --height=640 \
      || { started; fail "weston did not start"; }
    started
    launch "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"
    wait_for 'get_xdg_surface' >/dev/null || fail "the window never showed"
    read -r xdg surface < <(toplevel)
    # The kiosk keeps the window full screen: it ends with a frame of the whole screen.
    wait_for "set_window_geometry\(0, 0, 1024, 640\)" >/dev/null || fail "the window never took the screen's size"
    from=$(grep -n -m 1 -E "set_window_geometry\(0, 0, 1024, 640\)" "$work/program.log" | cut -d: -f1)
    wait_for "-> $surface\.commit\(\)" "$from" >/dev/null || fail "no frame at the screen's size"
    # The window asks once for the normal state, which the kiosk may answer with full screen
    # again: one more frame, and then nothing.
    wait_for "-> xdg_toplevel@[0-9]*\.unset_fullscreen\(\)" "$from" >/dev/null || fail "the window never asked for the normal state"
    # Idle, the program must not run: its processor time over 3 s, in clock ticks.
    ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
    before=$(ticks)
    idle_from=$(lines)
    sleep 3
    used=$(( $(ticks) - before ))
    running
    requests=$(tail -n +"$((idle_from + 1))" "$work/program.log" | grep -c -- '-> ' || true)
    [ "$used" -le 10 ] || fail "the idle program used $used clock ticks in 3 s"
    # One answer drawn is an acknowledgement and a frame: a handful of requests, not a loop.
    [ "$requests" -le 8 ] || fail "the idle program sent $requests requests in 3 s"
    check_frames --full-screen 1024x640
    echo "kiosk: full screen at 1024 x 640, then $used clock ticks and $requests requests in 3 s idle"
    ;;
  sway)
    start_sway "$work" || { started; fail "sway did not start"; }
    started
    launch "$WAYLAND_SOCKET_PATH"
    for _ in $(seq 300); do [ -n "$(sway_view "$app_id")" ] && break; sleep 0.1; done
    [ -n "$(sway_view "$app_id")" ] || fail "no window appeared"
    # state: the view's full-screen mode and the size of its window.
    state() { sway_view "$app_id" | python3 -c 'import json, sys; v = json.load(sys.stdin); print(v["fullscreen_mode"], v["window_rect"]["width"], v["window_rect"]["height"])'; }
    normal=$(state)
    [ "${normal#* }" = "640 480" ] || fail "the window opened as $normal"
    for round in 1 2 3; do
      from=$(lines)
      swaymsg -s "$SWAY_IPC" "[app_id=\"$app_id\"] fullscreen enable" >/dev/null || fail "sway refused the request"
      wait_for "xdg_toplevel@[0-9]*\.configure\([1-9]" "$from" >/dev/null || fail "round $round: sway did not change the state"
      for _ in $(seq 300); do [ "$(state)" = "$normal" ] && break; running; sleep 0.1; done
      [ "$(state)" = "$normal" ] || fail "round $round: the window stayed $(state)"
    done
    running
    echo "sway: full screen 3 times, each turned back to $normal"
    ;;
  *) echo "usage: wayland_states_test.sh weston|kiosk|sway PROGRAM CHECKER" >&2; exit 2 ;;
esac
