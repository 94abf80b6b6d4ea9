#!/usr/bin/env bash
# The real program in a real X server, started with arguments as a user might pass them: its
# window still opens, and one line on standard error names what was ignored and points to
# File → Open. Started without arguments, it says nothing of them.
# Usage: ignored_arguments_test.sh PROGRAM
set -euo pipefail
source "$(dirname "$0")/x_server.sh"
program=$1
work=$(mktemp -d)
x_server="" pid=""
cleanup() {
  for p in $pid $x_server; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ ! -s "$work/stderr" ] || sed 's/^/  program: /' "$work/stderr" >&2; exit 1; }

start_x_server "$work" || fail "the X server did not start"
mkdir -m 700 "$work/home" "$work/runtime"

# check EXPECTED_LINE ARGUMENTS...: the window opens, the program's own lines on standard
# error are EXPECTED_LINE alone (none when it is empty), and Ctrl+Q still ends it with 0.
check() {
  local expected=$1 status=0
  shift
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" \
    "$program" "$@" 2>"$work/stderr" &
  pid=$!
  windows=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vantrel') || fail "no window appeared for: $*"
  for window in $windows; do xdotool windowfocus --sync "$window"; done
  xdotool key ctrl+q
  timeout 30 tail --pid="$pid" -f /dev/null || fail "the program was still running 30 s after Ctrl+Q"
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the program exited with status $status for: $*"
  [ "$(grep '^vantrel:' "$work/stderr" || true)" = "$expected" ] \
    || fail "for arguments ($*), its lines were not: $expected"
}

advice=": the program takes no arguments; open a picture with File → Open"
check "vantrel: ignored \"picture.vtl\"$advice" picture.vtl
check "vantrel: ignored \"--help\" \"--version\" \"a picture.vtl\"$advice" --help --version "a picture.vtl"
# A control character would reach the user's terminal as it is.
check "vantrel: ignored \"?[2Jcleared\"$advice" $'\033[2Jcleared'
check ""
echo "arguments were named in one line, and the window opened each time"
