# Sourced by the tests that run the program on a real Wayland compositor they start themselves.
# Each start function leaves the compositor's pid in compositor_pid at once, for the caller to
# stop whatever happens, and returns non-zero when the compositor did not come up in time.

# start_sway WORK [CONFIG LINES...]: sway, headless, with its own configuration. Sets
# WAYLAND_SOCKET_PATH and SWAY_IPC once both answer. sway refuses to run as root: there it
# runs as nobody, and the program, as root, still reaches its socket.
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
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/sway" XDG_RUNTIME_DIR="$work/sway/runtime" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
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
# becomes XDG_RUNTIME_DIR; WAYLAND_DISPLAY names the socket once it answers.
start_weston() {
  local work=$1
  shift
  mkdir -p -m 700 "$work/runtime"
  XDG_RUNTIME_DIR="$work/runtime" weston --socket=vantrel-test --idle-time=0 --no-config "$@" \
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
