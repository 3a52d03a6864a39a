#!/usr/bin/python3
"""A private D-Bus session bus for one end-to-end test, and everything it starts.

usage: session_bus.py <socket path>

Starts dbus-daemon on <socket path>, prints the bus address on stdout once the bus accepts
connections, and runs until SIGTERM, SIGINT or the death of the process that started it.
Then it ends the bus and waits until every process the bus started has gone.

The accessibility services the bus activates (at-spi-bus-launcher, the accessibility bus
and at-spi2-registryd) do not stay the daemon's children: they are orphaned as they start,
and an ordinary init would inherit them, or, where it does not reap, keep them as zombies.
This process is their child subreaper instead, so it knows each of them, reaps each of them,
and does not exit while one of them still runs.
"""

import ctypes
import os
import signal
import subprocess
import sys
import time

PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36
GRACE_SECONDS = 5.0


def children():
    """The pids whose parent is this process, as /proc shows them now."""
    me = os.getpid()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as f:
                stat = f.read()
        except OSError:
            continue
        # The command name is in parentheses and may contain spaces; the parent follows it.
        fields = stat[stat.rindex(")") + 2 :].split()
        if int(fields[1]) == me:
            found.append(int(entry))
    return found


def reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def command_of(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return "?"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        sys.exit(f"cannot become a subreaper: {os.strerror(ctypes.get_errno())}")
    # A test killed without a chance to clean up still takes its bus with it.
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)

    stop = False

    def on_signal(_signum, _frame):
        nonlocal stop
        stop = True

    for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(s, on_signal)

    read_end, write_end = os.pipe()
    daemon = subprocess.Popen(
        [
            "dbus-daemon",
            "--session",
            "--nofork",
            "--address=unix:path=" + sys.argv[1],
            f"--print-address={write_end}",
        ],
        pass_fds=(write_end,),
    )
    os.close(write_end)
    # dbus-daemon writes the address once it listens.
    with os.fdopen(read_end) as f:
        address = f.readline().strip()
    if not address:
        daemon.wait()
        sys.exit("dbus-daemon did not start")
    print(address, flush=True)

    while not stop and daemon.poll() is None:
        reap()
        time.sleep(0.1)

    if daemon.poll() is None:
        daemon.terminate()
    # The services notice the bus is gone and end themselves; what is left after the grace
    # time is killed, and named, since a service that outlives its bus is a fault to see.
    deadline = time.monotonic() + GRACE_SECONDS
    while True:
        reap()
        left = children()
        if not left:
            break
        if time.monotonic() > deadline:
            for pid in left:
                print(f"session_bus: killing {pid} ({command_of(pid)})", file=sys.stderr)
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            deadline = float("inf")
        time.sleep(0.05)


if __name__ == "__main__":
    main()
