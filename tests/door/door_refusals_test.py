#!/usr/bin/env python3
"""What morvisk --door refuses before the call, for the sysop alone: folders it
cannot write (and one taken away during the call), drop files, handles and
options that are wrong, and all of them when standard error is the caller's.

usage: door_refusals_test.py MORVISK SCENARIO
"""
import os
import resource
import select
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from door_caller import EXAMPLE_KEYS, Door, door32, door_sys  # noqa: E402
from door_checks import (EARLIER, MORVISK, check, check_log_lines, ended, log_lines, run_scenario)  # noqa: E402
from other_user import NOBODY, reachable_copy  # noqa: E402



def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


def unusable_folder(folder):
    """A folder the door cannot write: refused before anything reaches the
    caller, with one line naming the folder and the reason; and a write that
    fails at the write itself names the file and the reason."""
    morvisk = reachable_copy(MORVISK, folder)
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
             (["--dir"], "--dir needs a value"), (["stray"], "unknown argument 'stray'"),
             (["--file-mode", "0755"], "--file-mode needs a mode from 0600 to 0666 without execute bits, not '0755'"),
             (["--file-mode", "0400"], "--file-mode needs a mode from 0600 to 0666 without execute bits, not '0400'"),
             (["--closing-wait", "-1"], "--closing-wait needs a number from 0 to 3600, not '-1'")]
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
                    chunk = os.read(master, 4096) if select.select([master], [], [], 0.2)[0] else b""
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


SCENARIOS = {
    "unusable_folder": unusable_folder,
    "bad_drop_files": bad_drop_files,
    "bad_handles": bad_handles,
    "options": options,
    "errors_on_the_callers_terminal": errors_on_the_callers_terminal,
}


if __name__ == "__main__":
    run_scenario(SCENARIOS)
