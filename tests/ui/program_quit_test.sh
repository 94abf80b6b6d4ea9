#!/usr/bin/env bash
# The real program in a real X server: Ctrl+Q ends the process, with status 0 and no
# sanitizer report. Usage: program_quit_test.sh PROGRAM
set -euo pipefail
source "$(dirname "$0")/x_server.sh"
program=$1
work=$(mktemp -d)
x_server=""
cleanup() {
  [ -z "$x_server" ] || kill "$x_server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ ! -s "$work/stderr" ] || sed 's/^/  program: /' "$work/stderr" >&2; exit 1; }

start_x_server "$work" || fail "the X server did not start"

# The program's own leak suppressions must be enough: none come from the test run.
unset LSAN_OPTIONS
mkdir -m 700 "$work/home" "$work/runtime"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" \
  "$program" 2>"$work/stderr" &
pid=$!

windows=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vantrel') || fail "no window appeared"
for window in $windows; do xdotool windowfocus --sync "$window"; done
xdotool key ctrl+q

timeout 30 tail --pid="$pid" -f /dev/null || fail "the program was still running 30 s after Ctrl+Q"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "the program exited with status $status"
! grep -q Sanitizer "$work/stderr" || fail "a sanitizer reported a fault"
echo "Ctrl+Q ended the program with status 0"
