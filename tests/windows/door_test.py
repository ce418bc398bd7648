#!/usr/bin/env python3
"""morvisk.exe --door under wine, started as a Windows board starts a socket door
(windows_board.py), its caller on Linux.

usage: door_test.py MORVISK_EXE DOOR_BOARD_EXE WINE_PREFIX SCENARIO
"""
import datetime
import os
import re
import socket
import subprocess
import sys
import time
import zoneinfo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "door"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from door_caller import EXAMPLE_FORM_KEYS, EXAMPLE_KEYS, Caller, door32  # noqa: E402
from door_checks import (check, check_caller_stream, check_log_lines, check_sane_end, ended,  # noqa: E402
                         run_scenario, written_path)
from example_run import EXAMPLE_FILE  # noqa: E402
from windows_board import WindowsCall  # noqa: E402
from wine import Wine  # noqa: E402

MORVISK, BOARD, PREFIX = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
wine = Wine(PREFIX)


def board_call(folder, **options):
    return WindowsCall(MORVISK, BOARD, wine, folder, **options)


def example(folder, **options):
    """The example typed to its exact file; the log's lines in their form. The
    bytes the caller got."""
    call = board_call(folder, **options)
    try:
        check(call.caller.wait_for_key_wait(), "the form never waited for a key; the door sent %r" %
              call.caller.snapshot()[-200:])
        call.caller.type(EXAMPLE_KEYS)
        status = call.status()
        log = call.log()
        path = os.path.join(call.run, "ab-app.nfo")
        check(status == 0, "a complete run ends with %s; the log says %r" % (status, log))
        check(os.path.exists(path) and open(path, "rb").read() == EXAMPLE_FILE, "the file is not the example")
        check(os.listdir(call.run) == ["ab-app.nfo"], "the folder holds %s" % os.listdir(call.run))
        check(written_path(log) == path, "the log says it wrote %s, not %s" % (written_path(log), path))
        check_log_lines(log, "the example")
        text = log.decode(errors="replace")
        check('called: "Sample", real name "Jane Doe", on socket ' in text and " from 127.0.0.1:" in text and
              ended(log) == "completed, status 0", "the sysop's log is %r" % text)
        call.how = "socket"
        check_caller_stream(call, "the example")
        check_sane_end(call, "the example")
        return len(call.caller.snapshot())
    finally:
        call.close()


def slow_link(folder):
    """At 9600 bit/s the door sends what the socket takes and waits for its room:
    the run and its file are the same, and frames that would queue behind the
    last are dropped."""
    fast = example(os.path.join(folder, "fast"))
    slow = example(os.path.join(folder, "slow"), small_buffers=True, caller_options={"bits_per_second": 9600})
    check(slow < 0.8 * fast, "the slow link took %d bytes, the fast one %d: frames queued instead of being "
          "dropped" % (slow, fast))


def hang_up(folder):
    """The caller gone mid-form: the door ends within seconds, no file."""
    call = board_call(folder)
    try:
        check(call.caller.wait_for_key_wait(), "the form never waited for a key")
        call.caller.type(EXAMPLE_FORM_KEYS[:40])
        call.caller.wait_for_key_wait(3)
        call.caller.stop()
        began = time.monotonic()
        call.client.shutdown(socket.SHUT_WR)
        status = call.status(20)
        took = time.monotonic() - began
        log = call.log()
        check(status == 129, "a hang-up ends with %s, not 129; the log says %r" % (status, log))
        check(took < 5, "the door took %.1f s to go" % took)
        check(os.listdir(call.run) == [], "the folder holds %s" % os.listdir(call.run))
        check(ended(log) == "the caller hung up, no file, status 129", "the sysop's log says %r" % log)
    finally:
        call.close()


def bad_handle(folder):
    """A handle that is no socket: the board's mistake, 64, before the form. In a
    zone whose offset from UTC has minutes, is negative and changes in summer,
    the log's line carries it."""
    zone = "America/St_Johns"
    call = board_call(folder, drop=door32(2, 4242), zone=zone)
    try:
        status = call.status()
        log = call.log().decode(errors="replace")
        offset = datetime.datetime.now(zoneinfo.ZoneInfo(zone)).strftime("%z")
        check(re.match(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}" + re.escape(offset) + " ", log),
              "the log's time is not local with the offset %s: %r" % (offset, log))
        check(status == 64, "a handle that is no socket ends with %s, not 64; the log says %r" % (status, log))
        check("line 2: the comm handle 4242 is " in log and "not the caller's connected socket" in log,
              "the sysop's log says %r" % log)
        check(os.listdir(call.run) == [], "the folder holds %s" % os.listdir(call.run))
    finally:
        call.close()


def gone_before_the_start(folder):
    """A caller who resets, or closes, between the board's accept and the door's
    start: the caller's hang-up, 129, never the sysop's mistake."""
    for way in ("reset", "close"):
        call = board_call(os.path.join(folder, way), gone=way)
        try:
            status = call.status()
            log = call.log()
            check(status == 129 and ended(log) == "the caller hung up, no file, status 129",
                  "%s before the start: %s %r" % (way, status, log))
        finally:
            call.close()


def no_time_left(folder):
    """A caller with no minutes left gets the notice, not the form, and no file."""
    call = board_call(folder, drop=door32(2, "HANDLE", minutes=0))
    try:
        status = call.status()
        check(status == 1, "no time left: the run ends with %s, not 1" % status)
        check(call.caller.wait_for(lambda out: b"Your time on the board is up" in out, 10),
              "no time left: the caller was never told")
        check(os.listdir(call.run) == [] and ended(call.log()) == "the caller's time was up, no file, status 1",
              "no time left: the folder holds %s; the log says %r" % (os.listdir(call.run), call.log()))
    finally:
        call.close()


def connect(folder):
    """With --connect the door connects to 127.0.0.1:PORT itself (ENiGMA's socket
    doors), with no board's socket: the example to its file."""
    run = os.path.join(folder, "run")
    os.makedirs(run)
    drop = os.path.join(folder, "door32.sys")
    with open(drop, "wb") as f:
        f.write(door32(0, -1))
    listener = socket.create_server(("127.0.0.1", 0))
    listener.settimeout(60)
    door = subprocess.Popen(["/usr/lib/wine/wine64", MORVISK, "--door", drop, "--dir", run, "--connect",
                             str(listener.getsockname()[1])], env=wine.env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    client, _ = listener.accept()
    caller = Caller(client.fileno())
    try:
        check(caller.wait_for_key_wait(), "--connect: the form never waited for a key")
        caller.type(EXAMPLE_KEYS)
        _, log = door.communicate(timeout=60)
        path = os.path.join(run, "ab-app.nfo")
        check(door.returncode == 0 and ended(log) == "completed, status 0",
              "--connect: the run ends with %s; the log says %r" % (door.returncode, log))
        check(os.path.exists(path) and open(path, "rb").read() == EXAMPLE_FILE,
              "--connect: the file is not the example")
    finally:
        if door.poll() is None:
            door.kill()
            door.wait()
        caller.stop()
        client.close()
        listener.close()


SCENARIOS = {"connect": connect, "example": example, "slow_link": slow_link, "hang_up": hang_up,
             "bad_handle": bad_handle, "gone_before_the_start": gone_before_the_start, "no_time_left": no_time_left}

if __name__ == "__main__":
    run_scenario(SCENARIOS, 4)
