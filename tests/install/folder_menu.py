#!/usr/bin/python3
"""A file manager's context menu on a folder, and the program it starts, read through the
accessibility bus.

usage: folder_menu.py choose <file manager pid> <folder> <menu item>
       folder_menu.py files <quillet pid> <file>...
       folder_menu.py quit <quillet pid>

choose: right-clicks the folder's icon in the file manager's view, reads the menu that opens
and clicks the item of that name (both with the pointer, at the places the bus gives).
files: waits until Quillet's source list shows exactly these files, in this order.
quit: presses Quillet's QUIT through its action.
Exits non-zero, with the reason and what was seen on stderr, when that does not happen.
"""

import os
import subprocess
import sys

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from atspi_job import (  # noqa: E402 (found beside the end-to-end tests)
    Failure,
    children,
    do_action,
    exit_on_failure,
    find_application,
    names,
    program_window,
    wait_for,
)

# Generous: on a busy two-core machine a Qt program can take many seconds to come up.
SECONDS = 30


def descendants(accessible, depth=16):
    for child in children(accessible):
        yield child
        # The menus of the menu bar hold no folder and are many.
        if depth > 0 and child.getRole() != pyatspi.ROLE_MENU_BAR:
            yield from descendants(child, depth - 1)


def centre(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if box.width <= 0 or box.height <= 0:
        raise Failure(f"{accessible.name!r} has no place on the screen")
    return box.x + box.width // 2, box.y + box.height // 2


def click(accessible, button):
    x, y = centre(accessible)
    subprocess.run(
        ["xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button)], check=True
    )


def choose(pid, folder, label):
    app = wait_for(f"the file manager {pid} on the bus", SECONDS, lambda: find_application(pid))

    def folder_icon():
        for item in descendants(app):
            if item.getRole() == pyatspi.ROLE_LIST_ITEM and item.name == folder:
                box = item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                if box.width > 0 and box.height > 0:
                    return item
        return None

    icon = wait_for(f"the folder {folder!r} in the file manager's view", SECONDS, folder_icon)
    # A popup menu is no child of its application on the bus; it is heard as it shows.
    shown = []

    def on_showing(event):
        if event.detail1 and event.source.getRole() in (pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_MENU):
            shown.append(event.source)

    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    try:
        click(icon, 3)
        menu = wait_for("the folder's context menu", SECONDS, lambda: shown and shown[-1])
    finally:
        pyatspi.Registry.deregisterEventListener(on_showing, "object:state-changed:showing")
    items = wait_for("the menu's items", SECONDS, lambda: [
        c for c in children(menu) if c.getRole() == pyatspi.ROLE_MENU_ITEM and c.name
    ])
    offered = [item.name for item in items]
    chosen = [item for item in items if item.name == label]
    if len(chosen) != 1:
        raise Failure(f"the menu on {folder!r} offers {len(chosen)} {label!r}: {offered}")
    print(f"the menu on {folder!r} offers {label!r} among {len(offered)} items")
    click(chosen[0], 1)


def source_files(pid, wanted):
    _, main = program_window(pid)
    seen = []

    def showing():
        for control in children(main):
            if control.name == "Source files":
                seen[:] = [names(control)]
                return seen[0] == wanted
        return False

    try:
        wait_for(f"the source list showing {wanted}", SECONDS, showing)
    except Failure as e:
        raise Failure(f"{e}; it shows {seen[0] if seen else 'nothing'}") from None
    print(f"Quillet lists {wanted}")


def quit_program(pid):
    _, main = program_window(pid)
    quit_button = [c for c in children(main) if c.name == "QUIT"]
    if len(quit_button) != 1:
        raise Failure(f"{len(quit_button)} QUIT buttons")
    do_action(quit_button[0], "Press")


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("choose", "files", "quit"):
        sys.exit(__doc__)
    command, pid = sys.argv[1], int(sys.argv[2])
    if command == "choose" and len(sys.argv) == 5:
        exit_on_failure("folder_menu", lambda: choose(pid, sys.argv[3], sys.argv[4]))
    elif command == "files" and len(sys.argv) > 3:
        exit_on_failure("folder_menu", lambda: source_files(pid, sys.argv[3:]))
    elif command == "quit" and len(sys.argv) == 3:
        exit_on_failure("folder_menu", lambda: quit_program(pid))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
