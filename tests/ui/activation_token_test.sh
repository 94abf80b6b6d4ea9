#!/usr/bin/env bash
# The real program on a real Wayland compositor, launched as a launcher launches an entry with
# StartupNotify=true: with an activation token from the compositor in XDG_ACTIVATION_TOKEN.
# The compositor (sway, headless) keeps the new window from taking focus on its own, as
# desktops that prevent focus stealing do, and gives focus to a window activated with a valid
# token. Once its window shows, the program must send that token in its activation request on
# the window's surface, and the compositor must then focus the window; otherwise the
# launcher's busy feedback runs on until it times out. Started without a token, the program
# asks for no activation at all. Usage: activation_token_test.sh PROGRAM TOKEN_CLIENT
set -euo pipefail
source "$(dirname "$0")/compositor.sh"
program=$1
token_client=$2
app_id=io.github.vantrel.vantrel
work=$(mktemp -d)
compositor_pid="" pid=""
cleanup() {
  for p in $pid $compositor_pid; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ ! -s "$work/stderr" ] || grep -v '^\[' "$work/stderr" | sed 's/^/  program: /' >&2
  [ ! -s "$work/sway.log" ] || sed 's/^/  sway: /' "$work/sway.log" >&2
  exit 1
}

# The program's window goes to a workspace nobody looks at, so it is not focused when it maps;
# activation with a valid token brings it into focus.
start_sway "$work" "assign [app_id=\"$app_id\"] workspace 2" "focus_on_window_activation focus" || started=no
socket=$WAYLAND_SOCKET_PATH ipc=$SWAY_IPC
# What the compositor starts runs as the compositor does, and writes in its runtime folder.
compositor=$work/sway
[ "${started:-yes}" = yes ] || fail "the compositor did not start"

# Whether the compositor has the program's window, and whether it has focus: "focused",
# "unfocused", or nothing while there is no such window.
window_focus() {
  sway_view "$app_id" | python3 -c '
import json, sys
view = sys.stdin.read()
if view.strip():
    print("focused" if json.loads(view)["focused"] else "unfocused")'
}

unset LSAN_OPTIONS
# The graphics driver Qt's Wayland platform loads keeps no frame pointers: under the
# sanitizer, only full stacks tell its blocks from the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
mkdir -m 700 "$work/home" "$work/runtime"
# launch [TOKEN]: the program, with every Wayland request it sends written to its stderr.
launch() {
  env -u DISPLAY -u DESKTOP_STARTUP_ID -u XDG_ACTIVATION_TOKEN ${1:+XDG_ACTIVATION_TOKEN=$1} QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" \
    WAYLAND_DEBUG=1 HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_RUNTIME_DIR="$work/runtime" "$program" 2>"$work/stderr" &
  pid=$!
  for _ in $(seq 300); do [ -n "$(window_focus)" ] && break; sleep 0.1; done
  [ -n "$(window_focus)" ] || fail "no window appeared within 30 s"
}
# Closes the window as the compositor's close button does: the program must end by itself.
quit() {
  local status=0
  swaymsg -s "$ipc" "[app_id=\"$app_id\"] kill" >/dev/null || fail "the compositor could not close the window"
  timeout 30 tail --pid="$pid" -f /dev/null || fail "the program was still running 30 s after its window was closed"
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the program exited with status $status"
  ! grep -q Sanitizer "$work/stderr" || fail "a sanitizer reported a fault"
}
# The surface of the program's toplevel window, as WAYLAND_DEBUG names it: wl_surface@N, or
# wl_surface#N from libwayland 1.23 on (which also puts the queue's name before the arrow).
toplevel_surface() {
  sed -n 's/.*-> xdg_wm_base[@#][0-9]*\.get_xdg_surface(new id xdg_surface[@#][0-9]*, \(wl_surface[@#][0-9]*\)).*/\1/p' \
    "$work/stderr" | head -n 1
}

# The token as sway's own launcher (its exec command, from sway 1.8 on) hands it to what it
# starts: tied to the seat, which sway 1.10 requires before it focuses a window that shows.
# Older sway gives none there; a client then asks for one, as a launcher program does.
cat >"$compositor/hand-token" <<EOF
#!/bin/sh
printenv XDG_ACTIVATION_TOKEN >$compositor/runtime/token.part
mv $compositor/runtime/token.part $compositor/runtime/token
EOF
chmod 755 "$compositor/hand-token"
swaymsg -s "$ipc" exec "$compositor/hand-token" >"$work/exec.log" 2>&1 || fail "the compositor could not start a command: $(tr -s "\n " " " <"$work/exec.log")"
for _ in $(seq 300); do [ -e "$compositor/runtime/token" ] && break; sleep 0.1; done
token=$(cat "$compositor/runtime/token" 2>/dev/null || true)
if [ -z "$token" ]; then
  token=$(WAYLAND_DISPLAY="$socket" "$token_client" 2>"$work/token.log") \
    || fail "the compositor gave no activation token: $(cat "$work/token.log")"
fi
launch "$token"
request=""
for _ in $(seq 300); do
  request=$(grep -o -m 1 -- '-> xdg_activation_v1[@#][0-9]*\.activate(.*)' "$work/stderr" || true)
  [ -z "$request" ] || break
  sleep 0.1
done
[ -n "$request" ] || fail "no activation request within 30 s of the window showing"
# A compositor ignores activation of a window it has not shown: the request must follow the
# first frame, the first buffer committed on the window's surface.
surface=$(toplevel_surface)
first_frame=$(grep -n -m 1 -F -- "-> $surface.attach(" "$work/stderr" | cut -d: -f1 || true)
request_line=$(grep -n -m 1 -- '-> xdg_activation_v1[@#][0-9]*\.activate(' "$work/stderr" | cut -d: -f1)
[ -n "$first_frame" ] && [ "$request_line" -gt "$first_frame" ] \
  || fail "the activation request came before the window's first frame"
expected="xdg_activation_v1#N.activate(\"$token\", $surface)"
[ "$(sed 's/^-> //; s/[@#][0-9]*\./#N./' <<<"$request")" = "$expected" ] \
  || fail "the activation request was $request, not $expected"
for _ in $(seq 300); do [ "$(window_focus)" = focused ] && break; sleep 0.1; done
[ "$(window_focus)" = focused ] || fail "the compositor did not focus the window it was asked to activate"
quit
echo "with a token: $request, and the compositor focused the window"

launch ""
# The window has shown; an activation request would follow it at once.
sleep 0.5
! grep -q -- '-> xdg_activation_v1[@#]' "$work/stderr" \
  || fail "started without a token, the program asked for activation: $(grep -m 1 -- '-> xdg_activation_v1[@#]' "$work/stderr")"
quit
echo "without a token: no activation request"
