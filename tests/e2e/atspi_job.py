#!/usr/bin/python3
"""A screen reader's view of the running program, and a whole job done through it.

usage: atspi_job.py <pid of the program> <file to choose>...

Run by atspi_test.sh on a private display and session bus. Everything here goes through the
accessibility bus as an assistive technology would use it: no pointer, no key press. It
finds the program by its process, checks the role and name of every control, listens to the
status line while the focus moves, types the prefix through the text interface, chooses the
named files in the source list through its row selection, presses SELECT, RENAME, the
dialog's RENAME and finally QUIT through their actions. atspi_test.sh then looks at the disk.
Exits non-zero, with the reason on stderr, at the first thing that does not work.
"""

import sys
import time

import pyatspi
from gi.repository import GLib

MAIN_TITLE = "Quillet 1.32"
DIALOG_TITLE = "EXTENSION FILE NAME"
DIALOG_BOX = (
    "Rename the files sequentially and use the following name as extension to the target "
    "file(s) name"
)
PREFIX = "DOC"

# What a screen reader announces for each control of the main window. The labels of the
# lists and boxes are only painted in the background picture, so without these names a user
# hears "list" and "text" and cannot tell the boxes apart.
CONTROLS = [
    ("Drive", pyatspi.ROLE_COMBO_BOX),
    ("Directory", pyatspi.ROLE_LIST),
    ("Source files", pyatspi.ROLE_LIST),
    ("filter", pyatspi.ROLE_TEXT),
    ("prefix", pyatspi.ROLE_TEXT),
    ("starting number", pyatspi.ROLE_TEXT),
    ("increment", pyatspi.ROLE_TEXT),
    ("Numbers", pyatspi.ROLE_LIST),
    ("Target files", pyatspi.ROLE_LIST),
    ("SELECT", pyatspi.ROLE_PUSH_BUTTON),
    ("UNSELECT", pyatspi.ROLE_PUSH_BUTTON),
    ("RENAME", pyatspi.ROLE_PUSH_BUTTON),
    ("QUIT", pyatspi.ROLE_PUSH_BUTTON),
]


class Failure(Exception):
    pass


def program_window(pid):
    """The program `pid` on the accessibility bus, and its main window, once both are there."""
    app = wait_for(f"process {pid} on the accessibility bus", PATIENCE, lambda: find_application(pid))
    return app, wait_for(f"the window {MAIN_TITLE!r}", PATIENCE, lambda: window(app, MAIN_TITLE))


def exit_on_failure(script, body):
    """Runs body(); a Failure is printed under the script's name and ends it with status 1."""
    try:
        body()
    except Failure as e:
        print(f"{script}: {e}", file=sys.stderr)
        sys.exit(1)


def pump(seconds):
    """Lets the bus deliver events for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)


# How long anything the program is asked for may take before it counts as never coming: far
# beyond what a user would wait, so that a loaded machine never fails a working program.
PATIENCE = 60


def wait_for(what, seconds, probe):
    """probe() until it returns something true; pumps events meanwhile."""
    end = time.monotonic() + seconds
    while True:
        try:
            value = probe()
        except GLib.GError:
            # An object that is going away, or not there yet.
            value = None
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out waiting for {what}")
        pump(0.1)


def children(accessible):
    accessible.clearCache()
    found = [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]
    # A child that went between counting and asking is None.
    return [child for child in found if child is not None]


def names(accessible):
    return [child.name for child in children(accessible)]


def find_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        try:
            if app.get_process_id() == pid:
                return app
        except GLib.GError:
            continue
    return None


def window(app, title):
    for w in children(app):
        if w.name == title:
            return w
    return None


def do_action(accessible, action_name):
    """Performs the named action, as a screen reader's "activate" does."""
    action = accessible.queryAction()
    offered = [action.getName(i) for i in range(action.nActions)]
    if action_name not in offered:
        raise Failure(f"{accessible.name!r} offers no {action_name!r} action, only {offered}")
    if not action.doAction(offered.index(action_name)):
        raise Failure(f"{accessible.name!r} refused its {action_name!r} action")


def check_controls(main):
    """Every control is there once, with its role and a description; returns them by name."""
    found = {}
    for child in children(main):
        found.setdefault(child.name, []).append(child)
    problems = []
    controls = {}
    for name, role in CONTROLS:
        matches = found.get(name, [])
        if len(matches) != 1:
            problems.append(f"{len(matches)} controls named {name!r}")
            continue
        control = matches[0]
        if control.getRole() != role:
            problems.append(
                f"{name!r} is a {control.getRoleName()}, not a {pyatspi.Role(role).value_nick}"
            )
        if not control.description:
            problems.append(f"{name!r} has no description")
        controls[name] = control
    status = [c for c in children(main) if c.getRole() == pyatspi.ROLE_STATUS_BAR]
    if len(status) != 1:
        problems.append(f"{len(status)} status bars")
    if problems:
        listing = "\n".join(f"  {c.getRoleName()} {c.name!r}" for c in children(main))
        raise Failure("controls: " + "; ".join(problems) + "\nthe window holds:\n" + listing)
    print(f"{len(CONTROLS)} controls and the status bar have their roles and names")
    return controls, status[0]


def check_status_announced(controls, status):
    """Moving the focus announces the status line: its name changes to the help of the
    control focused, and the bus carries the change as a name-change event."""
    heard = []

    def on_name_change(event):
        if event.source.getRole() == pyatspi.ROLE_STATUS_BAR:
            heard.append(event.source.name)

    pyatspi.Registry.registerEventListener(
        on_name_change, "object:property-change:accessible-name"
    )
    try:
        for name in ("starting number", "increment", "prefix"):
            control = controls[name]
            do_action(control, "SetFocus")
            wait_for(
                f"the focus on {name!r}",
                PATIENCE,
                lambda: control.getState().contains(pyatspi.STATE_FOCUSED),
            )
            try:
                wait_for(
                    f"the status line's name-change event for {name!r}",
                    PATIENCE,
                    lambda: control.description in heard,
                )
            except Failure as e:
                raise Failure(f"{e}; heard from the status bar: {heard}") from None
            status.clearCache()
            if status.name != control.description:
                raise Failure(
                    f"focus on {name!r}: the status bar reads {status.name!r}, "
                    f"not its description {control.description!r}"
                )
    finally:
        pyatspi.Registry.deregisterEventListener(
            on_name_change, "object:property-change:accessible-name"
        )
    print(f"the status line was announced {len(heard)} times while the focus moved")


def set_prefix(box):
    if not box.queryEditableText().setTextContents(PREFIX):
        raise Failure("the prefix box refused the text")
    text = box.queryText()
    got = text.getText(0, text.characterCount)
    if got != PREFIX:
        raise Failure(f"the prefix box holds {got!r} after setting {PREFIX!r}")


def choose_files(source, wanted):
    """Selects the rows of the wanted files and reads the selection back, both through the
    table interface and from each row's own state."""
    rows = names(source)
    missing = [w for w in wanted if w not in rows]
    if missing:
        raise Failure(f"{missing} not in the source list {rows}")
    table = source.queryTable()
    for name in wanted:
        if not table.addRowSelection(rows.index(name)):
            raise Failure(f"the source list refused to select {name!r}")
    expected = sorted(rows.index(w) for w in wanted)
    wait_for(f"rows {expected} selected", PATIENCE, lambda: sorted(table.getSelectedRows()) == expected)
    selected = [
        child.name
        for child in children(source)
        if child.getState().contains(pyatspi.STATE_SELECTED)
    ]
    if selected != [rows[i] for i in expected]:
        raise Failure(f"the rows say {selected} are selected, the table {expected}")
    print(f"chose {wanted} of {rows}")


def run_job(app, main, controls, wanted):
    set_prefix(controls["prefix"])
    choose_files(controls["Source files"], wanted)

    targets = controls["Target files"]
    do_action(controls["SELECT"], "Press")
    try:
        wait_for("the chosen files in the rename list", PATIENCE, lambda: names(targets) == wanted)
    except Failure:
        raise Failure(
            f"after SELECT's Press the rename list holds {names(targets)}, not {wanted}"
        ) from None

    do_action(controls["RENAME"], "Press")
    dialogs = wait_for(
        "the extension dialog",
        PATIENCE,
        lambda: [
            w
            for w in children(app)
            if w.path != main.path and w.getRole() == pyatspi.ROLE_DIALOG
        ],
    )
    dialog = dialogs[0]
    # A screen reader names a window by its accessible name, so that is where the title
    # must be.
    if dialog.name != DIALOG_TITLE:
        raise Failure(
            f"the extension dialog is announced as {dialog.name!r}, not {DIALOG_TITLE!r}"
        )
    # The question above the box is a label of the same text; the box is the text one.
    parts = [(child.getRole(), child.name, child) for child in children(dialog)]
    boxes = [name for role, name, _ in parts if role == pyatspi.ROLE_TEXT]
    if boxes != [DIALOG_BOX]:
        raise Failure(f"the dialog's text boxes are named {boxes}, not [{DIALOG_BOX!r}]")
    buttons = [
        c for role, name, c in parts if role == pyatspi.ROLE_PUSH_BUTTON and name == "RENAME"
    ]
    if len(buttons) != 1:
        raise Failure(f"no RENAME button in the dialog: {[name for _, name, _ in parts]}")
    confirm = buttons[0]
    do_action(confirm, "Press")
    wait_for(
        "the dialog to close", PATIENCE, lambda: dialog.path not in [w.path for w in children(app)]
    )
    # A completed run empties the rename list; the names on disk are the shell's to check.
    wait_for("the rename list emptied by the run", PATIENCE, lambda: names(targets) == [])
    print("SELECT, RENAME and the dialog's RENAME pressed through their actions")

    do_action(controls["QUIT"], "Press")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    pid = int(sys.argv[1])
    wanted = sys.argv[2:]

    def job():
        app, main_window = program_window(pid)
        # The file list is filled by the program's first reading of the directory; found
        # here by what it shows, so that a list without its name fails on the names below.
        wait_for(
            "a list showing the files",
            PATIENCE,
            lambda: any(
                c.getRole() == pyatspi.ROLE_LIST and wanted[0] in names(c)
                for c in children(main_window)
            ),
        )
        controls, status = check_controls(main_window)
        check_status_announced(controls, status)
        run_job(app, main_window, controls, wanted)

    exit_on_failure("atspi_job", job)


if __name__ == "__main__":
    main()
