#!/usr/bin/env python3
"""Reads a Wayland client's WAYLAND_DEBUG lines on stdin and checks the xdg-shell rule for its
toplevel windows: once a configure that gives a size with a state (a maximised or full-screen
state, as weston sends them) is acknowledged, every frame committed has exactly that window geometry,
until another configure is acknowledged. Prints one line per sized configure acknowledged, with
the geometries of the frames committed after it, and exits 1 when a frame breaks the rule. A
commit without a new buffer, as the toolkit makes for a change of size limits, is no frame.
With --full-screen WxH, a configure of that size is full screen, whose size the protocol makes
a maximum: a frame there may be smaller, as a window's first frame is before the program can
know its state. With --whole-window, a window that draws nothing round itself: a frame
committed in the normal state, after a configure without a size, has a buffer of exactly its
window geometry, not a larger surface of a state left."""
import re
import sys

full_screen = None
whole_window = '--whole-window' in sys.argv[1:]
if '--full-screen' in sys.argv[1:]:
    full_screen = tuple(int(n) for n in sys.argv[sys.argv.index('--full-screen') + 1].split('x'))

toplevel_of = {}   # xdg_surface -> wl_surface
sized = {}         # xdg_toplevel -> size of its last configure
toplevel_surface = {}  # xdg_toplevel -> xdg_surface
pending = {}       # xdg_surface -> {serial: size}
acked = {}         # wl_surface -> size acknowledged last, None for no size
geometry = {}      # xdg_surface -> window geometry set last
attached = {}      # wl_surface -> wl_buffer attached since its last commit
buffer_size = {}   # wl_buffer -> its size
broken = False

for line in sys.stdin:
    if m := re.search(r'-> xdg_wm_base@\d+\.get_xdg_surface\(new id (xdg_surface@\d+), (wl_surface@\d+)\)', line):
        # Ids are used again once freed: the newest object holds each.
        for old in [x for x, s in toplevel_of.items() if s == m[2]]:
            del toplevel_of[old]
        toplevel_of[m[1]] = m[2]
        geometry.pop(m[1], None)
        acked.pop(m[2], None)
    elif m := re.search(r'-> (xdg_surface@\d+)\.get_toplevel\(new id (xdg_toplevel@\d+)\)', line):
        toplevel_surface[m[2]] = m[1]
    elif m := re.search(r' (xdg_toplevel@\d+)\.configure\((\d+), (\d+), array\[(\d+)\]', line):
        # Without a state the size is only a suggestion.
        sized[m[1]] = (int(m[2]), int(m[3])) if int(m[4]) > 0 else (0, 0)
    elif m := re.search(r' (xdg_surface@\d+)\.configure\((\d+)\)', line):
        tops = [t for t, s in toplevel_surface.items() if s == m[1]]
        if tops:
            pending.setdefault(m[1], {})[m[2]] = sized.get(tops[0], (0, 0))
    elif m := re.search(r'-> (xdg_surface@\d+)\.ack_configure\((\d+)\)', line):
        if m[1] in pending and m[1] in toplevel_of:
            size = pending[m[1]].pop(m[2], (0, 0))
            surface = toplevel_of[m[1]]
            acked[surface] = size if size != (0, 0) else None
            if acked[surface]:
                print(f'configured {size[0]} x {size[1]}')
    elif m := re.search(r'-> (xdg_surface@\d+)\.set_window_geometry\(-?\d+, -?\d+, (\d+), (\d+)\)', line):
        geometry[m[1]] = (int(m[2]), int(m[3]))
    elif m := re.search(r'-> wl_shm_pool@\d+\.create_buffer\(new id (wl_buffer@\d+), \d+, (\d+), (\d+),', line):
        buffer_size[m[1]] = (int(m[2]), int(m[3]))
    elif m := re.search(r'-> (wl_surface@\d+)\.attach\((wl_buffer@\d+)', line):
        attached[m[1]] = m[2]
    elif m := re.search(r'-> (wl_surface@\d+)\.commit\(\)', line):
        surface = m[1]
        frame = surface in attached
        buffer = attached.pop(surface, None)
        xdgs = [x for x, s in toplevel_of.items() if s == surface]
        if whole_window and frame and xdgs and surface in acked and not acked[surface]:
            size, drawn = geometry.get(xdgs[0]), buffer_size.get(buffer)
            if size and drawn and drawn != size:
                print(f'  BROKEN: a {drawn[0]} x {drawn[1]} frame committed as a {size[0]} x {size[1]} '
                      f'window in the normal state')
                broken = True
        if acked.get(surface) and frame:
            xdg = next(x for x, s in toplevel_of.items() if s == surface)
            size = geometry.get(xdg)
            print(f'  committed {size[0]} x {size[1]}')
            want = acked[surface]
            smaller = want == full_screen and size[0] <= want[0] and size[1] <= want[1]
            if size != want and not smaller:
                print(f'  BROKEN: {size[0]} x {size[1]} committed in a state configured at '
                      f'{acked[surface][0]} x {acked[surface][1]}')
                broken = True
sys.exit(1 if broken else 0)
