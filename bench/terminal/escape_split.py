#!/usr/bin/env python3
"""Whether an arrow key whose Escape comes apart from the rest (as over a slow
link) reaches the form as one key: for each lone-Escape time-out (ESCDELAY) and
each gap, morvisk in tmux gets ESC, then "[A" after the gap, REPEATS times.

usage: escape_split.py MORVISK [REPEATS]
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

MORVISK = os.path.abspath(sys.argv[1])
REPEATS = int(sys.argv[2]) if len(sys.argv) > 2 else 3
TIMEOUTS_MS = (None, 25, 100, 200)  # None: ESCDELAY unset, the default
GAPS_MS = (40, 80, 150)


def tmux(socket, *args):
    return subprocess.run(["tmux", "-u", "-f", "/dev/null", "-S", socket, *args], capture_output=True,
                          text=True).stdout


def wait(socket, predicate, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        text = tmux(socket, "capture-pane", "-p")
        if predicate(text):
            return text
        time.sleep(0.02)
    return None


def one_run(timeout_ms, gap_ms):
    """'one key', 'split', or 'no form' when morvisk did not come up."""
    folder = tempfile.mkdtemp(prefix="morvisk-split-")
    socket = os.path.join(folder, "tmux.sock")
    try:
        setting = "" if timeout_ms is None else "ESCDELAY=%d " % timeout_ms
        tmux(socket, "new-session", "-d", "-x", "100", "-y", "30", "-e", "LC_ALL=C.UTF-8", "-c", folder,
             "bash --norc --noprofile")
        tmux(socket, "send-keys", "-l", "%s%s; echo status=$?" % (setting, shlex.quote(MORVISK)))
        tmux(socket, "send-keys", "Enter")
        if wait(socket, lambda t: "Handle:[" in t) is None:
            return "no form"
        time.sleep(1.5)  # past the fade-in, so the key comes at a key wait
        tmux(socket, "send-keys", "-H", "1b", ";", "run-shell", "sleep %.3f" % (gap_ms / 1000.0), ";",
             "send-keys", "-l", "[A")
        # Up in a text field types 0 and its scan code, 72 ('H'); Escape alone ends the run.
        text = wait(socket, lambda t: re.search(r"^status=\d", t, re.M) or "Handle:[ H" in t)
        return "split" if text is None or "status=" in text else "one key"
    finally:
        tmux(socket, "kill-server")
        shutil.rmtree(folder, ignore_errors=True)


def main():
    print("ESCDELAY  " + "  ".join("gap %3d ms" % gap for gap in GAPS_MS))
    for timeout_ms in TIMEOUTS_MS:
        cells = []
        for gap_ms in GAPS_MS:
            results = [one_run(timeout_ms, gap_ms) for _ in range(REPEATS)]
            cells.append("%d/%d split" % (results.count("split"), REPEATS))
        print("%-8s  %s" % ("unset" if timeout_ms is None else timeout_ms, "  ".join("%-10s" % c for c in cells)))


if __name__ == "__main__":
    main()
