#!/usr/bin/env python3
"""morvisk in tmux: keys as a user types them (the echo, keys during the opening
effects, arrows split by a slow link, Alt with punctuation, ESCDELAY), a
resize, and a UTF-8 locale that the machine lacks.

usage: tmux_keys_test.py MORVISK MORVISK_REPLAY SCENARIO
"""
import os
import re
import sys
import time

import tmux_driver
from tmux_driver import (EXAMPLE_KEYS, HEIGHT, RUN, WIDTH, Skipped, check, check_given_back, check_pc_screen,
                         start_morvisk, start_morvisk_at_once)


def scenario_form_and_echo(tmux, folder):
    start_morvisk(tmux, folder)
    keys = ["big red fox", "Enter", "17", "Enter", "ab"]
    tmux.keys(*keys)
    check_pc_screen(tmux, keys, folder)
    text = tmux.text()
    check("Handle:[Big Red Fox" in text and "Age:[17." in text and "Abrevation:[Ab]" in text,
          "the echo is not on the form:\n" + text)
    tmux.keys("Escape")
    check_given_back(tmux, folder, 1)

def scenario_resize(tmux, folder):
    start_morvisk(tmux, folder)
    tmux.keys("Sample")
    tmux.resize(70, 20)
    tmux.wait(lambda t: "at least 80 x 24" in t and "70 x 20" in t, "the notice")
    tmux.keys("X")  # the program goes on underneath
    # Time for the key to be taken while the notice shows: the gap is the point.
    # Taken then or after, the screen must come to show it.
    time.sleep(0.2)
    tmux.resize(WIDTH, HEIGHT)
    check_pc_screen(tmux, ["SampleX"], folder)
    tmux.keys("Escape")
    check_given_back(tmux, folder, 1)

# Keys typed during the opening wipe and fade-in (about 1.1 s): each is typed
# when it arrives, with its own timing. The sleeps between them are the point.
OPENING_EFFECTS_S = 1.1  # the wipe and the fades before the first key wait, at the least

# Each: the keys at their times after the start, and what the form keeps of them.
TYPED_IN_PAUSE = {
    # A lone Escape, then a key waiting behind it: the form drops both.
    "escape_then_key": ([(0.1, "Escape"), (0.7, "a")], ""),
    # Escape with an Escape waiting: both dropped, editing goes on.
    "escape_twice": ([(0.2, "Escape"), (0.5, "Escape")], ""),
    # The PC's key buffer holds 15 keys: the rest are lost.
    "typed_past_the_buffer": ([(0.2, "abcdefghijklmnopqrst")], "abcdefghijklmno"),
}

def scenario_typed_in_pause(timed_keys, kept):
    def scenario(tmux, folder):
        launched, start = start_morvisk_at_once(tmux, folder)
        for at, key in timed_keys:
            time.sleep(max(0.0, start + at - time.monotonic()))
            tmux.keys(key)
        if time.monotonic() - launched > OPENING_EFFECTS_S:
            # The keys may have come after the opening effects, at a key wait,
            # where they mean something else: nothing to check on so slow a machine.
            raise Skipped("the keys came %.2f s after the start" % (time.monotonic() - launched))
        if tmux.wait(lambda t: "Handle:[" in t or re.search(r"^status=\d", t, re.M), "the form") is None:
            return
        check_pc_screen(tmux, [kept], folder)  # past the fade-in: the buffer is read
        tmux.keys("Sample")
        check_pc_screen(tmux, [kept + "Sample"], folder)
        tmux.keys("Escape")
        check_given_back(tmux, folder, 1)
    return scenario

SPLIT_ARROW_DELAYS_MS = (40, 80, 150)

DEFAULT_ESCAPE_TIMEOUT_MS = 200  # the program's, when ESCDELAY is not set

def send_split_arrow(tmux, delay_ms):
    """Up (ESC [ A) with the Escape alone and the rest delay_ms later, as a slow
    link delivers it; returns an upper bound of the gap in seconds."""
    began = time.monotonic()
    tmux.run("send-keys", "-H", "1b", ";", "run-shell", "sleep %.3f" % (delay_ms / 1000.0), ";",
             "send-keys", "-l", "[A")
    return time.monotonic() - began

def scenario_split_arrow(tmux, folder):
    """Below the time-out an arrow whose bytes come apart is one key; the default
    time-out is above every delay here."""
    start_morvisk(tmux, folder)
    ups = ""
    for delay in SPLIT_ARROW_DELAYS_MS:
        gap = send_split_arrow(tmux, delay)
        ups += "<Up>"
        if gap * 1000 >= DEFAULT_ESCAPE_TIMEOUT_MS:
            # The machine was too slow to keep the gap below the time-out: a split
            # is then what should happen, and there is nothing more to check.
            raise Skipped("split arrow at %d ms came %.0f ms apart" % (delay, gap * 1000))
        check_pc_screen(tmux, [ups], folder)
    tmux.keys("x")
    check_pc_screen(tmux, [ups + "x"], folder)
    tmux.keys("Escape")
    check_given_back(tmux, folder, 1)

def scenario_alt_punctuation(tmux, folder):
    """Alt-], Alt-_ and Alt-^ (Escape and a byte that opens a terminal's reply
    string) give nothing, and the keys typed right after them are typed, not
    held back until a pause."""
    start_morvisk(tmux, folder)
    tmux.run("send-keys", "-H", "1b", "5d", "61", "1b", "5f", "62", "1b", "5e", "63")
    check_pc_screen(tmux, ["abc"], folder)
    tmux.keys("Escape")
    check_given_back(tmux, folder, 1)

def scenario_escdelay(tmux, folder):
    """ESCDELAY sets the time-out: at 25 ms an arrow split by 80 ms is Escape, and
    Escape with nothing waiting ends the run."""
    start_morvisk(tmux, folder, "ESCDELAY=25 " + RUN)
    send_split_arrow(tmux, 80)
    tmux.wait(lambda t: re.search(r"^status=\d", t, re.M), "the end of the run")
    tmux.keys("C-u")  # the arrow's last bytes came after the run, to the shell's line
    check_given_back(tmux, folder, 1)

def scenario_locale_not_installed(tmux, folder):
    """LANG names a UTF-8 locale this machine lacks, as ssh forwards it: the
    terminal is UTF-8 all the same, so the form shows its glyphs (the screen is
    compared with morvisk-replay's) and a typed e with diaeresis is the code page
    437 character 0x89 in the file."""
    start_morvisk(tmux, folder, "env -u LC_ALL -u LC_CTYPE LANG=zz_ZZ.UTF-8 " + RUN)
    tmux.keys("Zoë")
    tmux.wait(lambda t: "Handle:[Zoë" in t, "the echo of Zoë")
    tmux.keys(*EXAMPLE_KEYS[1:])
    check_given_back(tmux, folder, 0, wrote="ab-app.nfo")
    path = os.path.join(folder, "ab-app.nfo")
    data = open(path, "rb").read() if os.path.exists(path) else b""
    check(b"Zo\x89" in data and b"\xc3" not in data, "the handle in the file: %r" % data[:400])


SCENARIOS = {
    "form_and_echo": scenario_form_and_echo,
    "resize": scenario_resize,
    "split_arrow": scenario_split_arrow,
    "escdelay": scenario_escdelay,
    "alt_punctuation": scenario_alt_punctuation,
    "locale_not_installed": scenario_locale_not_installed,
}
SCENARIOS.update({name: scenario_typed_in_pause(*case) for name, case in TYPED_IN_PAUSE.items()})

if __name__ == "__main__":
    sys.exit(tmux_driver.main(SCENARIOS))
