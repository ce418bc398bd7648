#!/usr/bin/env python3
"""The sysop's log of morvisk --door: --log across calls, a log that cannot be
opened, and callers' names that would break a line or a sysop's terminal.

usage: door_log_test.py MORVISK SCENARIO
"""
import os
import stat
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from door_caller import EXAMPLE_KEYS, Door, door32  # noqa: E402
from door_checks import MORVISK, check, check_log_lines, log_lines, run_scenario, start  # noqa: E402


def hostile_names(folder):
    """A handle and a real name holding C0 controls, DEL, 0x9B (an 8-bit CSI),
    0x9D (an 8-bit OSC), a CR and a no-break space (which looks like a space): on
    standard error and in --log they show escaped, and no such byte is there raw.
    A handle of 10,000 bytes is cut, and the lines stay short."""
    shown = 64 - len(b"Ann\x1b[2J\x07\x7f\x9b2J\x9d0;x\x07\rX")  # the x's within the first 64 characters
    handle = b"Ann\x1b[2J\x07\x7f\x9b2J\x9d0;x\x07\rX" + b"x" * 10000
    log_file = os.path.join(folder, "door.log")
    lines = door32(0, -1).split(b"\r\n")
    lines[5], lines[6] = b"Real\x9b\x08\xffName", handle
    drop = b"\r\n".join(lines)
    door = Door(MORVISK, folder, "pipes", drop=drop, extra=["--reply-wait", "0", "--log", log_file])
    try:
        check(door.caller.wait_for_key_wait(), "hostile names: no form")
        door.hang_up("close")
        door.wait(20)
        for where, log in (("standard error", door.log), ("--log", open(log_file, "rb").read())):
            text = log.decode("utf-8", errors="strict")  # UTF-8 throughout, or this raises
            bad = [c for c in text if (ord(c) < 0x20 and c != "\n") or 0x7F <= ord(c) < 0xA0]
            check(not bad, "%s: controls in the log: %r" % (where, bad))
            check('"Ann\\x1b[2J\\x07\\x7f\u00a22J\u00a50;x\\x07\\x0dX' + "x" * shown + '..."' in text,
                  "%s: the handle shows as %r" % (where, text))
            check('real name "Real\u00a2\\x08\\u00a0Name"' in text, "%s: the real name shows as %r" % (where, text))
            check(max(len(line) for line in text.splitlines()) < 400, "%s: lines of %d characters" %
                  (where, max(len(line) for line in text.splitlines())))
            check(len(text.splitlines()) == 2, "%s: a name broke a line: %r" % (where, text))
    finally:
        door.close()


def log_file(folder):
    """--log appends the same lines as standard error, call after call; a log
    that cannot be opened stops the door with 69 before the call."""
    path = os.path.join(folder, "door.log")
    for n in range(2):
        door = start(folder, "socket", extra=["--log", path])
        try:
            door.type(EXAMPLE_KEYS)
            check(door.wait(60) == 0, "--log: call %d did not complete" % n)
        finally:
            door.close()
        logged = open(path, "rb").read()
        check(logged.endswith(door.log), "--log: the file does not end with the call's lines: %r" % logged)
        check(len(log_lines(logged)) == 3 * (n + 1), "--log: %d lines after %d calls" % (len(log_lines(logged)), n + 1))
        check_log_lines(door.log, "--log")
    check(stat.S_IMODE(os.stat(path).st_mode) & 0o007 == 0, "--log: the log is open to everyone")
    # A FIFO nobody reads would block the call for ever: no log.
    fifo = os.path.join(folder, "fifo.log")
    os.mkfifo(fifo)
    for what, unusable, reason in (("a missing folder", os.path.join(folder, "no", "such.log"), "No such file"),
                                   ("a FIFO", fifo, "it is not a regular file or a terminal")):
        door = Door(MORVISK, folder, "socket", extra=["--log", unusable])
        try:
            status = door.wait(30)
            check(status == 69 and ("cannot open the log %s: %s" % (unusable, reason)).encode() in door.log,
                  "%s as the log: %s %r" % (what, status, door.log))
            time.sleep(0.2)
            check(door.caller.snapshot() == b"", "%s as the log: the caller was sent %r" %
                  (what, door.caller.snapshot()[:80]))
        finally:
            door.close()


SCENARIOS = {
    "hostile_names": hostile_names,
    "log_file": log_file,
}


if __name__ == "__main__":
    run_scenario(SCENARIOS)
