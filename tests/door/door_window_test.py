#!/usr/bin/env python3
"""The caller's terminal as morvisk --door learns it: its window size from the
cursor report, telnet and the host's hints, its palette, and telnet's own
negotiation when no board is between.

usage: door_window_test.py MORVISK SCENARIO
"""
import fcntl
import os
import re
import shutil
import signal
import struct
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from door_caller import EXAMPLE_KEYS, Door, door_sys  # noqa: E402
from door_checks import MORVISK, check, run_scenario  # noqa: E402


def window_size_waiting(folder):
    """The client's telnet window size, sent before the door started, is the
    size when the terminal gives no cursor report; one beyond any real terminal
    says nothing."""
    for columns, rows, wait, expected in ((100, 40, "300", "100x40 (from telnet)"), (132, 50, "0", "132x50 (from telnet)"),
                                          (65535, 65535, "0", "80x24 (assumed)")):
        naws = b"\xff\xfa\x1f" + bytes([columns >> 8, columns & 255, rows >> 8, rows & 255]) + b"\xff\xf0"
        door = Door(MORVISK, folder, "socket", before=naws, extra=["--reply-wait", wait],
                    caller_options={"answer": False})
        try:
            door.caller.wait_for_key_wait()
            door.hang_up("sighup")
            door.wait(20)
            check(expected in door.log.decode(),
                  "a waiting window size %dx%d: the log says %r" % (columns, rows, door.log))
        finally:
            door.close()


def naws(columns, rows):
    return b"\xff\xfa\x1f" + bytes([columns >> 8, columns & 255, rows >> 8, rows & 255]) + b"\xff\xf0"


def resize_pty(door, rows, columns):
    fcntl.ioctl(door.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    door.process.send_signal(signal.SIGWINCH)  # as the kernel does to a board's foreground door


def enlarge_caller(door, rows, columns):
    door.caller.rows, door.caller.columns = rows, columns
    door.type(b"\x08")


def follows_the_window(folder):
    """A caller whose window is too small gets the notice, wrapped within the
    width, and not the form; once the window is large enough (a telnet window
    size, a pseudo-terminal's new size, a cursor report), the form comes up and
    the call completes. The log says what the window was and what it became."""
    cases = [
        ("a telnet window size", "socket", {"caller_options": {"rows": 20, "columns": 40}}, "40x20 (from the cursor report)",
         lambda door: door.caller.type(naws(80, 24)), "80x24 (from telnet)"),
        ("a pseudo-terminal's new size", "pty", {"caller_options": {"answer": False}, "pty_size": (20, 40),
                                                 "extra": ["--reply-wait", "300"]},
         "40x20 (from the pseudo-terminal)", lambda door: resize_pty(door, 25, 80), "80x25 (from the pseudo-terminal)"),
        ("a cursor report", "pipes", {"caller_options": {"answer": False},
                                      "extra": ["--reply-wait", "0", "--columns", "40", "--rows", "20"]},
         "40x20 (from the command line)", lambda door: door.type(b"\x1b[24;80R"), "80x24 (from a cursor report)"),
        # The door asks again at a key (Backspace, which changes nothing in the form).
        ("a key, and the cursor report it asks for", "pty", {"caller_options": {"rows": 20, "columns": 40}},
         "40x20 (from the cursor report)", lambda door: enlarge_caller(door, 24, 80), "80x24 (from a cursor report)"),
    ]
    for what, how, options, before, enlarge, after in cases:
        shutil.rmtree(os.path.join(folder, "run"), ignore_errors=True)
        door = Door(MORVISK, folder, how, **options)
        try:
            check(door.caller.wait_for(lambda out: b"meanwhile" in out, 30), "%s: no notice" % what)
            time.sleep(1)  # the form's first key wait has come by now
            out = door.caller.snapshot()
            check(b"\x1b[?25h" not in out, "%s: the form was shown on the small window" % what)
            # Every piece of text between two moves fits in the 40 columns less the last.
            pieces = [piece for piece in re.split(rb"\x1b\[[0-9;?<]*[A-Za-z]", out) if piece]
            check(max(len(piece) for piece in pieces) <= 39, "%s: the notice is wider than the window: %r" %
                  (what, pieces))
            enlarge(door)
            check(door.caller.wait_for_key_wait(), "%s: the form never came up" % what)
            door.type(EXAMPLE_KEYS)
            status = door.wait(60)
            log = door.log.decode(errors="replace")
            check(status == 0, "%s: status %s; %r" % (what, status, log))
            called = log.splitlines()[0] if log else ""
            check(before in called and called.endswith(", too small for the form") and
                  "the window is now " + after + ": the form fits" in log, "%s: the log says %r" % (what, log))
        finally:
            door.close()


def negotiate(folder):
    """--negotiate: with no board between, the door puts the client in character
    mode and asks for its window size, before anything else."""
    door = Door(MORVISK, folder, "socket", extra=["--negotiate"])
    try:
        check(door.caller.wait_for_key_wait(), "--negotiate: no form")
        out = door.caller.snapshot()
        check(out.startswith(b"\xff\xfb\x01\xff\xfb\x03\xff\xfd\x03\xff\xfb\x00\xff\xfd\x00\xff\xfd\x1f"),
              "--negotiate: the call begins %r" % out[:24])
        door.hang_up("sighup")
        door.wait(20)
    finally:
        door.close()


def sizes(folder):
    """The caller's size: the cursor report has the last word; without one, the
    host's hints in their order; a settable palette only when the answer says so."""
    quiet = ["--reply-wait", "300"]
    cases = [
        ("socket", {"rows": 25}, None, [], "80x25 (from the cursor report), palette settable"),
        ("socket", {"rows": 24, "palette": False}, None, ["--rows", "25"], "80x24 (from the cursor report)\n"),
        ("socket", {"answer": False}, None, quiet + ["--columns", "132", "--rows", "50"], "132x50 (from the command line)"),
        ("pty", {"answer": False}, door_sys(3600, rows=25), quiet, "80x25 (from the drop file)"),
        ("pty", {"answer": False}, None, quiet, "80x25 (from the pseudo-terminal)"),
        ("pipes", {"answer": False}, None, quiet, "80x24 (assumed)"),
        # A report beyond any real terminal says nothing.
        ("socket", {"rows": 9999, "columns": 9999}, None, [], "80x24 (assumed)"),
    ]
    for how, caller, drop, extra, expected in cases:
        door = Door(MORVISK, folder, how, drop=drop, extra=extra, caller_options=caller)
        try:
            waited = door.caller.wait_for_key_wait()
            door.hang_up("sighup")
            door.wait(20)
            log = door.log.decode(errors="replace") + " "
            check(waited and expected in log, "%s %s %s: the log says %r, not %r" % (how, caller, extra, log,
                                                                                  expected))
        finally:
            door.close()


SCENARIOS = {
    "window_size_waiting": window_size_waiting,
    "negotiate": negotiate,
    "follows_the_window": follows_the_window,
    "sizes": sizes,
}


if __name__ == "__main__":
    run_scenario(SCENARIOS)
