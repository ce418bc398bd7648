#!/usr/bin/env python3
"""morvisk --door calls that end before the application is written, or while its
closing effects run: every kind of hang-up, the board's time limit, inactivity,
and Escape.

usage: door_endings_test.py MORVISK SCENARIO
"""
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from door_caller import EXAMPLE_FORM_KEYS, EXAMPLE_KEYS, Door, door32, door_sys  # noqa: E402
from door_checks import (MORVISK, check, check_caller_stream, check_log_lines, check_sane_end, earlier_kept, ended,  # noqa: E402
                         leftovers, run_folder, run_scenario, start, with_earlier, written_path)
from example_run import EXAMPLE_FILE  # noqa: E402


def ending(folder, how, way, expected, text=None, keys=EXAMPLE_FORM_KEYS[:-1], **options):
    """A call ended before the file was written: the folder as it was."""
    what = "%s, %s" % (how, way)
    door = start(folder, how, **options)
    try:
        # Typed, and at once (while the door is still busy with them) the ending.
        door.type(keys)
        began = time.monotonic()
        if way in ("close", "reset", "sighup"):
            door.hang_up(way)
        elif way.startswith("SIG"):
            door.process.send_signal(getattr(signal, way))
        status = door.wait(60 if text else 20)
        check(status == expected, "%s: the run ends with %s, not %s; the log says %r" % (what, status, expected,
                                                                                       door.log))
        if way in ("close", "reset", "sighup"):
            check(time.monotonic() - began < 10, "%s: the door took %.1f s to go" % (what, time.monotonic() - began))
        check(earlier_kept(folder) and os.listdir(run_folder(folder)) == ["ab-app.nfo"],
              "%s: the folder holds %s" % (what, os.listdir(run_folder(folder))))
        check(ended(door.log) is not None and ended(door.log).endswith("no file, status %d" % expected),
              "%s: the sysop's log says %r" % (what, door.log))
        check(written_path(door.log) is None, "%s: the log says a file was written" % what)
        check_caller_stream(door, what)
        if text:
            check(door.caller.wait_for(lambda out: text in out, 10), "%s: the caller was never told %r" % (what, text))
        if way not in ("close", "reset"):
            check_sane_end(door, what)
    finally:
        door.close()


def after_the_write(folder):
    """A hang-up once the file is written, while the closing effects still run:
    the run is complete, status 0, and the log says the file was written and how
    the call then ended."""
    for how, way in (("socket", "close"), ("socket", "reset"), ("socket", "sighup"), ("pty", "close"),
                     ("pty", "sighup")):
        what = "%s, %s after the write" % (how, way)
        shutil.rmtree(run_folder(folder), ignore_errors=True)
        door = start(folder, how)
        try:
            door.type(EXAMPLE_KEYS)
            path = os.path.join(run_folder(folder), "ab-app.2.nfo")
            deadline = time.monotonic() + 60
            while not os.path.exists(path) and time.monotonic() < deadline:
                time.sleep(0.005)
            door.hang_up(way)
            status = door.wait(20)
            check(status == 0, "%s: status %s, not 0; the log says %r" % (what, status, door.log))
            check(open(path, "rb").read() == EXAMPLE_FILE, "%s: the file is not the example" % what)
            check(written_path(door.log) == path, "%s: the log names %s" % (what, written_path(door.log)))
            # A half-close is no hang-up while the program needs no key: it completes.
            ending = "completed, status 0" if (how, way) == ("socket", "close") else \
                "completed, then the caller hung up, status 0"
            check(ended(door.log) == ending, "%s: the log's ending is %r" % (what, ended(door.log)))
        finally:
            door.close()


def killed_after_the_write(folder):
    """The closing screen kept for the caller to read, the door killed meanwhile:
    the log already names the file, stamped no later than the file itself."""
    log_file = os.path.join(folder, "door.log")
    door = start(folder, "socket", extra=["--log", log_file])
    try:
        door.type(EXAMPLE_FORM_KEYS)
        path = os.path.join(run_folder(folder), "ab-app.2.nfo")
        check(door.caller.wait_for(lambda out: b"Press a key once you have read" in out, 60),
              "killed after the write: the closing screen's notice never came")
        written_at = os.stat(path).st_mtime
        time.sleep(1)
        check(door.process.poll() is None, "killed after the write: the door did not keep the closing screen")
        door.process.send_signal(signal.SIGKILL)
        door.wait(20)
        log = open(log_file, "rb").read()
        check(written_path(log) == path, "killed after the write: the log names %s: %r" % (written_path(log), log))
        stamp = [line for line in log.decode().splitlines() if ": wrote " in line]
        if stamp:
            logged_at = time.mktime(time.strptime(stamp[0][:19], "%Y-%m-%dT%H:%M:%S")) + int(stamp[0][20:23]) / 1000
            check(logged_at - written_at < 0.5, "killed after the write: the wrote line is %.2f s late" %
                  (logged_at - written_at))
    finally:
        door.close()


def never_reads(folder):
    """A caller who stops reading while typing every key: the door still ends
    soon after the file is in place, its output to that caller given up."""
    door = start(folder, "socket", small_buffers=True)
    try:
        door.caller.stop()
        door.type(EXAMPLE_KEYS)
        path = os.path.join(run_folder(folder), "ab-app.2.nfo")
        deadline = time.monotonic() + 60
        while not os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.01)
        began = time.monotonic()
        status = door.wait(60)
        check(status == 0 and ended(door.log) == "completed, status 0", "never reads: %s %r" % (status, door.log))
        check(time.monotonic() - began < 12, "never reads: the door stayed %.1f s after the file" %
              (time.monotonic() - began))
    finally:
        door.close()


def escape_at_a_gate(folder):
    """Escape at a yes/no question: the program's own 0, and the log says no file."""
    door = start(folder, "socket")
    try:
        door.type(EXAMPLE_KEYS[:EXAMPLE_KEYS.index(b"nny")] + b"\x1b")
        status = door.wait(60)
        check(status == 0, "Escape at a gate: status %s" % status)
        check(ended(door.log) == "the caller left with Escape at a yes/no question, no file, status 0",
              "Escape at a gate: the log's ending is %r" % ended(door.log))
        check(os.listdir(run_folder(folder)) == ["ab-app.nfo"], "Escape at a gate: the folder changed")
    finally:
        door.close()


def seconds_only(folder):
    """A DOOR.SYS that counts in seconds alone (0 minutes on line 19): the call
    has its hour, and its node is line 4's."""
    door = Door(MORVISK, folder, "pty", drop=door_sys(3600, minutes=0))
    try:
        check(door.caller.wait_for_key_wait(), "seconds only: the form never waited for a key")
        door.type(EXAMPLE_KEYS)
        status = door.wait(60)
        check(status == 0 and ended(door.log) == "completed, status 0", "seconds only: %s %r" % (status, door.log))
        check_log_lines(door.log, "seconds only")
    finally:
        door.close()


def gone_before_the_start(folder):
    """A caller who resets, or closes, between the board's accept and the door's
    start, on a DOOR32.SYS handle and on standard input (inetd, systemd): the
    caller's hang-up, 129, never the sysop's mistake."""
    for where in ("handle", "standard input"):
        for way in ("reset", "close"):
            what = "%s, %s before the start" % (where, way)
            listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            listener.bind(("127.0.0.1", 0))
            listener.listen(1)
            client = socket.create_connection(listener.getsockname())
            server, _ = listener.accept()
            listener.close()
            if way == "reset":
                client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            client.close()
            time.sleep(0.05)  # the reset or the end has reached the door's side
            path = os.path.join(folder, "door32.sys")
            with open(path, "wb") as f:
                f.write(door32(2, server.fileno()) if where == "handle" else door32(0, -1))
            result = subprocess.run([MORVISK, "--door", path, "--dir", folder], capture_output=True, timeout=60,
                                    pass_fds=(server.fileno(),),
                                    stdin=server.fileno() if where == "standard input" else subprocess.DEVNULL)
            server.close()
            check(result.returncode == 129 and ended(result.stderr) == "the caller hung up, no file, status 129",
                  "%s: %d %r" % (what, result.returncode, result.stderr))


def no_time_left(folder):
    """A caller with no minutes left gets the notice, not the form, and no file."""
    with_earlier(folder)
    door = Door(MORVISK, folder, "socket", minutes=0)
    try:
        status = door.wait(30)
        check(status == 1, "no time left: the run ends with %s, not 1" % status)
        check(door.caller.wait_for(lambda out: b"Your time on the board is up" in out, 10),
              "no time left: the caller was never told")
        check(earlier_kept(folder) and not leftovers(folder), "no time left: the folder changed")
        check_sane_end(door, "no time left")
    finally:
        door.close()


IDLE = ["--idle-notice", "1", "--idle-end", "2"]
SCENARIOS = {
    "hang_up_socket": lambda f: [ending(f, "socket", way, 129) for way in ("close", "reset", "sighup")],
    "hang_up_pty": lambda f: [ending(f, "pty", way, 129) for way in ("close", "sighup")],
    "hang_up_after_the_write": after_the_write,
    "time_up": lambda f: [ending(f, how, "time", 1, b"Your time on the board is up", drop=door_sys(4))
                          for how in ("pty", "connect")] + [no_time_left(f), seconds_only(f)],
    "idle": lambda f: [ending(f, how, "idle", 1, b"No key for too long", keys=b"Sam", extra=IDLE)
                       for how in ("socket", "pty")],
    "escape_at_a_gate": escape_at_a_gate,
    "gone_before_the_start": gone_before_the_start,
    "killed_after_the_write": killed_after_the_write,
    "never_reads": never_reads,
    # What a sysop or the system may send: each ends the call with its ending logged.
    "signals": lambda f: [ending(f, "socket", way, 128 + getattr(signal, way)) for way in ("SIGTERM", "SIGUSR1", "SIGALRM")],
}


if __name__ == "__main__":
    run_scenario(SCENARIOS)
