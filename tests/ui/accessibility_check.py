"""Reads the running program over AT-SPI as a screen reader does, and drives it from the
X keyboard and pointer. Usage: accessibility_check.py PID (the program's process id).
Prints what it checked; exits 1 on the first fault."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TOOL_NAMES = ["Draw Line", "Draw Circle", "Pick Color", "Pen Tool", "Flood Fill", "Undo"]
SWATCH_COUNT = 72


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, probe, seconds=10):
    """Polls probe, letting AT-SPI events in meanwhile, until it gives something true."""
    deadline = time.monotonic() + seconds
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            fail(what)
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        time.sleep(0.05)


def program(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def descendants(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(index) for index in range(action.nActions)]


def only(nodes, what):
    found = list(nodes)
    if len(found) != 1:
        fail(f"{what}: {len(found)} found, one expected")
    return found[0]


def key(keys):
    subprocess.run(["xdotool", "key", "--delay", "50"] + keys.split(), check=True)


def check_names_and_roles(app):
    nodes = list(descendants(app))
    by_role = lambda role: [n for n in nodes if n.getRole() == role]
    buttons = {n.name: n for n in by_role(pyatspi.ROLE_PUSH_BUTTON)}
    for name in TOOL_NAMES + [f"color {k}" for k in range(SWATCH_COUNT)]:
        if name not in buttons:
            fail(f"no push button named {name!r}; push buttons: {sorted(buttons)}")
        if "Press" not in actions(buttons[name]):
            fail(f"push button {name!r} has no Press action: {actions(buttons[name])}")
    only((n for n in by_role(pyatspi.ROLE_IMAGE) if n.name == "Canvas"), "the canvas as an image named Canvas")
    bar = only(by_role(pyatspi.ROLE_STATUS_BAR), "the status bar")
    labels = [bar.getChildAtIndex(index) for index in range(bar.childCount)]
    if [n.getRole() for n in labels] != [pyatspi.ROLE_LABEL] * 3:
        fail(f"the status bar's parts are {[n.getRoleName() for n in labels]}, three labels expected")
    if [n.name for n in labels[:2]] != ["Left:0", "Right:0"]:
        fail(f"the colour parts read {[n.name for n in labels[:2]]}")
    for node in nodes:
        if node.getRole() in (pyatspi.ROLE_FILLER, pyatspi.ROLE_UNKNOWN) and node.childCount == 0:
            fail(f"an unnamed {node.getRoleName()} without children: a control nobody can name")
    print(f"{len(TOOL_NAMES)} tool buttons and {SWATCH_COUNT} swatches are named push buttons with a press action;"
          " the canvas is an image named Canvas; the colour parts read Left:0 and Right:0")
    return buttons, labels


def check_changes_are_announced(app, buttons, labels):
    heard = []
    listener = lambda event: heard.append((event.type, event.source, event.any_data))
    pyatspi.Registry.registerEventListener(listener, "object:property-change:accessible-name", "object:text-changed")
    left, status = labels[0], labels[2]

    buttons["color 12"].queryAction().doAction(0)
    wait_for("the left colour part did not read Left:12 after pressing color 12", lambda: left.name == "Left:12")
    wait_for("no name change was announced for the left colour part",
             lambda: any(t.startswith("object:property-change:accessible-name") and s == left for t, s, _ in heard))

    canvas = only((n for n in descendants(app) if n.name == "Canvas"), "the canvas")
    box = canvas.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    # Cell (12, 6): the first move enters the canvas, the second is a move within it.
    for dx in (200, 201):
        subprocess.run(["xdotool", "mousemove", str(box.x + dx), str(box.y + 100)], check=True)
    text = lambda: status.queryText().getText(0, -1)
    wait_for(f"the status text reads {text()!r} over cell (12, 6)", lambda: text() == "12:6(0)")
    if status.name != "12:6(0)":
        fail(f"the status text's name is {status.name!r}")
    wait_for("no change of the status text was announced",
             lambda: any(t.startswith("object:text-changed") and s == status for t, s, _ in heard))
    # One cell on: a screen reader speaks what the insertion carries, so it is the new text.
    inserted = lambda: [d for t, s, d in heard if t.startswith("object:text-changed:insert") and s == status]
    subprocess.run(["xdotool", "mousemove", str(box.x + 217), str(box.y + 100)], check=True)
    wait_for(f"the status text reads {text()!r} over cell (13, 6)", lambda: text() == "13:6(0)")
    wait_for(f"the insertions announced for the status text carried {inserted()!r}, not the new text 13:6(0)",
             lambda: inserted() and inserted()[-1] == "13:6(0)")
    pyatspi.Registry.deregisterEventListener(listener, "object:property-change:accessible-name", "object:text-changed")
    print("pressing color 12 made the left part read Left:12 and announced it; the status text read 12:6(0)"
          " over cell (12, 6), then 13:6(0) over cell (13, 6), and the insertion announced carried 13:6(0)")


def check_menus_from_the_keyboard(app):
    items = {n.name: n for n in descendants(app) if n.getRole() == pyatspi.ROLE_MENU_ITEM}
    showing = lambda title: items[title].getChildAtIndex(0).getState().contains(pyatspi.STATE_SHOWING)
    key("F10")
    wait_for("F10 did not open the File menu", lambda: showing("File"))
    key("Escape Escape")
    wait_for("Escape did not close the File menu", lambda: not showing("File"))
    key("alt+d")
    wait_for("Alt+D did not open the Draw menu", lambda: showing("Draw"))
    key("Down Down Return")
    wait_for("Down, Down, Return in the Draw menu did not choose Pick Color",
             lambda: items["Pick Color"].getState().contains(pyatspi.STATE_CHECKED))
    print("F10 opened File, Alt+D opened Draw, and Down, Down, Return there chose Pick Color")


def extents(node):
    return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def pointer(*steps):
    subprocess.run(["xdotool"] + [str(step) for step in steps], check=True)


def check_pointer_faults(app, buttons, labels):
    """Real clicks, as quick as a user's: a click on the next control soon after another is a
    click, and a button that came up while a message box was open is not held afterwards."""
    left, status = labels[0], labels[2]
    text = lambda: status.queryText().getText(0, -1)
    canvas = extents(only((n for n in descendants(app) if n.name == "Canvas"), "the canvas"))

    # Fill refuses black on black: the box comes up while the right button is still held,
    # and the right button comes up over it.
    buttons["color 0"].queryAction().doAction(0)
    wait_for("pressing color 0 did not make the left part read Left:0", lambda: left.name == "Left:0")
    buttons["Flood Fill"].queryAction().doAction(0)
    pointer("mousemove", canvas.x + 100, canvas.y + 100, "mousedown", 3, "click", 1)
    box = wait_for("no Fill box came up", lambda: next(
        (n for n in app if n is not None and n.name == "Fill" and n.getState().contains(pyatspi.STATE_SHOWING)), None))
    pointer("mouseup", 3)
    key("Return")
    wait_for("Return did not close the Fill box", lambda: not box.getState().contains(pyatspi.STATE_SHOWING))
    # Then a Pen drag in colour 14, begun right of the canvas, paints the cells it crosses.
    buttons["Pen Tool"].queryAction().doAction(0)
    buttons["color 14"].queryAction().doAction(0)
    wait_for("pressing color 14 did not make the left part read Left:14", lambda: left.name == "Left:14")
    # The toolkit merges movements that queue up: each one is awaited, as the user watches the
    # status text follow.
    y = canvas.y + 200
    pointer("mousemove", canvas.x + 560, y, "mousedown", 1)
    for x, cell in ((500, "31:12"), (470, "29:12"), (440, "27:12")):
        pointer("mousemove", canvas.x + x, y)
        wait_for(f"the status text reads {text()!r} during the drag, not {cell}", lambda: text().startswith(cell))
    pointer("mouseup", 1, "mousemove", canvas.x + 441, y)
    wait_for(f"after the refused fill, a Pen drag across the canvas left cell (27, 12) reading {text()!r}",
             lambda: text() == "27:12(14)")

    # A click on swatch 12's right edge, then at once on swatch 13 two pixels right.
    twelve = extents(buttons["color 12"])
    pointer("mousemove", twelve.x + twelve.width - 1, twelve.y + 8, "click", 1,
            "mousemove", twelve.x + twelve.width + 1, twelve.y + 8, "click", 1)
    wait_for(f"a quick click on color 13 after color 12 left the left part reading {left.name!r}",
             lambda: left.name == "Left:13")
    # The canvas's bottom row, then at once the swatch below it.
    two = extents(buttons["color 2"])
    pointer("mousemove", two.x + 8, canvas.y + canvas.height - 1, "click", 1,
            "mousemove", two.x + 8, two.y + 1, "click", 1)
    wait_for(f"a quick click on color 2 after the canvas's bottom row left the left part reading {left.name!r}",
             lambda: left.name == "Left:2")
    print("after a fill refused with the right button held, a Pen drag painted; quick clicks on color 12"
          " then 13, and on the canvas's bottom row then color 2, chose 13 and 2")

    # Right clicks that choose nothing: a press on swatch 12 released on 13, and clicks in the
    # gaps beside and below 12; then one on the last pixel of swatch 35, the bar's right edge.
    right = labels[1]
    renamed = []
    listener = lambda event: renamed.append(event.type) if event.source == right else None
    pyatspi.Registry.registerEventListener(listener, "object:property-change:accessible-name")
    thirteen, last = extents(buttons["color 13"]), extents(buttons["color 35"])
    pointer("mousemove", twelve.x + 8, twelve.y + 8, "mousedown", 3, "mousemove", thirteen.x + 8, thirteen.y + 8,
            "mouseup", 3, "sleep", 1,
            "mousemove", twelve.x + twelve.width, twelve.y + 8, "click", 3, "sleep", 1,
            "mousemove", twelve.x + 8, twelve.y + twelve.height, "click", 3, "sleep", 1,
            "mousemove", last.x + last.width - 1, last.y + 8, "click", 3)
    wait_for(f"a right click on color 35's right edge left the right part reading {right.name!r}",
             lambda: right.name == "Right:35")
    # Events come in order: once the one for 35 is in, any earlier one is too.
    wait_for("no name change was announced for the right colour part", lambda: renamed)
    pyatspi.Registry.deregisterEventListener(listener, "object:property-change:accessible-name")
    if len(renamed) != 1:
        fail(f"the right colour part was renamed {len(renamed)} times, not once: a press and release on two"
             " swatches, or a click in a gap, chose a colour")
    print("a press on color 12 released on 13 and clicks in the gaps beside and below 12 chose nothing;"
          " a click on color 35's right edge chose 35")


def main():
    pid = int(sys.argv[1])
    app = wait_for("the program did not appear on the accessibility bus", lambda: program(pid), seconds=30)
    frame = wait_for("the program's window did not appear", lambda: app.childCount and app.getChildAtIndex(0))
    if frame.getRole() != pyatspi.ROLE_FRAME or frame.name != "Vantrel 0.9b":
        fail(f"the window is a {frame.getRoleName()} named {frame.name!r}")
    buttons, labels = check_names_and_roles(app)
    check_changes_are_announced(app, buttons, labels)
    check_menus_from_the_keyboard(app)
    check_pointer_faults(app, buttons, labels)


main()
