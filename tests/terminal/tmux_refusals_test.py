#!/usr/bin/env python3
"""morvisk's refusals, each before the terminal is touched: the command line,
a terminal that cannot address the cursor, a folder where no file can be made.

usage: tmux_refusals_test.py MORVISK MORVISK_REPLAY SCENARIO
"""
import os
import re
import shlex
import subprocess
import sys

import tmux_driver
from tmux_driver import MORVISK, REPLAY, RUN, check, read

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from other_user import NOBODY, reachable_copy  # noqa: E402


def command_line():
    """The options, their answers when standard output is full, a bad argument, and
    no terminal: each before the terminal is touched."""
    def run(*args, stdin=subprocess.DEVNULL):
        return subprocess.run([MORVISK, *args], stdin=stdin, capture_output=True)
    for option in ("--help", "--version"):
        result = run(option)
        check(result.returncode == 0 and result.stdout and not result.stderr, "%s: %r" % (option, result))
    # Each bad command line, and the argument that the message must name.
    for args, named in ((["--bogus"], "--bogus"), (["--help", "x"], "x"), (["x"], "x"),
                        (["--version", "extra"], "extra"), (["x", "--help"], "x")):
        result = run(*args)
        check(result.returncode == 64 and b"usage" in result.stderr and not result.stdout, "%s: %r" % (args, result))
        check(result.stderr.startswith(b"morvisk: unknown argument '%s'\n" % named.encode()), "%s: %r" % (args, result))
    # An answer that cannot be written (a full disk) is no answer: one line, and 74.
    for program, args in ((MORVISK, ["--help"]), (MORVISK, ["--version"]), (MORVISK, ["--door", "--help"]),
                          (REPLAY, ["--help"]), (REPLAY, ["--version"])):
        with open("/dev/full", "wb") as full:
            result = subprocess.run([program, *args], stdout=full, stderr=subprocess.PIPE)
        check(result.returncode == 74 and result.stderr.count(b"\n") == 1 and b"No space left" in result.stderr,
              "%s %s >/dev/full: %r" % (os.path.basename(program), " ".join(args), result))
    result = run()  # standard input and output are no terminal
    check(result.returncode == 69 and b"terminal" in result.stderr and not result.stdout, "no terminal: %r" % result)

def scenario_unusable_terms(tmux, folder):
    """A terminal that cannot address the cursor is refused with one line and 69,
    before anything is sent to it: the status comes right below the command."""
    tmux.line("cd %s; M=%s" % (shlex.quote(folder), RUN))
    for setting in ("TERM=dumb", "TERM=", "-u TERM"):
        tmux.run("send-keys", "C-l")
        tmux.line("env %s \"$M\" 2> stderr.txt; echo status=$?" % setting)
        text = tmux.wait(lambda t: re.search(r"^status=\d", t, re.M), "the end of the run with %s" % setting)
        if text is None:
            return
        check("echo status=$?\nstatus=69\n" in text, "%s: the pane shows\n%s" % (setting, text))
        error = read(folder, "stderr.txt") or ""
        check(error.count("\n") == 1 and "TERM" in error, "%s: standard error %r" % (setting, error))

def scenario_unwritable_folders(tmux, folder):
    """A folder where the file cannot be made is refused with one line and 69
    before anything is sent to the terminal, with nothing written: one without
    write permission (as the user nobody, since permission bits do not stop
    root) and one deleted while the shell is in it."""
    if os.geteuid() == 0:
        run = "setpriv --reuid=%d --regid=%d --clear-groups %s" % (NOBODY, NOBODY, shlex.quote(reachable_copy(MORVISK, folder)))
    else:
        run = RUN
    os.mkdir(os.path.join(folder, "ro"))
    os.chmod(os.path.join(folder, "ro"), 0o555)
    tmux.line("F=%s; cd \"$F\"; M() { %s; }" % (shlex.quote(folder), run))
    cases = (("ro", 'cd ro; M 2>"$F/stderr.txt"; echo status=$?; cd ..', "Permission denied"),
             ("gone", 'mkdir -m 755 gone; cd gone; rmdir ../gone; M 2>"$F/stderr.txt"; echo status=$?; cd "$F"',
              "No such file or directory"))
    for name, command, reason in cases:
        tmux.run("send-keys", "C-l")
        tmux.line(command)
        text = tmux.wait(lambda t: re.search(r"^status=\d", t, re.M), "the end of the run in %s" % name)
        if text is None:
            return
        check(command + "\nstatus=69\n" in text, "%s: the pane shows\n%s" % (name, text))
        error = read(folder, "stderr.txt") or ""
        check(error.count("\n") == 1 and os.path.join(folder, name) in error and reason in error,
              "%s: standard error %r" % (name, error))
    check(os.listdir(os.path.join(folder, "ro")) == [], "something was written in the folder")


SCENARIOS = {
    "unusable_terms": scenario_unusable_terms,
    "unwritable_folders": scenario_unwritable_folders,
}

if __name__ == "__main__":
    sys.exit(tmux_driver.main(SCENARIOS, plain={"command_line": command_line}))
