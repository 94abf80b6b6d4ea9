# Sourced by the tests that run the program in a real X server or compositor.
# start_x_server WORK [XVFB OPTIONS...]: starts Xvfb on a display it picks itself, its
# messages in WORK/xvfb.log, and waits until it answers. Its pid is left in x_server at once,
# for the caller to stop whatever happens; DISPLAY names it once it answers. The screen is
# 1024 x 768 unless the options say otherwise.
start_x_server() {
  local work=$1 tries
  shift
  [ $# -gt 0 ] || set -- -screen 0 1024x768x24
  Xvfb -displayfd 3 "$@" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  x_server=$!
  for tries in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || return 1
  export DISPLAY=":$(cat "$work/display")"
}

# wait_for_window_manager: waits until a window manager has claimed the screen's
# supporting-WM window, for up to a minute, as a busy machine may take; fails otherwise.
wait_for_window_manager() {
  for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  return 1
}

# stop_servers PID...: stops the servers, the last started first, since a window manager or
# compositor may hang in its own shutdown once the X server it runs on is gone. One that is
# still running 10 s after it was asked to end is killed.
stop_servers() {
  local i pid
  for (( i = $#; i > 0; i-- )); do
    pid=${!i}
    kill "$pid" 2>/dev/null || continue
    timeout 10 tail -s 0.05 --pid="$pid" -f /dev/null || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
