#!/usr/bin/env python3
"""Whole calls of morvisk --door shown on the model of a BBS terminal that wraps at
once (morvisk-bbs-model): a SyncTERM caller on a socket at 80x24 with a settable
palette, and an fTelnet caller on pipes at 80x25 without one (a caller on pipes
cannot answer the door's questions, so the door goes on at the size it assumes). Nothing may ever
scroll while the form is up, nothing may reach the caller that such a terminal
would misread, the screen must be the one morvisk-replay shows after the same
keys, colour for colour, and the end must leave the terminal sane (palette reset,
cursor shown, wrap on). Every wait is for what the caller sees, with a generous
ceiling.

usage: bbs_door_model_test.py MORVISK MORVISK_BBS_MODEL MORVISK_REPLAY
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "door"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "screens"))
from compare_with_tmux import read_dump  # noqa: E402
from door_caller import EXAMPLE_FORM_KEYS, EXAMPLE_KEYS, Door  # noqa: E402
from example_run import EXAMPLE_FILE  # noqa: E402

MORVISK, MODEL, REPLAY = (os.path.abspath(path) for path in sys.argv[1:4])
ATTRIBUTE_MAP = [0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63]
# Up to the middle of the Languages field: the form with answers on it.
CUT_KEYS = EXAMPLE_KEYS[:EXAMPLE_KEYS.index(b"nny") + 5]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def shown(stream, style, rows, palette):
    """What the model shows for the stream: its report, and the cells as
    (byte, foreground, background, blink) with colours as 0xRRGGBB."""
    out = subprocess.run([MODEL, style, str(rows), "palette" if palette else "plain"], input=stream,
                         capture_output=True, check=True).stdout.decode()
    head, screen = out.split("screen\n", 1)
    report = {"faults": []}
    for line in head.splitlines():
        key, value = line.split(" ", 1)
        if key == "fault":
            report["faults"].append(value)
        else:
            report[key] = value
    cells = []
    for line in screen.splitlines():
        parts = line.split(" ")
        cells.append([(int(parts[i], 16), int(parts[i + 1], 16), int(parts[i + 2], 16), parts[i + 3] == "1")
                      for i in range(0, len(parts), 4)])
    return report, cells


def replayed(keys, folder, rows):
    """The cells that morvisk-replay shows after the keys, as the model reports them.
    The states compared are at full brightness, where the nearest standard colour
    is the DAC's own, so one rule serves both kinds of caller."""
    script = keys.decode().replace("\r", "<Enter>")
    dump = os.path.join(folder, "replay.dump")
    subprocess.run([REPLAY, "--dir", folder, "--dump", dump, "-"], input=script.encode(), capture_output=True)
    lines = open(dump, encoding="utf-8").read().split("\n")
    palette = [tuple(int(v) for v in row.split()) for row in lines[54:118]]

    def rgb(colour):
        red, green, blue = ((v * 255 + 31) // 63 for v in palette[ATTRIBUTE_MAP[colour]])
        return red << 16 | green << 8 | blue

    cells = []
    for row in read_dump(dump)[:rows]:
        cells.append([((" " if glyph == "\u2400" else glyph).encode("cp437")[0], rgb(attribute & 15),
                       rgb(attribute >> 4 & 7), attribute >= 0x80) for glyph, attribute in row])
    return cells


def first_difference(want, have):
    """The first cell that differs; a blank's foreground cannot be seen and is not compared."""
    for r, (want_row, have_row) in enumerate(zip(want, have)):
        for c, (w, h) in enumerate(zip(want_row, have_row)):
            if w[0] == h[0] == 0x20 and not w[3] and not h[3]:
                w, h = w[2], h[2]
            if w != h:
                return "column %d, row %d: want %r, shown %r" % (c + 1, r + 1, w, h)
    return None


def call(how, style, rows, palette, keys, complete):
    what = "%s caller on %s at 80x%d, %s" % (style, how, rows, "complete" if complete else "cut short")
    with tempfile.TemporaryDirectory() as folder:
        want = replayed(keys, folder, rows)
        door = Door(MORVISK, folder, how, caller_options={"rows": rows, "palette": palette})
        try:
            if not check(door.caller.wait_for_key_wait(), "%s: the form never waited for a key" % what):
                return
            door.type(keys)
            if complete:
                status = door.wait(60)
                check(status == 0, "%s: the call ends with %s; the log says %r" % (what, status, door.log))
                path = os.path.join(folder, "run", "ab-app.nfo")
                check(os.path.exists(path) and open(path, "rb").read() == EXAMPLE_FILE, "%s: the file" % what)
                door.caller.wait_for(lambda out: out.endswith(b"\r\n") and b"\x1b[?25h\x1b[?7h" in out, 10)
            else:
                # The caller's screen comes to show the form with the keys' echo.
                end = time.monotonic() + 30
                while True:
                    report, cells = shown(door.caller.snapshot(), style, rows, palette)
                    fault = first_difference(want, cells)
                    if fault is None or time.monotonic() > end:
                        break
                    time.sleep(0.1)
                check(fault is None, "%s: the screen never became the replay's: %s" % (what, fault))
                door.hang_up("close")
                door.wait(30)
            stream = door.caller.snapshot()
            check((b"\x1b]4;" in stream) == palette, "%s: the palette is%s set" % (what, " not" if palette else ""))
            report, cells = shown(stream, style, rows, palette)
            check(report["scrolls"] == "0", "%s: the screen scrolled %s times" % (what, report["scrolls"]))
            check(not report["faults"], "%s: the door sent %s" % (what, report["faults"]))
            check(first_difference(want, cells) is None,
                  "%s: the end is not the replay's: %s" % (what, first_difference(want, cells)))
            if complete:
                check(report["palette"] == "default" and report["cursor"] == "shown" and report["wrap"] == "on",
                      "%s: the terminal is not left sane: %r" % (what, report))
            print("%s: %d bytes" % (what, len(door.caller.snapshot())))
        finally:
            door.close()


def closing_kept():
    """The closing screen, which tells where to send the application, stands on a
    SyncTERM caller's screen with the notice on its last row until a key; the
    effects then run and the caller is given back as ever."""
    what = "the closing screen"
    with tempfile.TemporaryDirectory() as folder:
        door = Door(MORVISK, folder, "socket", caller_options={"rows": 24, "palette": True})
        try:
            if not check(door.caller.wait_for_key_wait(), "%s: the form never waited for a key" % what):
                return
            door.type(EXAMPLE_FORM_KEYS)
            check(door.caller.wait_for(lambda out: b"Press a key once you have read" in out, 60),
                  "%s: no notice came" % what)
            time.sleep(1.5)
            report, cells = shown(door.caller.snapshot(), "cterm", 24, True)
            text = [bytes(cell[0] for cell in row).decode("cp437") for row in cells]
            check(any("Upload it to" in row for row in text) and "Press a key once you have read" in text[23],
                  "%s: the caller's screen after 1.5 s is %s" % (what, "\n".join(text)))
            check(door.process.poll() is None, "%s: the door did not wait for a key" % what)
            door.type(b" ")
            check(door.wait(30) == 0, "%s: the call ends with %s" % (what, door.process.returncode))
            door.caller.wait_for(lambda out: out.endswith(b"\r\n") and b"\x1b[?25h\x1b[?7h" in out, 10)
            report, cells = shown(door.caller.snapshot(), "cterm", 24, True)
            check(report["scrolls"] == "0" and not report["faults"], "%s: %r" % (what, report))
            check(report["palette"] == "default" and report["cursor"] == "shown" and report["wrap"] == "on",
                  "%s: the terminal is not left sane: %r" % (what, report))
        finally:
            door.close()


def main():
    call("socket", "cterm", 24, True, EXAMPLE_KEYS, complete=True)
    call("pipes", "ftelnet", 25, False, EXAMPLE_KEYS, complete=True)
    call("socket", "cterm", 24, True, CUT_KEYS, complete=False)
    call("pipes", "ftelnet", 25, False, CUT_KEYS, complete=False)
    closing_kept()
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
