#!/usr/bin/env bash
# Runs a window test on a real desktop that this script starts and stops itself:
#   wayland  a Wayland compositor (weston, headless) on a private socket, Qt's wayland platform
#   openbox  an X server (Xvfb) with the Openbox window manager, Qt's xcb platform
#   fluxbox, xfwm4, icewm  the same X server with that window manager (IceWM's task bar takes
#            the foot of the screen)
#   framing  the same X server with a window manager that tells nothing of its frame before a
#            window shows: FRAMING_WINDOW_MANAGER names it, FRAME gives its "SIDE TITLE" sizes
#   sway     the sway compositor with one output of SCREEN_SIZE at SWAY_SCALE, shown in an X
#            server (Xvfb) at the top-left of its screen, where screen_pixels reads what the
#            output shows; SCREEN_PIXELS names screen_pixels for the test
# Usage: desktop_window_test.sh DESKTOP TEST [TEST ARGUMENTS...]
# On the X desktops, SCREEN_SIZE (WIDTHxHEIGHT, 1024x768 unless set) sizes the X screen,
# XFT_DPI, when set, gives it that DPI as desktops do (the Xft.dpi resource), and MONITORS,
# when set, splits it into monitors: xrandr --setmonitor arguments, ';' between monitors.
# GTK_FONT, when set, is the desktop font GTK's settings give (as "DejaVu Sans 24").
set -euo pipefail
source "$(dirname "$0")/x_server.sh"
source "$(dirname "$0")/compositor.sh"
desktop=$1
shift
work=$(mktemp -d)
servers=()
cleanup() {
  stop_servers "${servers[@]}"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for log in "$work"/*.log; do [ ! -s "$log" ] || sed "s|^|  $(basename "$log" .log): |" "$log" >&2; done; exit 1; }

mkdir -m 700 "$work/runtime" "$work/home"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
unset DISPLAY WAYLAND_DISPLAY

case "$desktop" in
  wayland)
    socket=vantrel-test
    weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config >"$work/weston.log" 2>&1 &
    servers+=($!)
    for _ in $(seq 300); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
    [ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "the compositor did not start"
    export WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland
    # The graphics driver Qt's Wayland platform loads keeps no frame pointers: under the
    # sanitizer, only full stacks tell its blocks from the program's.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
    ;;
  sway)
    x_server=""
    start_x_server "$work" -screen 0 "${SCREEN_SIZE:-1024x768}x24" || started=no
    servers+=("$x_server")
    [ "${started:-yes}" = yes ] || fail "the X server did not start"
    compositor_pid=""
    sway_display=$DISPLAY
    start_sway "$work" "output * mode ${SCREEN_SIZE:-1024x768} position 0 0 scale ${SWAY_SCALE:-1}" || started=no
    servers+=("$compositor_pid")
    [ "${started:-yes}" = yes ] || fail "the compositor did not start"
    SWAYSOCK=$SWAY_IPC
    export WAYLAND_DISPLAY="$WAYLAND_SOCKET_PATH" QT_QPA_PLATFORM=wayland SWAYSOCK SWAY_SCALE="${SWAY_SCALE:-1}"
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
    ;;
  openbox|fluxbox|xfwm4|icewm|framing)
    # -noreset keeps the resources set below when their client disconnects.
    x_server=""
    start_x_server "$work" -noreset -screen 0 "${SCREEN_SIZE:-1024x768}x24" || started=no
    servers+=("$x_server")
    [ "${started:-yes}" = yes ] || fail "the X server did not start"
    export QT_QPA_PLATFORM=xcb
    if [ -n "${XFT_DPI:-}" ]; then
      echo "Xft.dpi: $XFT_DPI" | xrdb -nocpp -merge - || fail "xrdb could not set Xft.dpi"
    fi
    if [ -n "${MONITORS:-}" ]; then
      IFS=';' read -ra monitors <<<"$MONITORS"
      for monitor in "${monitors[@]}"; do
        # shellcheck disable=SC2086 # a monitor's arguments, split on purpose
        xrandr --setmonitor $monitor || fail "xrandr could not set the monitor $monitor"
      done
    fi
    if [ -n "${GTK_FONT:-}" ]; then
      mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
      printf '[Settings]\ngtk-font-name=%s\n' "$GTK_FONT" >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
    fi
    case "$desktop" in
      openbox) window_manager=(openbox --sm-disable) ;;
      fluxbox) window_manager=(fluxbox) ;;
      # xfwm4 reads its settings from the settings daemon it starts over the session bus: a bus
      # of its own, whose end ends the daemon too.
      xfwm4)
        dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/wm-bus" >"$work/wm-bus.log" 2>&1 &
        servers+=($!)
        for _ in $(seq 300); do [ -S "$work/wm-bus" ] && break; sleep 0.1; done
        window_manager=(env DBUS_SESSION_BUS_ADDRESS="unix:path=$work/wm-bus" NO_AT_BRIDGE=1 xfwm4 --compositor=off) ;;
      icewm) window_manager=(icewm) ;;
      # shellcheck disable=SC2086 # the frame's two sizes, split on purpose
      framing) window_manager=("$FRAMING_WINDOW_MANAGER" $FRAME) ;;
    esac
    "${window_manager[@]}" >"$work/$desktop.log" 2>&1 &
    servers+=($!)
    wait_for_window_manager || fail "the window manager did not start"
    # A task bar is in place once the window manager has taken its room from the work area.
    if [ "$desktop" = icewm ]; then
      full=$(xdpyinfo | sed -n 's/.*dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1, \2/p')
      for _ in $(seq 600); do
        area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= [0-9]*, [0-9]*, \([0-9]*, [0-9]*\).*/\1/p')
        [ -n "$area" ] && [ "$area" != "$full" ] && break
        sleep 0.1
      done
      [ -n "$area" ] && [ "$area" != "$full" ] || fail "the task bar did not take its room"
    fi
    ;;
  *) echo "usage: desktop_window_test.sh wayland|sway|openbox|fluxbox|xfwm4|icewm|framing TEST [ARGUMENTS...]" >&2; exit 2 ;;
esac

status=0
# A session bus of the test's own, as on a desktop: without one, the toolkit's libraries start
# one through the X server that outlives the test.
dbus-run-session -- "$@" >"$work/test.log" 2>&1 || status=$?
cat "$work/test.log"
# Every server must still be running: a test that took one down proved nothing.
for pid in "${servers[@]}"; do kill -0 "$pid" 2>/dev/null || fail "a server the test ran on has ended"; done
[ "$status" -eq 0 ] || { rm -f "$work/test.log"; fail "the test ended with status $status on $desktop"; }
