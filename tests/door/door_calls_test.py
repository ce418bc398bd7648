#!/usr/bin/env python3
"""morvisk --door calls that complete, as a BBS makes them: on a loopback socket,
a pseudo-terminal, a port the door connects to, and plain pipes; on a slow link;
many callers in one folder.

usage: door_calls_test.py MORVISK SCENARIO
"""
import os
import resource
import shutil
import stat
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from door_caller import EXAMPLE_FORM_KEYS, EXAMPLE_KEYS, Door  # noqa: E402
from door_checks import (MORVISK, check, check_caller_stream, check_log_lines, check_sane_end, earlier_kept,  # noqa: E402
                         ended, leftovers, log_lines, run_folder, run_scenario, start, with_earlier, written_path)
from example_run import EXAMPLE_FILE  # noqa: E402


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


def file_mode(folder):
    """Applications for the board's account alone, whatever its umask; a board
    that wants its group to read them says so, and the umask still applies."""
    for extra, umask, expected in (([], 0o022, 0o600), ([], 0o000, 0o600), (["--file-mode", "0640"], 0o022, 0o640),
                                   (["--file-mode", "0644"], 0o027, 0o640)):
        what = "%s under umask %03o" % (" ".join(extra) or "the default", umask)
        shutil.rmtree(run_folder(folder), ignore_errors=True)
        door = Door(MORVISK, folder, "socket", extra=extra, preexec=lambda umask=umask: os.umask(umask))
        try:
            check(door.caller.wait_for_key_wait(), "%s: no form" % what)
            door.type(EXAMPLE_KEYS)
            status = door.wait(60)
            path = written_path(door.log)
            mode = stat.S_IMODE(os.stat(path).st_mode) if status == 0 and path else None
            check(mode == expected, "%s: the file's mode is %s, not %03o; %r" % (what, mode and "%03o" % mode, expected,
                                                                                 door.log))
        finally:
            door.close()


def most_calls(folder):
    """--most-calls: a caller beyond the calls at once is told to call again and
    logged as such, status 75, while the call in progress goes on; once it ends
    (even killed) its place is free."""
    busy = ["--most-calls", "1"]
    first = Door(MORVISK, folder, "socket", extra=busy, drop_name="door32.1.sys")
    try:
        check(first.caller.wait_for_key_wait(), "most calls: the first caller never got the form")
        second = Door(MORVISK, folder, "socket", extra=busy, drop_name="door32.2.sys")
        try:
            status = second.wait(30)
            check(status == 75 and ended(second.log) == "the board is full (1 at once), no file, status 75",
                  "most calls: the second call ends with %s; %r" % (status, second.log))
            check(second.caller.wait_for(lambda out: b"Please call again in a few minutes." in out, 10),
                  "most calls: the second caller was never told: %r" % second.caller.snapshot())
        finally:
            second.close()
        first.type(EXAMPLE_KEYS)
        check(first.wait(60) == 0, "most calls: the first call did not complete: %r" % first.log)
    finally:
        first.close()
    for way in ("ended", "killed"):
        door = Door(MORVISK, folder, "socket", extra=busy)
        try:
            check(door.caller.wait_for_key_wait(), "most calls: after a call %s, the next one has no place" % way)
            door.process.kill()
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


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def half_closed(folder):
    """A caller, or a script piping keys into telnet or socat, that sends every key
    and then shuts down its sending side: the keys are the form's, so the
    application is written. Without the key that leaves the closing screen the
    door keeps it its time, asleep rather than waking for the end of input; with
    no keys sent, the half-close is the caller's hang-up at the first key wait."""
    for how in ("socket", "connect"):
        for keys, closing in ((EXAMPLE_KEYS, None), (EXAMPLE_FORM_KEYS, 3)):
            what = "%s, every key%s, then a half-close" % (how, "" if closing is None else " but the last")
            shutil.rmtree(run_folder(folder), ignore_errors=True)
            door = start(folder, how, extra=[] if closing is None else ["--closing-wait", str(closing)])
            try:
                door.type(keys)
                door.hang_up("close")
                began, cpu = time.monotonic(), children_cpu()
                status = door.wait(60)
                took, used = time.monotonic() - began, children_cpu() - cpu
                path = os.path.join(run_folder(folder), "ab-app.2.nfo")
                check(status == 0 and ended(door.log) == "completed, status 0",
                      "%s: status %s; the log says %r" % (what, status, door.log))
                check(written_path(door.log) == path, "%s: the log says it wrote %s" % (what, written_path(door.log)))
                check(os.path.exists(path) and open(path, "rb").read() == EXAMPLE_FILE,
                      "%s: the file is not the example" % what)
                check(earlier_kept(folder) and not leftovers(folder), "%s: the folder is %s" %
                      (what, os.listdir(run_folder(folder))))
                if closing is not None:
                    check(took >= closing, "%s: the closing screen stood %.1f s, not %d" % (what, took, closing))
                    check(used < took / 2, "%s: the door used %.1f s of processor in %.1f s: it spins on the end of "
                          "input" % (what, used, took))
                check_caller_stream(door, what)
                check_sane_end(door, what)
            finally:
                door.close()
        what = "%s, a half-close with no keys sent" % how
        door = start(folder, how)
        try:
            door.hang_up("close")
            began = time.monotonic()
            status = door.wait(20)
            check(status == 129 and ended(door.log) == "the caller hung up, no file, status 129",
                  "%s: status %s; the log says %r" % (what, status, door.log))
            check(time.monotonic() - began < 10, "%s: the door took %.1f s to go" % (what, time.monotonic() - began))
            check(written_path(door.log) is None, "%s: the log says a file was written" % what)
        finally:
            door.close()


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
    "same_abbreviation": same_abbreviation,
    "file_mode": file_mode,
    "most_calls": most_calls,
    "half_closed": half_closed,
}


if __name__ == "__main__":
    run_scenario(SCENARIOS)
