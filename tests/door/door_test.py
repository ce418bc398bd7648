#!/usr/bin/env python3
"""morvisk --door end to end, as a BBS runs it: on a loopback socket, a
pseudo-terminal, a port it connects to, and plain pipes; every way a call ends;
many callers in one folder; folders, drop files, handles and options that are
wrong; and the sysop's log. Each check waits for what it looks at (the form, the
file, the exit) with a generous ceiling.

usage: door_test.py MORVISK SCENARIO
"""
import os
import resource
import re
import shutil
import socket
import stat
import subprocess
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
NOBODY = 65534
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


def complete(folder, how, **options):
    """A whole run: the application beside the earlier file of its name, the
    earlier one untouched, three lines for the sysop."""
    log_file = os.path.join(folder, "door.log")
    shared = options.get("shared_stderr")
    if shared:  # standard error is the caller's: the lines go to --log alone
        options["extra"] = list(options.get("extra", ())) + ["--log", log_file]
    door = start(folder, how, **options)
    try:
        door.type(EXAMPLE_KEYS)
        status = door.wait(60)
        log = open(log_file, "rb").read() if shared else door.log
        check(status == 0, "%s: a complete run ends with %s; the log says %r" % (how, status, log))
        path = os.path.join(run_folder(folder), "ab-app.2.nfo")
        check(written_path(log) == path, "%s: the log says it wrote %s, not %s" % (how, written_path(log), path))
        check(os.path.exists(path) and open(path, "rb").read() == EXAMPLE_FILE, "%s: the file is not the example" % how)
        check(earlier_kept(folder), "%s: the earlier file of that name is changed" % how)
        check(not leftovers(folder), "%s: temporary files left: %s" % (how, leftovers(folder)))
        check_log_lines(log, how)
        text = log.decode(errors="replace")
        check('called: "Sample", real name "Jane Doe", on ' in text and ended(log) == "completed, status 0",
              "%s: the sysop's log is %r" % (how, text))
        check(len(log_lines(log)) == 3, "%s: not three lines for the sysop: %r" % (how, text))
        check_caller_stream(door, how)
        check_sane_end(door, how)
    finally:
        door.close()


def ending(folder, how, way, expected, text=None, keys=EXAMPLE_KEYS[:-1], **options):
    """A call ended before the file was written: the folder as it was."""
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
            check(ended(door.log) == "completed, then the caller hung up, status 0",
                  "%s: the log's ending is %r" % (what, ended(door.log)))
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


def keys_for(handle, abbreviation=b"ab"):
    return EXAMPLE_KEYS.replace(b"Sample", handle).replace(b"\rab\r", b"\r" + abbreviation + b"\r")


def file_for(handle, abbreviation=b"ab"):
    # A blank abbreviation leaves its line out.
    line = b"Abrevation.: " + abbreviation + b"\r\n" if abbreviation else b""
    return EXAMPLE_FILE.replace(b"Sample", handle).replace(b"Abrevation.: ab\r\n", line)


def check_applications(folder, what, calls, abbreviation):
    """Each caller's application whole under a name of its own, the one the log names."""
    names = {}
    for handle, door in calls:
        path = written_path(door.log)
        if not check(path is not None, "%s: %s: no file in the log %r" % (what, handle, door.log)):
            continue
        names[handle] = os.path.basename(path)
        check(open(path, "rb").read() == file_for(handle, abbreviation),
              "%s: %s's file %s is another's" % (what, handle, path))
    check(len(set(names.values())) == len(calls), "%s: names shared: %s" % (what, names))
    stem = abbreviation.decode() + "-app"
    check(set(names.values()) <= {stem + ".nfo"} | {"%s.%d.nfo" % (stem, n) for n in range(2, 20)},
          "%s: names outside the pattern: %s" % (what, names))
    check(not leftovers(folder), "%s: temporary files left: %s" % (what, leftovers(folder)))


def same_abbreviation(folder):
    """Callers who give the same abbreviation, at once and one after another,
    and blank ones: every application is kept, none replaces another."""
    for abbreviation, at_once in ((b"ab", 5), (b"", 2)):
        what = "%d at once with '%s'" % (at_once, abbreviation.decode())
        shutil.rmtree(run_folder(folder), ignore_errors=True)
        with_earlier(folder)
        calls = []
        try:
            for n in range(at_once):
                calls.append((b"Caller%d" % n, Door(MORVISK, folder, "socket", drop_name="door32.%d.sys" % n)))
            for handle, door in calls:
                check(door.caller.wait_for_key_wait(), "%s: %s never got the form" % (what, handle))
            for handle, door in calls:
                door.type(keys_for(handle, abbreviation))
            for handle, door in calls:
                check(door.wait(120) == 0, "%s: %s's call did not complete: %r" % (what, handle, door.log))
            check_applications(folder, what, calls, abbreviation)
            check(earlier_kept(folder), "%s: the earlier file is changed" % what)
        finally:
            for _, door in calls:
                door.close()
    what = "one after another"
    shutil.rmtree(run_folder(folder), ignore_errors=True)
    calls = []
    for n in range(3):
        door = Door(MORVISK, folder, "socket")
        try:
            check(door.caller.wait_for_key_wait(), "%s: caller %d never got the form" % (what, n))
            door.type(keys_for(b"Caller%d" % n))
            check(door.wait(60) == 0, "%s: caller %d did not complete" % (what, n))
        finally:
            door.close()
        calls.append((b"Caller%d" % n, door))
    check_applications(folder, what, calls, b"ab")
    check([os.path.basename(written_path(door.log) or "") for _, door in calls] ==
          ["ab-app.nfo", "ab-app.2.nfo", "ab-app.3.nfo"], "%s: the names in turn are not the pattern's" % what)


def reachable_morvisk(folder):
    """The binary where another user may run it (the build folder may be private)."""
    path = os.path.join(folder, "bin", "morvisk")
    if not os.path.exists(path):
        os.makedirs(os.path.dirname(path))
        shutil.copy(MORVISK, path)
        os.chmod(os.path.dirname(path), 0o755)
        os.chmod(path, 0o755)
    return path


def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


def unusable_folder(folder):
    """A folder the door cannot write: refused before anything reaches the
    caller, with one line naming the folder and the reason; and a write that
    fails at the write itself names the file and the reason."""
    os.chmod(folder, 0o755)
    morvisk = reachable_morvisk(folder)
    cases = [("a missing folder", "missing", None, "No such file or directory"),
             ("a file-size limit below a block", "limited", lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024)),
              "File too large")]
    if os.geteuid() == 0:
        cases.append(("a folder without write permission, a writable earlier file in it", "locked", as_nobody,
                      "Permission denied"))
        cases.append(("a full disk", "full", None, "No space left on device"))
    for what, name, preexec, reason in cases:
        target = os.path.join(folder, name)
        mounted = False
        if name == "locked":
            os.makedirs(target)
            with open(os.path.join(target, "ab-app.nfo"), "wb") as f:
                f.write(EARLIER)
            os.chmod(os.path.join(target, "ab-app.nfo"), 0o666)
            os.chmod(target, 0o555)
        if name == "limited":
            os.makedirs(target)
        if name == "full":
            os.makedirs(target)
            mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16k", "tmpfs", target]).returncode == 0
            if not check(mounted, "a full disk: cannot mount a tmpfs"):
                continue
            filler = os.open(os.path.join(target, "filler"), os.O_WRONLY | os.O_CREAT)
            try:
                while os.write(filler, b"f" * 4096):
                    pass
            except OSError:
                pass
            os.close(filler)
        try:
            door = Door(morvisk, folder, "socket", extra=["--dir", target], preexec=preexec)
            status = door.wait(30)
            check(status == 69, "%s: status %s, not 69; %r" % (what, status, door.log))
            lines = log_lines(door.log)
            check(len(lines) == 1 and lines[0].endswith("cannot write in the folder %s: %s" % (target, reason)),
                  "%s: the sysop's log is %r" % (what, door.log))
            check_log_lines(door.log, what)
            time.sleep(0.2)  # anything sent would be there by now
            check(door.caller.snapshot() == b"", "%s: the caller was sent %r" % (what, door.caller.snapshot()[:80]))
            door.close()
            if name == "locked":
                check(open(os.path.join(target, "ab-app.nfo"), "rb").read() == EARLIER,
                      "%s: the earlier file is changed" % what)
        finally:
            if mounted:
                subprocess.run(["umount", target])
    if os.geteuid() != 0:
        return
    # The folder taken away during the call: the write fails, and the log says where and why.
    what = "a folder that turns read-only during the call"
    target = os.path.join(folder, "turning")
    os.makedirs(target)
    os.chmod(target, 0o777)
    door = Door(morvisk, folder, "socket", extra=["--dir", target], preexec=as_nobody)
    try:
        check(door.caller.wait_for_key_wait(), "%s: no form" % what)
        os.chmod(target, 0o555)
        door.type(EXAMPLE_KEYS)
        status = door.wait(60)
        check(status == 5, "%s: status %s, not 5" % (what, status))
        check("could not write %s/ab-app.nfo: Permission denied" % target in door.log.decode(),
              "%s: the log is %r" % (what, door.log))
        check(ended(door.log) == "run-time error 5, no file, status 5", "%s: the ending is %r" % (what, ended(door.log)))
        # The door has ended, but the caller's reader may still be taking in its last bytes.
        check(door.caller.wait_for(lambda out: b"Runtime error 005" in out, 30),
              "%s: the caller was not shown the report" % what)
    finally:
        door.close()


def bad_drop_files(folder):
    def run(drop, extra=(), **popen):
        path = os.path.join(folder, "door32.sys")
        if drop is not None:
            with open(path, "wb") as f:
                f.write(drop)
        return subprocess.run([MORVISK, "--door", path] + list(extra), capture_output=True, timeout=30,
                              stdin=subprocess.DEVNULL, **popen)

    lines = door32(2, -1).split(b"\r\n")
    cases = [(b"", "is empty"), (door32(3, -1), "line 1: the comm type"), (door32(2, -1)[:30], "11 lines"),
             (door_sys(60).replace(b"\r\nGR\r\n", b"\r\nXX\r\n"), "line 20"),
             (door_sys(60).replace(b"COM0:", b"COMx:"), "line 1: the port must be COM0: to COM99:, not 'COMx:'")]
    for drop, message in cases:
        result = run(drop)
        check(result.returncode == 64, "%r: status %d, not 64" % (drop[:20], result.returncode))
        check(message in result.stderr.decode() and len(result.stderr.splitlines()) == 1,
              "%r: the message is %r" % (drop[:20], result.stderr))
        check(result.stdout == b"", "%r: the door sent %r to the caller" % (drop[:20], result.stdout[:40]))
    # What boards on other systems write: a byte order mark, CR alone.
    for what, drop in (("a byte order mark", b"\xef\xbb\xbf" + door32(0, -1)),
                       ("CR alone", b"\r".join(lines)), ("both", b"\xef\xbb\xbf" + b"\r".join(lines))):
        pipe_in, pipe_out = os.pipe()
        os.close(pipe_out)  # the caller is gone at once: the drop file was read by then
        path = os.path.join(folder, "door32.sys")
        with open(path, "wb") as f:
            f.write(drop)
        result = subprocess.run([MORVISK, "--door", path, "--dir", folder, "--reply-wait", "0"], stdin=pipe_in,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=30)
        os.close(pipe_in)
        check(result.returncode == 129 and b"called:" in result.stderr, "%s: %d %r" % (what, result.returncode,
                                                                                  result.stderr))
    # The name in the other case: a host wrote DOOR32.SYS, the sysop's line says door32.sys.
    door_path = os.path.join(folder, "door32.sys")
    with open(door_path, "wb") as f:
        f.write(door_sys(60).replace(b"\r\nGR\r\n", b"\r\nXX\r\n"))
    os.rename(door_path, os.path.join(folder, "DOOR32.SYS"))
    result = run(None)
    check(b"line 20" in result.stderr, "DOOR32.SYS named door32.sys is not read: %r" % result.stderr)
    os.remove(os.path.join(folder, "DOOR32.SYS"))
    result = subprocess.run([MORVISK, "--door", os.path.join(folder, "missing")], capture_output=True, timeout=30)
    check(result.returncode == 64 and b"cannot read the drop file" in result.stderr, "a missing drop file: %r" %
          result.stderr)
    # A FIFO would block the call for ever: it is no drop file.
    os.mkfifo(door_path)
    began = time.monotonic()
    result = run(None)
    check(result.returncode == 64 and b"it is not a regular file" in result.stderr and time.monotonic() - began < 10,
          "a FIFO: %d %r" % (result.returncode, result.stderr))
    os.remove(door_path)


def options(folder):
    """A command line that cannot be read: the fault and the usage text, for the
    sysop alone."""
    path = os.path.join(folder, "door32.sys")
    with open(path, "wb") as f:
        f.write(door32(0, -1))
    cases = [(["--rows", "lots"], "--rows needs a number from 0 to 999, not 'lots'"),
             (["--bogus"], "unknown option '--bogus'"), (["--bogus", "1"], "unknown option '--bogus'"),
             (["--dir"], "--dir needs a value"), (["stray"], "unknown argument 'stray'")]
    for extra, message in cases:
        result = subprocess.run([MORVISK, "--door", path] + extra, capture_output=True, timeout=30,
                                stdin=subprocess.DEVNULL)
        text = result.stderr.decode()
        check(result.returncode == 64 and text.splitlines()[0].endswith(": " + message) and "usage: morvisk --door" in text,
              "%s: %d %r" % (extra, result.returncode, text))


def errors_on_the_callers_terminal(folder):
    """Standard error is the caller's pseudo-terminal (ENiGMA½'s stdio): a bad
    drop file, a bad option or an unusable folder send nothing there; with --log
    the line goes to the log."""
    import pty
    log_file = os.path.join(folder, "door.log")
    good = os.path.join(folder, "good.sys")
    with open(good, "wb") as f:
        f.write(door32(0, -1))
    bad = os.path.join(folder, "bad.sys")
    with open(bad, "wb") as f:
        f.write(door32(3, -1))
    cases = [("a bad drop file", ["--door", bad], "line 1: the comm type"),
             ("a bad option", ["--door", good, "--rows", "lots"], "--rows needs a number"),
             ("an unusable folder", ["--door", good, "--dir", os.path.join(folder, "missing")], "cannot write in the folder")]
    for what, args, message in cases:
        for logged in (False, True):
            if os.path.exists(log_file):
                os.remove(log_file)
            master, slave = pty.openpty()
            extra = ["--log", log_file] if logged else []
            process = subprocess.Popen([MORVISK] + args + extra, stdin=slave, stdout=slave, stderr=slave,
                                       start_new_session=True)
            os.close(slave)
            status = process.wait(30)
            out = b""
            while True:
                try:
                    chunk = os.read(master, 4096) if __import__("select").select([master], [], [], 0.2)[0] else b""
                except OSError:
                    chunk = b""
                if not chunk:
                    break
                out += chunk
            os.close(master)
            check(status in (64, 69), "%s: status %d" % (what, status))
            check(out == b"", "%s: the caller's terminal was sent %r" % (what, out[:120]))
            if logged:
                text = open(log_file, "rb").read().decode(errors="replace")
                check(message in text and len(text.splitlines()) == 1 and "usage" not in text,
                      "%s: the log has %r" % (what, text))


def hostile_names(folder):
    """A handle and a real name holding C0 controls, DEL, 0x9B (an 8-bit CSI),
    0x9D (an 8-bit OSC) and a CR: on standard error and in --log they show
    escaped, and no such byte is there raw."""
    handle = b"Ann\x1b[2J\x07\x7f\x9b2J\x9d0;x\x07\rX"
    log_file = os.path.join(folder, "door.log")
    lines = door32(0, -1).split(b"\r\n")
    lines[5], lines[6] = b"Real\x9b\x08Name", handle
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
            check('"Ann\\x1b[2J\\x07\\x7f\u00a22J\u00a50;x\\x07\\x0dX"' in text,
                  "%s: the handle shows as %r" % (where, text))
            check('real name "Real\u00a2\\x08Name"' in text, "%s: the real name shows as %r" % (where, text))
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
    door = Door(MORVISK, folder, "socket", extra=["--log", os.path.join(folder, "no", "such.log")])
    try:
        status = door.wait(30)
        check(status == 69 and b"cannot open the log" in door.log, "an unusable log: %s %r" % (status, door.log))
        time.sleep(0.2)
        check(door.caller.snapshot() == b"", "an unusable log: the caller was sent %r" % door.caller.snapshot()[:80])
    finally:
        door.close()


def bad_handles(folder):
    """A DOOR32.SYS telnet handle that is no connected stream socket is a bad
    drop file, never a caller who hung up."""
    listening = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listening.bind(("127.0.0.1", 0))
    listening.listen(1)
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    unconnected = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    regular = open(os.path.join(folder, "regular"), "wb")
    directory = os.open(folder, os.O_RDONLY)
    pipe_read, pipe_write = os.pipe()
    cases = [("not open", 999, "not open"), ("a regular file", regular.fileno(), "a regular file"),
             ("a directory", directory, "a directory"), ("a pipe", pipe_read, "a pipe"),
             ("a listening socket", listening.fileno(), "a listening socket"),
             ("a UDP socket", udp.fileno(), "a datagram socket"),
             ("a socket never connected", unconnected.fileno(), "a socket with no peer")]
    path = os.path.join(folder, "door32.sys")
    for what, handle, message in cases:
        with open(path, "wb") as f:
            f.write(door32(2, handle))
        kept = [fd for fd in (handle,) if fd != 999]
        result = subprocess.run([MORVISK, "--door", path, "--dir", folder], capture_output=True, timeout=30,
                                pass_fds=kept, stdin=subprocess.DEVNULL)
        text = result.stderr.decode()
        check(result.returncode == 64 and "line 2: the comm handle %d is %s" % (handle, message) in text and
              len(text.splitlines()) == 1, "%s: %d %r" % (what, result.returncode, text))
    for thing in (listening, udp, unconnected, regular):
        thing.close()
    for fd in (directory, pipe_read, pipe_write):
        os.close(fd)


def window_size_waiting(folder):
    """The client's telnet window size, sent before the door started, is the
    size when the terminal gives no cursor report."""
    for columns, rows, wait in ((100, 40, "300"), (132, 50, "0")):
        naws = b"\xff\xfa\x1f" + bytes([columns >> 8, columns & 255, rows >> 8, rows & 255]) + b"\xff\xf0"
        door = Door(MORVISK, folder, "socket", before=naws, extra=["--reply-wait", wait],
                    caller_options={"answer": False})
        try:
            door.caller.wait_for_key_wait()
            door.hang_up("sighup")
            door.wait(20)
            check("%dx%d (from telnet)" % (columns, rows) in door.log.decode(),
                  "a waiting window size %dx%d: the log says %r" % (columns, rows, door.log))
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
            path = written_path(door.log)
            check(path is not None and open(path, "rb").read() == EXAMPLE_FILE, "%s: the file" % name)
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
    "hang_up_after_the_write": after_the_write,
    "time_up": lambda f: [ending(f, how, "time", 1, b"Your time on the board is up", drop=door_sys(4))
                          for how in ("pty", "connect")] + [no_time_left(f)],
    "idle": lambda f: [ending(f, how, "idle", 1, b"No key for too long", keys=b"Sam", extra=IDLE)
                       for how in ("socket", "pty")],
    "escape_at_a_gate": escape_at_a_gate,
    "same_abbreviation": same_abbreviation,
    "unusable_folder": unusable_folder,
    "bad_drop_files": bad_drop_files,
    "bad_handles": bad_handles,
    "options": options,
    "errors_on_the_callers_terminal": errors_on_the_callers_terminal,
    "hostile_names": hostile_names,
    "log_file": log_file,
    "window_size_waiting": window_size_waiting,
    "negotiate": negotiate,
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
