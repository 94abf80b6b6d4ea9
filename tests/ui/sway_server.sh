# Sourced by the tests that run the program under a real sway compositor.
# start_sway COMPOSITOR LOG: starts sway (headless) with COMPOSITOR/config, its runtime folder
# in COMPOSITOR/runtime and its messages in LOG, and waits until it answers. Its pid is left
# in sway at once, for the caller to stop whatever happens; socket and ipc name its Wayland
# and IPC sockets once it answers. sway refuses to run as root: there it runs as nobody, and
# the caller, as root, still reaches its sockets.
start_sway() {
  local compositor=$1 log=$2 s
  mkdir -m 700 "$compositor/runtime"
  local as_compositor=()
  if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$compositor"
    chmod 644 "$compositor/config"
    chown nobody:nogroup "$compositor/runtime"
    as_compositor=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$compositor" XDG_RUNTIME_DIR="$compositor/runtime" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "${as_compositor[@]}" sway --config "$compositor/config" >"$log" 2>&1 &
  sway=$!
  socket="" ipc=""
  for _ in $(seq 100); do
    for s in "$compositor"/runtime/wayland-*; do [ -S "$s" ] && socket=$s; done
    for s in "$compositor"/runtime/sway-ipc.*.sock; do [ -S "$s" ] && ipc=$s; done
    [ -z "$socket" ] || [ -z "$ipc" ] || return 0
    sleep 0.1
  done
  return 1
}
