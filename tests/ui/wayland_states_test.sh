#!/usr/bin/env bash
# The real program on a real Wayland compositor that puts its window in other states, as users
# do it, three times in a row each:
#   weston  weston's desktop nested in an X server (so input is real). weston draws no title
#           bars, so the window draws its own title strip, which offers no maximise: clicks on
#           every place its right end could have a maximise box and a double click change
#           neither its state nor its size, a drag moves it, its minimise box minimises and its
#           close box ends the program. weston's own keys, Super+Shift+M (maximise) and
#           Super+Shift+F (full screen), each time bring the window back to its normal size,
#           following the pointer, and drawn as before, a painted cell and all.
#   kiosk   weston's kiosk shell, which keeps every window full screen: the window stays there,
#           drawn 1:1 in the middle, and then uses no processor time.
#   sway    sway, headless, asked for full screen over its IPC as a pager asks. sway draws the
#           title bar: the window is 640 x 480, with no strip of its own.
# In every state weston configures with a size, each frame must have exactly that size, and the
# program must keep running.
# Usage: wayland_states_test.sh weston|kiosk|sway PROGRAM CHECKER SCREEN_PIXELS WINDOW_IMAGE
set -euo pipefail
here=$(dirname "$0")
source "$here/x_server.sh"
source "$here/compositor.sh"
desktop=$1 checker=$3 screen_pixels=$4 window_image=$5
app_id=io.github.vantrel.vantrel
fail_subject=$desktop
program_test "$2"
started() { servers+=("$compositor_pid"); }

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
# quiet_for_a_second: waits until the program has sent no request for a second; 30 s.
quiet_for_a_second() {
  local sent last=-1 quiet=0
  for _ in $(seq 300); do
    running
    sent=$(grep -c -- '-> ' "$work/program.log" || true)
    if [ "$sent" = "$last" ]; then
      quiet=$((quiet + 1))
      [ "$quiet" -lt 10 ] || return 0
    else
      quiet=0 last=$sent
    fi
    sleep 0.1
  done
  return 1
}
# The toplevel's surface and xdg surface, as the log names them.
toplevel() { sed -n 's/.*-> xdg_wm_base@[0-9]*\.get_xdg_surface(new id \(xdg_surface@[0-9]*\), \(wl_surface@[0-9]*\)).*/\1 \2/p' "$work/program.log" | head -n 1; }
# turned_back FROM WHAT: waits until the compositor gives the normal state back after line
# FROM, a configure without a size, and the window commits its normal frame.
turned_back() {
  local from=$1 normal
  normal=$(wait_for "xdg_toplevel@[0-9]*\.configure\(0, 0, " "$from") || fail "$2: the normal state never came back"
  from=$(grep -n -F -m 1 -- "$normal" "$work/program.log" | cut -d: -f1)
  wait_for "set_window_geometry\(0, 0, $normal_size\)" "$from" >/dev/null || fail "$2: the window did not take its normal size back"
  wait_for "-> $surface\.commit\(\)" "$from" >/dev/null || fail "$2: no frame after the normal state came back"
}
check_frames() { python3 "$checker" "$@" <"$work/program.log" >"$work/frames.txt" || { cat "$work/frames.txt" >&2; fail "a frame broke the configured size"; }; }

case "$desktop" in
  weston)
    start_nested_weston
    # open WHAT: the program, once weston gave its window the keyboard; its surfaces in xdg and
    # surface, its normal size in normal_size ("WIDTH, HEIGHT") and the height of its title
    # strip in strip, the height the strip adds to the 640 x 480 window.
    open() {
      launch "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" WAYLAND_DEBUG=client
      wait_for 'wl_keyboard@[0-9]*\.enter\(' >/dev/null || fail "$1: the window did not get the keyboard"
      read -r xdg surface < <(toplevel)
      normal_size=$(sed -n 's/.*-> xdg_surface@[0-9]*\.set_window_geometry(0, 0, \([0-9]*, [0-9]*\)).*/\1/p' "$work/program.log" | head -n 1)
      [ "${normal_size%,*}" = 640 ] || fail "$1: the window is $normal_size wide, with a frame round it"
      strip=$(( ${normal_size#* } - 480 ))
      [ "$strip" -ge 16 ] || fail "$1: the window drew no title strip: it is $normal_size"
    }
    # locate WHAT: the window's top-left corner on the screen, in left and top, from where the
    # pointer enters it. The middle of the 1024 x 640 screen is always on the window, wherever
    # weston put it. weston tells a window the pointer entered only where it comes back in at
    # a new place.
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
    # away: the pointer on weston's panel, off the window. weston does not take the pointer
    # from a window when it leaves weston's own X window.
    away() { xdotool mousemove 1000 10; }
    # window_image FILE: what the screen shows of the window now.
    window_image() { "$screen_pixels" "$left" "$top" 640 "${normal_size#* }" >"$1" || fail "the screen could not be read"; }
    # settled NAME: the window as drawn once the pointer left it, which takes the canvas's
    # cursor outline away, and the window has drawn that: two pictures alike in a row.
    settled() {
      local from
      from=$(lines)
      away
      wait_for "wl_pointer@[0-9]*\.leave\([0-9]+, $surface\)" "$from" >/dev/null || fail "the pointer did not leave the window"
      window_image "$work/$1.ppm"
      for _ in $(seq 300); do
        window_image "$work/latest.ppm"
        cmp -s "$work/latest.ppm" "$work/$1.ppm" && return 0
        mv "$work/latest.ppm" "$work/$1.ppm"
        sleep 0.1
      done
      fail "the window never stopped changing"
    }
    # drawn_as NAME WHAT: waits until the window is drawn exactly as in NAME, once the pointer
    # was last on the canvas where the cell was painted, as then: the status text reads the
    # cell under the pointer.
    drawn_as() {
      local from
      from=$(lines)
      xdotool mousemove $((left + 300)) $((top + swatches - 100))
      wait_for "wl_pointer@[0-9]*\.(enter|motion)\(.* 300\.0+, $((swatches - 100))\.0+\)" "$from" >/dev/null \
        || fail "$2: the window does not follow the pointer"
      away
      for _ in $(seq 300); do
        window_image "$work/latest.ppm"
        cmp -s "$work/latest.ppm" "$work/$1.ppm" && return 0
        running
        sleep 0.1
      done
      fail "$2: the window is not drawn as before (the picture, or the client area 1:1)"
    }
    # no_state_change FROM WHAT: nothing since line FROM put the window in another state, gave
    # it another size or moved it; the window is located again first, which the compositor
    # answers only after all the input before it.
    no_state_change() {
      local was="$left $top"
      locate "$2"
      ! tail -n +"$(($1 + 1))" "$work/program.log" | grep -q -E "xdg_toplevel@[0-9]*\.configure\([1-9]" \
        || fail "$2: weston changed the window's state"
      ! tail -n +"$(($1 + 1))" "$work/program.log" | grep "set_window_geometry" | grep -v -q -F "(0, 0, $normal_size)" \
        || fail "$2: the window changed its size"
      [ "$left $top" = "$was" ] || fail "$2: the window moved from $was to $left $top"
    }

    open "at the start"
    locate "at the start"
    # A cell painted in the colour of swatch 14, found below the canvas of the new picture.
    settled blank
    swatches=$(python3 "$window_image" swatch-row "$work/blank.ppm" 300)
    xdotool mousemove $((left + 14 * 17 + 8)) $((top + swatches)) click 1
    xdotool mousemove $((left + 300)) $((top + swatches - 100)) click 1
    settled painted
    ! cmp -s "$work/blank.ppm" "$work/painted.ppm" || fail "the click on the canvas painted nothing"

    # The strip's right end, left of its minimise and close boxes (squares as high as the
    # strip), where a title bar may have a maximise box: a click on every third pixel of
    # three rows, then a double click on the strip's middle.
    from=$(lines)
    clicks=0
    for y in 2 $((strip / 2)) $((strip - 3)); do
      for x in $(seq $((640 - 6 * strip)) 3 $((640 - 2 * strip - 1))); do
        xdotool mousemove $((left + x)) $((top + y)) click 1
        clicks=$((clicks + 1))
      done
    done
    xdotool mousemove $((left + 320)) $((top + strip / 2)) click --repeat 2 --delay 80 1
    no_state_change "$from" "clicks on the title strip"
    drawn_as painted "clicks on the title strip"

    # A drag of the strip moves the window by as much as the pointer moved, once weston has
    # taken the pointer for the move.
    from=$(lines)
    xdotool mousemove $((left + 200)) $((top + strip / 2)) mousedown 1
    wait_for "-> xdg_toplevel@[0-9]*\.move\(" "$from" >/dev/null || fail "a press on the title strip did not ask to move the window"
    wait_for "wl_pointer@[0-9]*\.leave\([0-9]+, $surface\)" "$from" >/dev/null || fail "weston did not take the pointer for the move"
    from=$(lines)
    was="$((left - 40)) $((top + 30))"
    xdotool mousemove $((left + 180)) $((top + strip / 2 + 15)) mousemove $((left + 160)) $((top + strip / 2 + 30)) mouseup 1
    # The move ends with the pointer given back to the window, at the point of the press.
    enter=$(wait_for "wl_pointer@[0-9]*\.enter\([0-9]+, $surface, " "$from") || fail "weston did not end the move"
    [ "$(sed 's/.*enter([0-9]*, wl_surface@[0-9]*, \([0-9]*\)[0-9.]*, \([0-9]*\)[0-9.]*).*/\1 \2/' <<<"$enter")" = "200 $((strip / 2))" ] \
      || fail "the window did not move with the pointer: $enter"
    locate "after the drag"
    [ "$left $top" = "$was" ] || fail "a drag of the title strip by -40, +30 put the window at $left $top, not at $was"
    drawn_as painted "after the drag"

    for round in 1 2 3; do
      for way in super+shift+m super+shift+f; do
        what="$way, round $round"
        from=$(lines)
        # A key may reach weston while it still settles the window: as a user would, the
        # same key is pressed again, up to three times, 10 s apart.
        for attempt in 1 2 3; do
          xdotool mousemove $((left + 320)) $((top + 240)) key "$way"
          changed=$(WAIT_TENTHS=100 wait_for "xdg_toplevel@[0-9]*\.configure\([1-9][0-9]*, [1-9][0-9]*, " "$from") && break
        done
        [ -n "$changed" ] || fail "$what: weston did not change the window's state"
        [ "$attempt" -eq 1 ] || echo "$what: weston changed the state at attempt $attempt"
        turned_back "$from" "$what"
        # Without a click, the pointer reaches the window again where it now is, once weston
        # has put the window back: the same place twice in a row.
        locate "$what"
        for _ in $(seq 20); do
          was="$left $top"
          locate "$what"
          [ "$left $top" != "$was" ] || break
        done
        drawn_as painted "$what"
      done
    done
    check_frames --whole-window

    # The minimise box: weston hides the window, and the program runs on.
    xdotool mousemove $((left + 640 - 2 * strip + strip / 2)) $((top + strip / 2)) click 1
    for _ in $(seq 300); do
      window_image "$work/latest.ppm"
      [ "$(python3 "$window_image" black "$work/latest.ppm")" -lt 1000 ] && break
      running
      sleep 0.1
    done
    [ "$(python3 "$window_image" black "$work/latest.ppm")" -lt 1000 ] || fail "the minimise box did not minimise the window"
    running
    kill "$pid"
    wait "$pid" || true

    # The close box ends the program.
    open "for the close box"
    locate "for the close box"
    xdotool mousemove $((left + 640 - strip / 2)) $((top + strip / 2)) click 1
    ended "the close box"
    printf 'weston: a %d-pixel title strip; %d clicks and a double click where a maximise box could be changed nothing; a drag moved the window; Super+Shift+M and Super+Shift+F 3 times each, each turned back to %s and drawn as before; minimised; closed in %.2f s\n' \
      "$strip" "$clicks" "$normal_size" "$longest"
    ;;
  kiosk)
    start_weston "$work" --backend=headless-backend.so --shell=kiosk-shell.so --width=1024 --height=640 \
      || { started; fail "weston did not start"; }
    started
    launch "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" WAYLAND_DEBUG=client
    wait_for 'get_xdg_surface' >/dev/null || fail "the window never showed"
    read -r xdg surface < <(toplevel)
    # The kiosk keeps the window full screen: it ends with a frame of the whole screen.
    wait_for "set_window_geometry\(0, 0, 1024, 640\)" >/dev/null || fail "the window never took the screen's size"
    from=$(grep -n -m 1 -E "set_window_geometry\(0, 0, 1024, 640\)" "$work/program.log" | cut -d: -f1)
    wait_for "-> $surface\.commit\(\)" "$from" >/dev/null || fail "no frame at the screen's size"
    # The window asks for the normal state, which the kiosk answers with full screen again or
    # not at all. Its answers are through once it has sent no request for a second: a program
    # that fights the kiosk never gets there.
    wait_for "-> xdg_toplevel@[0-9]*\.unset_fullscreen\(\)" "$from" >/dev/null || fail "the window never asked for the normal state"
    quiet_for_a_second || fail "the program never stopped answering the kiosk"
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
    launch "$WAYLAND_SOCKET_PATH" WAYLAND_DEBUG=client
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
  *) echo "usage: wayland_states_test.sh weston|kiosk|sway PROGRAM CHECKER SCREEN_PIXELS WINDOW_IMAGE" >&2; exit 2 ;;
esac
