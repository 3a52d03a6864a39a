#!/usr/bin/python3
"""What Orca said, from its debug log.

usage: orca_heard.py <debug log> <byte offset> <utterance>...

Reads the utterances Orca spoke (its "SPEECH OUTPUT" lines) from the byte offset on and exits
0 when the given utterances are among them one after the other, each whole; otherwise prints
every utterance heard since the offset and exits 1.
"""

import re
import sys

SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*(\{.*)?$")


def utterances(path, offset):
    with open(path, "rb") as f:
        f.seek(offset)
        text = f.read().decode(errors="replace")
    found = []
    for line in text.splitlines():
        match = SPOKEN.search(line)
        if match:
            found.append(match.group(1))
    return found


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    wanted = sys.argv[3:]
    heard = utterances(sys.argv[1], int(sys.argv[2]))
    for start in range(len(heard) - len(wanted) + 1):
        if heard[start : start + len(wanted)] == wanted:
            return 0
    for u in heard:
        print(f"  heard: {u!r}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
