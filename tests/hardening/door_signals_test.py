#!/usr/bin/env python3
"""The door on standard I/O under signals.

  door_signals_test.py MORVISK crash   crashing in the middle of a call (SIGSEGV,
      SIGABRT, SIGBUS) or ending it (an Escape), at the first key wait: the board's
      pseudo-terminal gets its modes back and its descriptors blocking again, for
      whatever the board runs next on the caller's line.
  door_signals_test.py MORVISK start   SIGINT while the door still asks a caller's
      terminal that answers nothing (two seconds): the Ctrl-Break is the run's,
      which ends at once, where a reset once cleared it and the form came.
"""
import fcntl
import os
import signal
import sys
import tempfile
import termios

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "door"))
from door_caller import Door  # noqa: E402


def crashes(morvisk, failures):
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


def ctrl_c_at_start(morvisk, failures):
    with tempfile.TemporaryDirectory(prefix="morvisk door start ") as folder:
        door = Door(morvisk, folder, "pty", caller_options={"answer": False})
        try:
            if not door.caller.wait_for(lambda out: b"\x1b[6n" in out):
                failures.append("the door never asks the caller's terminal")
                return
            door.process.send_signal(signal.SIGINT)
            status = door.wait(60)
            if status is None:
                failures.append("the door still runs a minute after the Ctrl-C")
            if b"Handle:" in door.caller.snapshot():
                failures.append("the form came after the Ctrl-C")
            if termios.tcgetattr(door.slave) != door.modes_before:
                failures.append("the line's modes are not back")
        finally:
            door.close()


def main():
    morvisk, subject = sys.argv[1:3]
    failures = []
    {"crash": crashes, "start": ctrl_c_at_start}[subject](morvisk, failures)
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print("the door kept to its line under every signal")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
