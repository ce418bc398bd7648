"""What the door's process tests share: the morvisk under test, a failure list
that a scenario adds to, the sysop's log read back line by line, a call started
as a board starts it, and the checks every call's end must pass. Each check
waits for what it looks at (the form, the file, the exit) with a generous
ceiling.

A subject's test file calls run_scenario(SCENARIOS): usage: FILE MORVISK SCENARIO
"""
import os
import re
import shutil
import sys
import tempfile
import termios

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from door_caller import Door  # noqa: E402

MORVISK = os.path.abspath(sys.argv[1])
EARLIER = b"an earlier application\r\n"
# A line of the sysop's log: the time to the millisecond with its offset, the
# process, the node and the user, then what happened.
LOG_LINE = re.compile(r'^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d{4} morvisk door\[(\d+)\] node (\S+) ("(?:[^"\\]|\\.)*"|-): (.*)$')
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run_folder(folder):
    return os.path.join(folder, "run")


def leftovers(folder):
    return [name for name in os.listdir(run_folder(folder)) if name.endswith(".tmp")]


def log_lines(log):
    return log.decode(errors="replace").splitlines()


def logged(log, what):
    """What the log's first line of that kind ("wrote ", "ended: ") says after it, or None."""
    for line in log_lines(log):
        found = LOG_LINE.match(line)
        if found and found.group(4).startswith(what):
            return found.group(4)[len(what):]
    return None


def written_path(log):
    """The file the sysop's log says the call wrote, or None."""
    return logged(log, "wrote ")


def ended(log):
    """What the log's ended line says, or None."""
    return logged(log, "ended: ")


def check_log_lines(log, what, node="3", user='"Sample"'):
    """Every line in the log's form, naming this process's call."""
    lines = log_lines(log)
    check(lines, "%s: the sysop's log is empty" % what)
    pids = set()
    for line in lines:
        found = LOG_LINE.match(line)
        if check(found, "%s: a log line not in the log's form: %r" % (what, line)):
            pids.add(found.group(1))
            check(found.group(2) == node and found.group(3) == user, "%s: the line names %s %s, not node %s %s" %
                  (what, found.group(2), found.group(3), node, user))
    check(len(pids) <= 1, "%s: the lines name several processes: %s" % (what, pids))


def check_caller_stream(door, what):
    out = door.caller.snapshot()
    check(b"morvisk door" not in out and b"usage:" not in out, "%s: a line for the sysop reached the caller" % what)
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


def with_earlier(folder):
    os.makedirs(run_folder(folder), exist_ok=True)
    with open(os.path.join(run_folder(folder), "ab-app.nfo"), "wb") as f:
        f.write(EARLIER)


def earlier_kept(folder):
    with open(os.path.join(run_folder(folder), "ab-app.nfo"), "rb") as f:
        return f.read() == EARLIER


def start(folder, how, **options):
    with_earlier(folder)
    door = Door(MORVISK, folder, how, **options)
    check(door.caller.wait_for_key_wait(), "%s: the form never waited for a key; the door sent %r" %
          (how, door.caller.snapshot()[-200:]))
    return door


def run_scenario(scenarios, argument=2):
    """Runs the scenario named on the command line (its argument-th word) in a
    scratch folder of its own."""
    folder = tempfile.mkdtemp(prefix="morvisk-door-")
    try:
        scenarios[sys.argv[argument]](folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)
