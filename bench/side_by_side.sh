#!/usr/bin/env bash
# The program beside a bare toolkit window and mtPaint in real X servers, in one run so the
# machine's load falls on all of them alike. Each case gets an Xvfb of its own (no window
# manager): the program is started, clicked once where a click changes nothing, and then
# one xdotool client sends the moves of a stroke, MOVES of them PACE seconds apart.
#
# Usage: bench/side_by_side.sh BUILD_DIR [REPEATS]   (a Release build with the benchmarks)
# Environment: MOVES (1000), PACE (0.0025), STARTS (21) launches of each program for the
# start-up time besides those of the strokes, CALLGRIND=0 to skip the instruction counts,
# SHOTS=FOLDER to keep a screenshot of each case after its stroke (to check the strokes),
# NAMES to run only some of vantrel, bare and mtpaint (no ratios then), KEEP=FOLDER to keep
# the callgrind files.
#
# Prints, per stroke (hover, pen, line) and program: CPU time of the program and of its X
# server per move from /proc (all threads, nanosecond run times), the median over REPEATS;
# then the time from launch to the first mapped window and the resident memory after
# start-up; then, unless skipped, instructions per move of the program and of its X server
# counted by callgrind around the moves only, and the program's instructions from launch to
# its request to map the window (the two toolkit programs). The ratios of the goals close
# the report.
set -euo pipefail
build=$(realpath "${1:?usage: side_by_side.sh BUILD_DIR [REPEATS]}")
repeats=${2:-3}
moves=${MOVES:-1000}
pace=${PACE:-0.0025}
starts=${STARTS:-21}
callgrind=${CALLGRIND:-1}
vantrel=$build/ui/vantrel
bare=$build/bench/bare_window
map_watch=$build/bench/map_watch
for tool in "$vantrel" "$bare" "$map_watch"; do
  [ -x "$tool" ] || { echo "side_by_side: $tool is missing; build BUILD_DIR first" >&2; exit 2; }
done
command -v mtpaint >/dev/null || { echo "side_by_side: mtpaint is not installed" >&2; exit 2; }

work=$(mktemp -d)
x_server=""
program=""
stop_all() {
  # The program is map_watch's child, not the shell's: its end is waited for by its pid.
  [ -z "$program" ] || { kill "$program" 2>/dev/null || true; timeout 120 tail --pid="$program" -f /dev/null || true; }
  [ -z "$x_server" ] || { kill "$x_server" 2>/dev/null || true; wait "$x_server" 2>/dev/null || true; }
  program=""
  x_server=""
}
cleanup() { stop_all; rm -rf "$work"; }
trap cleanup EXIT

# Nanoseconds a process has run, all its threads together.
run_ns() {
  local total=0 task
  for task in /proc/"$1"/task/*/schedstat; do
    read -r ns _ <"$task" 2>/dev/null || continue
    total=$((total + ns))
  done
  echo "$total"
}

# Waits until neither the program nor its server has run for 200 ms.
wait_idle() {
  local before after tries
  after="$(run_ns "$program") $(run_ns "$x_server")"
  for tries in $(seq 100); do
    before=$after
    sleep 0.2
    after="$(run_ns "$program") $(run_ns "$x_server")"
    [ "$before" != "$after" ] || return 0
  done
}

# start_server [WRAPPER...]: an Xvfb of its own, optionally run under a tool.
start_server() {
  rm -f "$work/display"
  "$@" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  x_server=$!
  local tries
  for tries in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "side_by_side: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(cat "$work/display")"
}

# start_program NAME [WRAPPER...]: starts it through map_watch; sets program, started_ms and
# origin (the window's top-left on the screen).
start_program() {
  local name=$1 window
  shift
  local command
  case "$name" in
    vantrel) command=("$vantrel") ;;
    bare) command=("$bare") ;;
    mtpaint) command=(mtpaint) ;;
  esac
  mkdir -p "$work/home"
  read -r program window started_ms < <(HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_RUNTIME_DIR="$work/runtime" "$map_watch" "$@" "${command[@]}" 2>"$work/program.log")
  origin=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
}

# click X Y: a click at window coordinates.
click() { xdotool mousemove $((ox + $1)) $((oy + $2)) click 1; }

# The area each program's moves zig-zag over, in window coordinates (left top right bottom),
# and a place where a click changes nothing (the status bar, a label).
area_of() {
  case "$1" in
    vantrel) echo "40 60 520 400" ;;
    bare) echo "60 60 580 420" ;;
    mtpaint) echo "100 110 600 350" ;;
  esac
}
neutral_of() {
  case "$1" in
    vantrel) echo "400 470" ;;
    bare) echo "320 240" ;;
    mtpaint) echo "300 390" ;;
  esac
}

# prepare NAME STROKE: the click that every case starts with, then the tool and anchor.
prepare() {
  local name=$1 stroke=$2
  read -r nx ny < <(neutral_of "$name")
  click "$nx" "$ny"
  case "$name:$stroke" in
    vantrel:pen) click 348 412 ;;                  # colour 20, so the stroke shows
    vantrel:line) click 348 412; click 12 31; click 60 70 ;;  # colour 20, Line, the anchor
    mtpaint:pen) click 16 78 ;;                    # the paint tool
    mtpaint:line) click 114 78; click 110 120 ;;   # the line tool, then the anchor
  esac
}

# The xdotool commands of one stroke: MOVES moves in rows 16 pixels apart, 7 pixels a move.
stroke_commands() {
  local name=$1 stroke=$2 left top right bottom x y dx=7 i
  read -r left top right bottom < <(area_of "$name")
  x=$left
  y=$top
  [ "$stroke" != pen ] || echo "mousemove $((ox + x)) $((oy + y)) mousedown 1"
  for ((i = 0; i < moves; ++i)); do
    x=$((x + dx))
    if ((x > right || x < left)); then
      dx=$((-dx))
      x=$((x + 2 * dx))
      y=$((y + 16))
      ((y <= bottom)) || y=$top
    fi
    echo "mousemove $((ox + x)) $((oy + y)) sleep $pace"
  done
  [ "$stroke" != pen ] || echo "mouseup 1"
}

# One measured case; appends "program_ns server_ns" per move to results/NAME-STROKE.
measure() {
  local name=$1 stroke=$2 p0 x0 p1 x1
  start_server
  start_program "$name"
  read -r ox oy <<<"$origin"
  echo "$started_ms" >>"$work/startup-$name"
  wait_idle
  [ "$stroke" != hover ] || awk '/VmRSS/ {print $2}' /proc/"$program"/status >>"$work/rss-$name"
  prepare "$name" "$stroke"
  wait_idle
  stroke_commands "$name" "$stroke" | tr '\n' ' ' >"$work/commands"
  p0=$(run_ns "$program"); x0=$(run_ns "$x_server")
  # shellcheck disable=SC2046
  xdotool $(cat "$work/commands")
  wait_idle
  p1=$(run_ns "$program"); x1=$(run_ns "$x_server")
  echo "$(((p1 - p0) / moves)) $(((x1 - x0) / moves))" >>"$work/cpu-$name-$stroke"
  [ -z "${SHOTS:-}" ] || xwd -root -silent >"$SHOTS/$name-$stroke.xwd"
  stop_all
}

# One counted case: the program and its server under callgrind, counting only the moves.
count() {
  local name=$1 stroke=$2 server_pid
  start_server valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/server.out"
  server_pid=$x_server
  start_program "$name" valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/program.out"
  read -r ox oy <<<"$origin"
  wait_idle
  prepare "$name" "$stroke"
  wait_idle
  stroke_commands "$name" "$stroke" | tr '\n' ' ' >"$work/commands"
  callgrind_control -i on "$program" >/dev/null 2>&1
  callgrind_control -i on "$server_pid" >/dev/null 2>&1
  # shellcheck disable=SC2046
  xdotool $(cat "$work/commands")
  wait_idle
  callgrind_control -i off "$program" >/dev/null 2>&1
  callgrind_control -i off "$server_pid" >/dev/null 2>&1
  stop_all
  local p s
  p=$(awk '/^totals:/ {print $2}' "$work/program.out")
  s=$(awk '/^totals:/ {print $2}' "$work/server.out")
  echo "$((p / moves)) $((s / moves))" >"$work/ir-$name-$stroke"
  if [ -n "${KEEP:-}" ]; then
    mv "$work/program.out" "$KEEP/$name-$stroke.program.callgrind"
    mv "$work/server.out" "$KEEP/$name-$stroke.server.callgrind"
  fi
  rm -f "$work"/program.out* "$work"/server.out*
}

# The program's instructions from launch to its first request to map a window: callgrind
# writes a first part of its counts just before the toolkit calls xcb_map_window.
count_startup() {
  local name=$1
  start_server
  start_program "$name" valgrind --tool=callgrind --dump-before=xcb_map_window --callgrind-out-file="$work/startup.out"
  stop_all
  awk '/^(summary|totals):/ {print $2; exit}' "$work/startup.out.1" >"$work/ir-startup-$name"
  rm -f "$work"/startup.out*
}

# One launch for the start-up time alone: a start-up varies by several per cent from one to
# the next, more than the programs differ, so it takes more samples than the strokes give.
launch() {
  start_server
  start_program "$1"
  echo "$started_ms" >>"$work/startup-$1"
  stop_all
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
column_median() { awk -v c="$2" '{print $c}' "$1" | median; }

read -r -a names <<<"${NAMES:-vantrel bare mtpaint}"
strokes=(hover pen line)
for ((r = 0; r < repeats; ++r)); do
  for stroke in "${strokes[@]}"; do
    for name in "${names[@]}"; do measure "$name" "$stroke"; done
  done
done
if ((repeats > 0)); then
  for ((r = 0; r < starts; ++r)); do
    for name in "${names[@]}"; do launch "$name"; done
  done
fi
if [ "$callgrind" = 1 ]; then
  for stroke in "${strokes[@]}"; do
    for name in "${names[@]}"; do count "$name" "$stroke"; done
  done
  for name in "${names[@]}"; do [ "$name" = mtpaint ] || count_startup "$name"; done
fi

# per_move_row KIND STROKE NAME PROGRAM SERVER: one row of a per-move table, in thousandths
# of what is counted; the figures are kept as KIND_NAME_STROKE_p (program) and _t (total).
per_move_row() {
  local kind=$1 stroke=$2 name=$3 p=$4 s=$5
  printf '%-8s %-8s %9.1f %9.1f %9.1f\n' "$stroke" "$name" "$(bc -l <<<"$p / 1000")" \
    "$(bc -l <<<"$s / 1000")" "$(bc -l <<<"($p + $s) / 1000")"
  eval "${kind}_${name}_${stroke}_p=$p ${kind}_${name}_${stroke}_t=$((p + s))"
}

if ((repeats > 0)); then
  echo "CPU per move, median of $repeats ($moves moves, $pace s apart), microseconds"
  printf '%-8s %-8s %9s %9s %9s\n' stroke program program server total
  for stroke in "${strokes[@]}"; do
    for name in "${names[@]}"; do
      per_move_row cpu "$stroke" "$name" "$(column_median "$work/cpu-$name-$stroke" 1)" \
        "$(column_median "$work/cpu-$name-$stroke" 2)"
    done
  done
  echo
  echo "Start-up to the first mapped window (median of $((3 * repeats + starts)), ms) and resident memory after start-up (median, KiB)"
  for name in "${names[@]}"; do
    up=$(median <"$work/startup-$name")
    rss=$(median <"$work/rss-$name")
    printf '%-8s %9s ms %9s KiB\n' "$name" "$up" "$rss"
    eval "up_$name=$up rss_$name=$rss"
  done
fi
if [ "$callgrind" = 1 ]; then
  echo
  echo "Instructions per move (callgrind, the moves only), thousands"
  printf '%-8s %-8s %9s %9s %9s\n' stroke program program server total
  for stroke in "${strokes[@]}"; do
    for name in "${names[@]}"; do
      read -r p s <"$work/ir-$name-$stroke"
      per_move_row ir "$stroke" "$name" "$p" "$s"
    done
  done
  echo
  echo "Instructions from launch to the map request (callgrind), millions"
  for name in "${names[@]}"; do
    [ "$name" != mtpaint ] || continue
    read -r n <"$work/ir-startup-$name"
    printf '%-8s %9.1f\n' "$name" "$(bc -l <<<"$n / 1000000")"
    eval "ir_startup_$name=$n"
  done
fi
[ "${#names[@]}" -eq 3 ] && ((repeats > 0)) || exit 0
echo
echo "Ratios (goal in brackets)"
ratio() { bc -l <<<"scale=2; $1 / $2"; }
printf 'pen, with the server, against mtPaint      %s (<= 0.5)\n' "$(ratio "$cpu_vantrel_pen_t" "$cpu_mtpaint_pen_t")"
printf 'line, with the server, against mtPaint     %s (<= 0.45)\n' "$(ratio "$cpu_vantrel_line_t" "$cpu_mtpaint_line_t")"
printf 'hover, program, against the bare window    %sx (<= 1.5x)\n' "$(ratio "$cpu_vantrel_hover_p" "$cpu_bare_hover_p")"
printf 'start-up, against the bare window          %sx (<= 1.0x)\n' "$(ratio "$up_vantrel" "$up_bare")"
printf 'memory above the bare window               %s MiB (<= 1)\n' "$(bc -l <<<"scale=2; ($rss_vantrel - $rss_bare) / 1024")"
if [ "$callgrind" = 1 ]; then
  printf 'instructions, pen, with the server, against mtPaint    %s\n' "$(ratio "$ir_vantrel_pen_t" "$ir_mtpaint_pen_t")"
  printf 'instructions, line, with the server, against mtPaint   %s\n' "$(ratio "$ir_vantrel_line_t" "$ir_mtpaint_line_t")"
  printf 'instructions, hover, program, against the bare window  %sx\n' "$(ratio "$ir_vantrel_hover_p" "$ir_bare_hover_p")"
  printf 'instructions, start-up, against the bare window        %sx\n' "$(ratio "$ir_startup_vantrel" "$ir_startup_bare")"
fi
