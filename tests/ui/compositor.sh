# Sourced by the tests that run the program on a real Wayland compositor they start themselves.
# Each start function leaves the compositor's pid in compositor_pid at once, for the caller to
# stop whatever happens, and returns non-zero when the compositor did not come up in time.

# start_sway WORK [CONFIG LINES...]: sway, headless, with its own configuration. Sets
# WAYLAND_SOCKET_PATH and SWAY_IPC once both answer. sway refuses to run as root: there it
# runs as nobody, and the program, as root, still reaches its socket. With sway_display set
# to an X display, sway shows its output in a window at the top-left of that display's
# screen instead, where what the output shows can be read back.
start_sway() {
  local work=$1 s
  shift
  mkdir -p "$work/sway/runtime"
  chmod 700 "$work/sway/runtime"
  { echo "xwayland disable"; printf '%s\n' "$@"; } >"$work/sway/config"
  local as_compositor=()
  if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$work" "$work/sway"
    chmod 644 "$work/sway/config"
    chown nobody:nogroup "$work/sway/runtime"
    as_compositor=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  local backend=(-u DISPLAY WLR_BACKENDS=headless)
  [ -z "${sway_display:-}" ] || backend=(DISPLAY="$sway_display" WLR_BACKENDS=x11)
  env -u WAYLAND_DISPLAY "${backend[@]}" HOME="$work/sway" XDG_RUNTIME_DIR="$work/sway/runtime" \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_compositor[@]}" sway --config "$work/sway/config" >"$work/sway.log" 2>&1 &
  compositor_pid=$!
  WAYLAND_SOCKET_PATH="" SWAY_IPC=""
  for _ in $(seq 300); do
    for s in "$work"/sway/runtime/wayland-*; do [ -S "$s" ] && WAYLAND_SOCKET_PATH=$s; done
    for s in "$work"/sway/runtime/sway-ipc.*.sock; do [ -S "$s" ] && SWAY_IPC=$s; done
    [ -z "$WAYLAND_SOCKET_PATH" ] || [ -z "$SWAY_IPC" ] || return 0
    sleep 0.1
  done
  return 1
}

# sway_view APP_ID: prints the sway tree's node of the window with that app id as JSON, or
# nothing while there is none.
sway_view() {
  swaymsg -s "$SWAY_IPC" -t get_tree 2>/dev/null | python3 -c '
import json, sys
def views(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from views(child)
for view in views(json.load(sys.stdin)):
    if view.get("app_id") == sys.argv[1]:
        print(json.dumps(view))' "$1"
}

# start_weston WORK [WESTON OPTIONS...]: weston on a socket of its own in WORK/runtime, which
# becomes XDG_RUNTIME_DIR; WAYLAND_DISPLAY names the socket once it answers. Its shell shows
# windows at once, without fading or zooming them in or out, so that what the screen shows of
# a window is what the window drew.
start_weston() {
  local work=$1
  shift
  mkdir -p -m 700 "$work/runtime"
  printf '[shell]\nanimation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n' \
    >"$work/weston.ini"
  XDG_RUNTIME_DIR="$work/runtime" weston --socket=vantrel-test --idle-time=0 --config="$work/weston.ini" "$@" \
    >"$work/weston.log" 2>&1 &
  compositor_pid=$!
  for _ in $(seq 300); do
    if [ -S "$work/runtime/vantrel-test" ]; then
      export XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=vantrel-test
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# wayland_log: copies a client's WAYLAND_DEBUG lines with its objects named interface@id,
# whichever Wayland library printed them: newer ones print interface#id, after the name of the
# event queue.
wayland_log() { sed -u -E 's/\{[^}]*\} *//; s/([a-z0-9_]+)#([0-9]+)/\1@\2/g'; }

# The tests that run the real program on compositors they start share these. program_test
# PROGRAM makes the work folder, stops every server in servers and the program at pid when the
# test ends, however it ends, and readies the program's sanitizer. fail prints the cause, the
# subject in fail_subject first when set, and the logs in the work folder; every line the
# program's Wayland traffic printed is left out.
program_test() {
  program=$1
  work=$(mktemp -d)
  servers=() pid=""
  trap end_program_test EXIT
  unset LSAN_OPTIONS
  # The graphics driver Qt's Wayland platform loads keeps no frame pointers: under the
  # sanitizer, only full stacks tell its blocks from the program's.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
  mkdir -m 700 "$work/home" "$work/program-runtime"
}
end_program_test() {
  stop_servers "${servers[@]}" $pid
  rm -rf "$work"
}
fail() {
  echo "FAIL: ${fail_subject:+$fail_subject: }$*" >&2
  local log
  for log in "$work"/*.log; do [ ! -s "$log" ] || grep -v '^\[' "$log" | sed "s|^|  $(basename "$log" .log): |" >&2; done
  exit 1
}

# launch SOCKET [ENV...]: the program on the compositor at SOCKET, its pid in pid, what it
# prints in program.log, its Wayland traffic too where WAYLAND_DEBUG is among ENV.
launch() {
  local socket=$1
  shift
  # Emptied first: the log of a program launched before must not be read as this one's.
  : >"$work/program.log"
  env -u DISPLAY "$@" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" HOME="$work/home" \
    XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/program-runtime" \
    "$program" 2> >(wayland_log >"$work/program.log") &
  pid=$!
}

# ended WHAT: the program must end within 2 s, with status 0 and no sanitizer report; the
# longest time it took so far is kept in longest. A sanitizer build checks the whole heap for
# leaks before it exits, which can take longer on a busy machine: it gets 30 s, and the
# release build holds the 2 s.
longest=0
ended() {
  local status=0 started=$EPOCHREALTIME limit=2
  ! ldd "$program" | grep -q libasan || limit=30
  timeout "$limit" tail -s 0.05 --pid="$pid" -f /dev/null || fail "$1: the program was still running $limit s after its window closed"
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "$1: the program exited with status $status"
  ! grep -q Sanitizer "$work/program.log" || fail "$1: a sanitizer reported a fault"
  longest=$(python3 -c "print(max($longest, $EPOCHREALTIME - $started))")
}

# start_nested_weston: an X server with weston's desktop in an X window on it, weston's output
# the screen's top-left 1024 x 640, so that xdotool's input is real; both join servers.
start_nested_weston() {
  x_server=""
  start_x_server "$work" -screen 0 1100x700x24 || { servers+=("$x_server"); fail "the X server did not start"; }
  servers+=("$x_server")
  start_weston "$work" --backend=x11-backend.so --use-pixman --width=1024 --height=640 \
    || { servers+=("$compositor_pid"); fail "weston did not start"; }
  servers+=("$compositor_pid")
}
