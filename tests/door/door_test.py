#!/usr/bin/env python3
"""morvisk --door end to end, as a BBS runs it: on a loopback socket, a
pseudo-terminal, a port it connects to, and plain pipes; every way a call ends.
Each check waits for what it looks at (the form, the file, the exit) with a
generous ceiling.

usage: door_test.py MORVISK SCENARIO
"""
import glob
import os
import shutil
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from door_caller import EXAMPLE_KEYS, Door, door32, door_sys  # noqa: E402
from example_run import EXAMPLE_FILE  # noqa: E402

MORVISK, SCENARIO = os.path.abspath(sys.argv[1]), sys.argv[2]
EARLIER = b"an earlier application\r\n"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run_folder(folder):
    return os.path.join(folder, "run")


def leftovers(folder):
    return [name for name in os.listdir(run_folder(folder)) if name.endswith(".tmp")]


def application(folder):
    path = os.path.join(run_folder(folder), "ab-app.nfo")
    return open(path, "rb").read() if os.path.exists(path) else None


def check_caller_stream(door, what):
    out = door.caller.snapshot()
    check(b"morvisk door:" not in out, "%s: a line for the sysop reached the caller" % what)
    if door.how in ("socket", "connect"):
        check(out.replace(b"\xff\xff", b"").find(b"\xff") < 0, "%s: a 255 that is not doubled" % what)
    else:
        check(b"\xff" not in out, "%s: a 255 on a pseudo-terminal or pipe, which a host takes for telnet" % what)


def sane_end(out):
    return b"\x1b[0m\x1b[?25h" in out and out[out.rfind(b"\x1b[0m\x1b[?25h"):].endswith(b"\r\n")


def check_sane_end(door, what):
    # The door has ended; its last bytes may still be on their way to the caller.
    door.caller.wait_for(sane_end, 10)
    out = door.caller.snapshot()
    check(sane_end(out), "%s: the caller's terminal is not left with colours reset, the cursor shown and a "
          "fresh line; the end is %r" % (what, out[-80:]))
    if door.how == "pty":
        check(termios.tcgetattr(door.slave) == door.modes_before, "%s: the pseudo-terminal's modes are not back" % what)


def start(folder, how, **options):
    os.makedirs(run_folder(folder), exist_ok=True)
    with open(os.path.join(run_folder(folder), "ab-app.nfo"), "wb") as f:
        f.write(EARLIER)
    door = Door(MORVISK, folder, how, **options)
    if not check(door.caller.wait_for_key_wait(), "%s: the form never waited for a key; the door sent %r" %
                 (how, door.caller.snapshot()[-200:])):
        return door
    return door


def complete(folder, how, **options):
    door = start(folder, how, **options)
    try:
        door.type(EXAMPLE_KEYS)
        status = door.wait(60)
        check(status == 0, "%s: a complete run ends with %s; the log says %r" % (how, status, door.log))
        check(application(folder) == EXAMPLE_FILE, "%s: the file is %r" % (how, application(folder)))
        check(not leftovers(folder), "%s: temporary files left: %s" % (how, leftovers(folder)))
        log = door.log.decode(errors="replace")
        if not options.get("shared_stderr"):  # there, the caller's stream shows none of them
            check("node 3, Sample (Jane Doe)" in log and "wrote ab-app.nfo" in log and
                  "ended: completed, status 0" in log, "%s: the sysop's log is %r" % (how, log))
            check(len(log.splitlines()) == 3, "%s: more than three lines for the sysop: %r" % (how, log))
        check_caller_stream(door, how)
        check_sane_end(door, how)
    finally:
        door.close()


def ending(folder, how, way, expected, text=None, keys=EXAMPLE_KEYS[:-1], **options):
    what = "%s, %s" % (how, way)
    door = start(folder, how, **options)
    try:
        # Typed, and at once (while the door is still busy with them) the ending.
        door.type(keys)
        began = time.monotonic()
        if way in ("close", "reset", "sighup"):
            door.hang_up(way)
        status = door.wait(60 if text else 20)
        check(status == expected, "%s: the run ends with %s, not %s; the log says %r" % (what, status, expected,
                                                                                       door.log))
        if way in ("close", "reset", "sighup"):
            check(time.monotonic() - began < 10, "%s: the door took %.1f s to go" % (what, time.monotonic() - began))
        check(application(folder) == EARLIER, "%s: the earlier file is now %r" % (what, application(folder)))
        check(not leftovers(folder), "%s: temporary files left: %s" % (what, leftovers(folder)))
        check(b"morvisk door: ended:" in door.log, "%s: no ending in the sysop's log: %r" % (what, door.log))
        check_caller_stream(door, what)
        if text:
            check(door.caller.wait_for(lambda out: text in out, 10), "%s: the caller was never told %r" % (what, text))
        if way not in ("close", "reset"):
            check_sane_end(door, what)
    finally:
        door.close()


def no_time_left(folder):
    """A caller with no minutes left gets the notice, not the form, and no file."""
    os.makedirs(run_folder(folder), exist_ok=True)
    with open(os.path.join(run_folder(folder), "ab-app.nfo"), "wb") as f:
        f.write(EARLIER)
    door = Door(MORVISK, folder, "socket", minutes=0)
    try:
        status = door.wait(30)
        check(status == 1, "no time left: the run ends with %s, not 1" % status)
        check(door.caller.wait_for(lambda out: b"Your time on the board is up" in out, 10),
              "no time left: the caller was never told")
        check(application(folder) == EARLIER and not leftovers(folder), "no time left: the folder changed")
        check_sane_end(door, "no time left")
    finally:
        door.close()


def bad_drop_files(folder):
    cases = [(b"", "is empty"), (door32(3, -1), "line 1: the comm type"), (door32(2, -1)[:30], "11 lines"),
             (door_sys(60).replace(b"\r\nGR\r\n", b"\r\nXX\r\n"), "line 20")]
    for drop, message in cases:
        door_path = os.path.join(folder, "door32.sys")
        with open(door_path, "wb") as f:
            f.write(drop)
        import subprocess
        result = subprocess.run([MORVISK, "--door", door_path], capture_output=True, timeout=30, stdin=subprocess.DEVNULL)
        check(result.returncode == 64, "%r: status %d, not 64" % (drop[:20], result.returncode))
        check(message in result.stderr.decode(), "%r: the message is %r" % (drop[:20], result.stderr))
        check(result.stdout == b"", "%r: the door sent %r to the caller" % (drop[:20], result.stdout[:40]))
    # The name in the other case: a host wrote DOOR32.SYS, the sysop's line says door32.sys.
    os.rename(door_path, os.path.join(folder, "DOOR32.SYS"))
    result = subprocess.run([MORVISK, "--door", door_path], capture_output=True, timeout=30)
    check(b"line 20" in result.stderr, "DOOR32.SYS named door32.sys is not read: %r" % result.stderr)
    result = subprocess.run([MORVISK, "--door", os.path.join(folder, "missing")], capture_output=True, timeout=30)
    check(result.returncode == 64 and b"cannot read the drop file" in result.stderr, "a missing drop file: %r" %
          result.stderr)
    result = subprocess.run([MORVISK, "--door", door_path, "--rows", "lots"], capture_output=True, timeout=30)
    check(result.returncode == 64 and b"--rows needs a number" in result.stderr, "a bad option: %r" % result.stderr)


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


def slow_link(folder):
    """At 9600 bit/s the door sends fewer bytes than on a fast link: frames that
    would queue behind the last are dropped, fade steps above all, while the run
    and its file stay the same."""
    sent = {}
    for name, options in (("fast", {}), ("9600 bit/s", {"small_buffers": True,
                                                       "caller_options": {"bits_per_second": 9600}})):
        shutil.rmtree(run_folder(folder), ignore_errors=True)
        door = start(folder, "socket", **options)
        try:
            door.type(EXAMPLE_KEYS)
            status = door.wait(120)
            check(status == 0, "%s: the run ends with %s" % (name, status))
            check(application(folder) == EXAMPLE_FILE, "%s: the file is %r" % (name, application(folder)))
            check_sane_end(door, name)
            sent[name] = len(door.caller.snapshot())
        finally:
            door.close()
    check(sent["9600 bit/s"] < 0.8 * sent["fast"], "the slow link took %d bytes, the fast one %d: frames queued "
          "instead of being dropped" % (sent["9600 bit/s"], sent["fast"]))


IDLE = ["--idle-notice", "1", "--idle-end", "2"]
SCENARIOS = {
    "complete_socket": lambda f: complete(f, "socket"),
    "complete_pty": lambda f: complete(f, "pty"),
    # ENiGMA½'s way: standard input, output and error are one pseudo-terminal.
    "complete_pty_shared": lambda f: complete(f, "pty", shared_stderr=True),
    "complete_connect": lambda f: complete(f, "connect"),
    "complete_pipes": lambda f: complete(f, "pipes", extra=["--reply-wait", "0"]),
    # A slow link: the output queue holds back frames, and the run still completes.
    "complete_socket_slow": lambda f: complete(f, "socket", small_buffers=True,
                                               caller_options={"bits_per_second": 57600}),
    "slow_link_drops_frames": slow_link,
    "hang_up_socket": lambda f: [ending(f, "socket", way, 129) for way in ("close", "reset", "sighup")],
    "hang_up_pty": lambda f: [ending(f, "pty", way, 129) for way in ("close", "sighup")],
    "time_up": lambda f: [ending(f, how, "time", 1, b"Your time on the board is up", drop=door_sys(4))
                          for how in ("pty", "connect")] + [no_time_left(f)],
    "idle": lambda f: [ending(f, how, "idle", 1, b"No key for too long", keys=b"Sam", extra=IDLE)
                       for how in ("socket", "pty")],
    "bad_drop_files": bad_drop_files,
    "sizes": sizes,
}


def main():
    folder = tempfile.mkdtemp(prefix="morvisk-door-")
    try:
        SCENARIOS[SCENARIO](folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
