#!/usr/bin/env python3
"""morvisk in tmux: every way a run ends, with the terminal given back as it
was each time, the alternate screen's and a screen without one.

usage: tmux_endings_test.py MORVISK MORVISK_REPLAY SCENARIO
"""
import os
import re
import shlex
import sys

import tmux_driver
from tmux_driver import (EXAMPLE_FILE, EXAMPLE_KEYS, RUN, SHELL_MARK, check, check_given_back, read,
                         start_morvisk, wait_for_key_wait)


def scenario_complete_run(tmux, folder):
    start_morvisk(tmux, folder)
    tmux.keys(*EXAMPLE_KEYS)
    check_given_back(tmux, folder, 0, wrote="ab-app.nfo")
    path = os.path.join(folder, "ab-app.nfo")
    check(os.path.exists(path), "no ab-app.nfo")
    if os.path.exists(path):
        with open(path, "rb") as f:
            check(f.read() == EXAMPLE_FILE, "ab-app.nfo differs from the example")

def scenario_escape_yes_no(tmux, folder):
    start_morvisk(tmux, folder)
    tmux.keys(*EXAMPLE_KEYS[:13])  # up to the first yes/no field
    tmux.wait(lambda t: "RealName:[Jane Doe" in t, "the fields before the first yes/no field")
    wait_for_key_wait(tmux, EXAMPLE_KEYS[:13], folder)
    tmux.keys("Escape")
    check_given_back(tmux, folder, 0)
    check(not os.path.exists(os.path.join(folder, "ab-app.nfo")), "a file was written")

def scenario_ctrl_c(tmux, folder):
    start_morvisk(tmux, folder)
    tmux.keys("xy", "C-c")
    check_given_back(tmux, folder, 255, extra="^C")

def scenario_signal(signal_number, status):
    def scenario(tmux, folder):
        start_morvisk(tmux, folder)
        os.kill(tmux.morvisk_pid(), signal_number)
        check_given_back(tmux, folder, status)
    return scenario

def scenario_ctrl_z(tmux, folder):
    # morvisk as a job of its own, as a user starts it: a subshell around it would
    # stop first and have the shell print its notice before the terminal is back.
    tmux.line("echo %s; cd %s; stty -g > stty.before" % (SHELL_MARK, shlex.quote(folder)))
    tmux.line(RUN)
    tmux.wait(lambda t: "Handle:[" in t, "the form")
    tmux.keys("Sam")
    tmux.wait(lambda t: "Handle:[Sam" in t, "the echo")
    tmux.keys("C-z")
    text = tmux.wait(lambda t: "Stopped" in t, "the stop")
    if text:
        check(SHELL_MARK in text and "Handle:[" not in text, "the shell's screen is not back at the stop:\n" + text)
    tmux.line("stty -g > stty.stopped; fg")
    tmux.wait(lambda t: "Handle:[Sam" in t, "the form redrawn after fg")
    tmux.keys("ple", "Enter")
    tmux.wait(lambda t: "Handle:[Sample." in t, "typing after fg")
    tmux.keys("Escape")
    # Typed at once, the next line's first letter would make Escape an Alt key.
    tmux.wait(lambda t: "Handle:[" not in t, "the end of the run")
    tmux.line("echo status=$?; stty -g > stty.after")
    check_given_back(tmux, folder, 1)
    check(read(folder, "stty.before") == read(folder, "stty.stopped"), "terminal modes not given back at the stop")

def scenario_runtime_error(tmux, folder):
    # A file-size limit of 0: the application file's first write fails.
    start_morvisk(tmux, folder, "(ulimit -f 0; exec %s)" % RUN)
    tmux.keys(*EXAMPLE_KEYS)
    check_given_back(tmux, folder, 101, extra="Runtime error 101 at ")
    # The report names no file: a line after it says which, and why.
    said = "morvisk: could not write ab-app.nfo in %s: File too large" % os.path.realpath(folder)
    check(said in tmux.text(), "%r missing after the report:\n%s" % (said, tmux.text()))

def scenario_no_alternate_screen(way):
    """TERM=linux, in a tmux told not to keep an alternate screen: every way out
    leaves a clean screen with the cursor at column 1 of a fresh line."""
    def scenario(tmux, folder):
        tmux.run("set-option", "-g", "alternate-screen", "off")
        tmux.line("echo %s; cd %s" % (SHELL_MARK, shlex.quote(folder)))
        tmux.line("(stty -g > stty.before; TERM=linux %s; echo status=$?; stty -g > stty.after)" % RUN)
        tmux.wait(lambda t: "Handle:[" in t, "the form")
        wait_for_key_wait(tmux, [], folder)
        if way == "complete_run":
            tmux.keys(*EXAMPLE_KEYS)
            check_given_back(tmux, folder, 0, wrote="ab-app.nfo", alternate=False)
        elif way == "escape_in_text":
            tmux.keys("Sam")
            wait_for_key_wait(tmux, ["Sam"], folder)
            tmux.keys("Escape")
            check_given_back(tmux, folder, 1, alternate=False)
        elif way == "escape_in_yes_no":
            tmux.keys(*EXAMPLE_KEYS[:13])
            wait_for_key_wait(tmux, EXAMPLE_KEYS[:13], folder)
            tmux.keys("Escape")
            check_given_back(tmux, folder, 0, alternate=False)
        elif way == "ctrl_c":
            tmux.keys("Sam", "C-c")
            check_given_back(tmux, folder, 255, extra="^C", alternate=False)
        elif way == "sigterm":
            os.kill(tmux.morvisk_pid(), 15)
            check_given_back(tmux, folder, 143, alternate=False)
    return scenario

NO_ALTERNATE_SCREEN_WAYS = ("complete_run", "escape_in_text", "escape_in_yes_no", "ctrl_c", "sigterm")


def scenario_make_run(tmux, folder):
    """make run, left with Escape in a text field: how the form ended in words,
    and make's own status 0, with no line of make's own saying Error."""
    tree, build = os.environ["MORVISK_TREE"], os.environ["MORVISK_BUILD"]
    tmux.line("echo %s; cd %s; make run INSTALL_DEPS=no BUILD=%s; echo status=$?"
              % (SHELL_MARK, shlex.quote(tree), shlex.quote(build)))
    tmux.wait(lambda t: "Handle:[" in t, "the form")
    wait_for_key_wait(tmux, [], folder)
    tmux.keys("Sam")
    wait_for_key_wait(tmux, ["Sam"], folder)
    tmux.keys("Escape")
    text = tmux.wait(lambda t: re.search(r"^status=\d", t, re.M), "the end of make run")
    if text:
        check("morvisk ended: left with Escape in a text field" in text and re.search(r"^status=0$", text, re.M)
              and "Error" not in text and "directory" not in text, "make run's end: the pane shows\n" + text)


SCENARIOS = {
    "complete_run": scenario_complete_run,
    "escape_yes_no": scenario_escape_yes_no,
    "ctrl_c": scenario_ctrl_c,
    "sigterm": scenario_signal(15, 143),
    "sighup": scenario_signal(1, 129),
    "sigquit": scenario_signal(3, 131),
    "sigsegv": scenario_signal(11, 139),  # a crash: the terminal back, then the default action
    "ctrl_z": scenario_ctrl_z,
    "runtime_error": scenario_runtime_error,
    "make_run": scenario_make_run,
}
SCENARIOS.update({"no_alternate_screen_" + way: scenario_no_alternate_screen(way) for way in NO_ALTERNATE_SCREEN_WAYS})

if __name__ == "__main__":
    sys.exit(tmux_driver.main(SCENARIOS))
