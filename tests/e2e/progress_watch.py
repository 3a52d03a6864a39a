#!/usr/bin/python3
"""What the status line says while a long run goes, read at several moments of it.

usage: progress_watch.py <pid of the program> <screenshot dir> <files in the run> <name pattern>

Run by slow_run_test.sh on a private display and session bus. Finds the program's status bar
on the accessibility bus, prints "ready" once it has it, and waits for the run's progress
text. From then on, about twice a second until the text is gone, it reads the status bar's
text, takes a screenshot of the screen (import -window root) into <screenshot dir>/progress_N.png
and reads the text again. Each moment is printed as a line

    <screenshot> <row read before> <row read after>

for the test to compare the screenshots' status lines. The text must read "Renaming file
<row> of <files in the run>: <name>", the name the one <name pattern> % row gives, and the
row must advance from one moment to the next. Exits non-zero, with the reason on stderr, when
it does not, or when fewer than three moments fell inside the run.
"""

import re
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

from atspi_job import Failure, children, exit_on_failure, program_window, wait_for

PROGRESS = re.compile(r"Renaming file (\d+) of (\d+): (.*)")
SAMPLE_SECONDS = 0.5


def status_bar(main):
    bars = [c for c in children(main) if c.getRole() == pyatspi.ROLE_STATUS_BAR]
    if len(bars) != 1:
        raise Failure(f"{len(bars)} status bars in the main window")
    return bars[0]


def read(bar):
    bar.clearCache()
    return bar.name


def progress_row(text, total, pattern):
    """The row a progress text names; None for any other text."""
    match = PROGRESS.fullmatch(text)
    if not match:
        return None
    row, of, name = int(match[1]), int(match[2]), match[3]
    if of != total:
        raise Failure(f"{text!r}: the run has {total} files")
    if not 1 <= row <= total:
        raise Failure(f"{text!r}: no such row")
    if name != pattern % row:
        raise Failure(f"{text!r}: row {row} renames {pattern % row!r}")
    return row


def watch(bar, shots, total, pattern):
    wait_for(
        "the run's progress in the status line",
        60,
        lambda: progress_row(read(bar), total, pattern) is not None,
    )
    moments = []
    while True:
        before = progress_row(read(bar), total, pattern)
        if before is None:
            break
        shot = f"{shots}/progress_{len(moments) + 1}.png"
        subprocess.run(["import", "-window", "root", shot], check=True)
        try:
            after = progress_row(read(bar), total, pattern)
        except GLib.GError:
            after = None
        # The run may end between the two readings; the screenshot then shows either text.
        if after is None:
            break
        moments.append((shot, before, after))
        print(f"{shot} {before} {after}", flush=True)
        time.sleep(SAMPLE_SECONDS)
    if len(moments) < 3:
        raise Failure(f"only {len(moments)} moments of progress seen: {moments}")
    for (_, _, earlier), (_, later, _) in zip(moments, moments[1:]):
        if later <= earlier:
            raise Failure(f"the progress went from row {earlier} to row {later}: {moments}")
    final = read(bar)
    if PROGRESS.fullmatch(final):
        raise Failure(f"the status line still reads {final!r}")


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    pid, shots, total, pattern = int(sys.argv[1]), sys.argv[2], int(sys.argv[3]), sys.argv[4]

    def job():
        _, main_window = program_window(pid)
        bar = status_bar(main_window)
        print("ready", flush=True)
        watch(bar, shots, total, pattern)

    exit_on_failure("progress_watch", job)


if __name__ == "__main__":
    main()
