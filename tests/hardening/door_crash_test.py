#!/usr/bin/env python3
"""The door on standard I/O, crashing in the middle of a call or ending it: the
board's pseudo-terminal gets its modes back and its descriptors blocking again,
for whatever the board runs next on the caller's line. A crash by each signal
the give-back answers, and an Escape, at the first key wait.

  door_crash_test.py MORVISK
"""
import fcntl
import os
import signal
import sys
import tempfile
import termios

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "door"))
from door_caller import Door  # noqa: E402


def main():
    morvisk = sys.argv[1]
    failures = []
    for crash in (signal.SIGSEGV, signal.SIGABRT, signal.SIGBUS, None):
        name = crash.name if crash else "an Escape"
        with tempfile.TemporaryDirectory(prefix="morvisk door crash ") as folder:
            door = Door(morvisk, folder, "pty")
            try:
                if not door.caller.wait_for_key_wait():
                    failures.append("%s: the form never waits for a key" % name)
                    continue
                # The premise: the door has taken the line.
                if termios.tcgetattr(door.slave) == door.modes_before:
                    failures.append("%s: the door never took the line's modes" % name)
                if crash:
                    door.process.send_signal(crash)
                else:
                    door.type(b"\x1b")
                status = door.wait(60)
                if status is None or (crash and status != 128 + crash):
                    failures.append("%s: ended with %r" % (name, status))
                if termios.tcgetattr(door.slave) != door.modes_before:
                    failures.append("%s: the line's modes are not back" % name)
                if fcntl.fcntl(door.slave, fcntl.F_GETFL) & os.O_NONBLOCK:
                    failures.append("%s: standard I/O left non-blocking" % name)
            finally:
                door.close()
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("every crash and end gave the line back")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
