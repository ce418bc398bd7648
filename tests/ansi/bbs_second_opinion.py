#!/usr/bin/python3
"""Second opinions on the ANSI-BBS profile: the code page 437 stream that a caller
gets, turned into UTF-8 by iconv (as a BBS does for a UTF-8 caller), is shown by
two terminal emulators written elsewhere, tmux and pyte; each must show the form
as morvisk-replay shows it after the same keys, glyph for glyph and colour for
colour (bright foregrounds as bold), at 80x24 and 80x25, with the palette set by
OSC 4 and without. The streams: every frame of the run (morvisk-bbs-stream), and
what morvisk --door sent a caller on pipes once the caller's screen showed the
keys. Neither emulator wraps at once as a BBS terminal does; the model in
ansi_bbs_test.cpp and bbs_door_model_test.py covers that.

usage: bbs_second_opinion.py MORVISK_BBS_STREAM MORVISK_REPLAY MORVISK   (Debian's python3: pyte)
"""
import os
import subprocess
import sys
import tempfile
import time

import pyte

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "screens"))
sys.path.insert(0, os.path.join(HERE, "..", "door"))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from compare_with_tmux import ANSI_TO_ADAPTER, draw_in_tmux, parse_capture, read_dump  # noqa: E402
from door_caller import Door  # noqa: E402
from example_run import EXAMPLE_KEYS  # noqa: E402

# The keys of the example up to the middle of a field: the form with answers on it.
KEYS = EXAMPLE_KEYS[:EXAMPLE_KEYS.index("nnyas") + len("nnyas")]
PYTE_COLOURS = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]


def expected(dump_path, height):
    """The replay's cells as (glyph, attribute); byte 0 is drawn blank."""
    rows = read_dump(dump_path)[:height]
    return [[(" " if glyph == "\u2400" else glyph, attribute) for glyph, attribute in row] for row in rows]


def pyte_cells(text, height):
    screen = pyte.Screen(80, height)
    pyte.Stream(screen).feed(text)
    rows = []
    for r in range(height):
        row = []
        for c in range(80):
            char = screen.buffer[r][c]
            foreground = 7 if char.fg == "default" else ANSI_TO_ADAPTER[PYTE_COLOURS.index(char.fg)]
            background = 0 if char.bg == "default" else ANSI_TO_ADAPTER[PYTE_COLOURS.index(char.bg)]
            attribute = background << 4 | foreground | (8 if char.bold else 0)  # pyte 0.8 keeps no blink
            row.append((char.data, attribute))
        rows.append(row)
    return rows


def differences(name, want, have):
    """The cells that differ; a blank's foreground cannot be seen and is not compared."""
    faults = []
    for r, (want_row, have_row) in enumerate(zip(want, have)):
        for c, (w, h) in enumerate(zip(want_row, have_row)):
            if w[0] == h[0] == " " and w[1] < 0x80 and h[1] < 0x80:
                w, h = (w[0], w[1] & 0x70), (h[0], h[1] & 0x70)
            if w != h:
                faults.append("%s: column %d, row %d: want %r %02x, shown %r %02x" % (name, c + 1, r + 1, w[0], w[1],
                                                                                      h[0], h[1]))
    return faults


def iconv(stream):
    return subprocess.run(["iconv", "-f", "CP437", "-t", "UTF-8"], input=stream, check=True,
                          capture_output=True).stdout


def door_stream(morvisk, how, height, palette, want, work):
    """What the door sent a caller, once pyte shows it as want (the door's frames
    come at its own pace: wait for the screen, not for a time)."""
    folder = os.path.join(work, "door-%s-%d-%s" % (how, height, palette))
    os.makedirs(folder)
    door = Door(morvisk, folder, how, caller_options={"rows": height, "palette": palette == "palette"})
    try:
        if not door.caller.wait_for_key_wait():
            raise SystemExit("the door never waited for a key")
        door.type(KEYS.replace("<Enter>", "\r").encode())
        end = time.monotonic() + 30
        while True:
            stream = door.caller.snapshot()
            if not differences("", want, pyte_cells(iconv(stream).decode("utf-8"), height)) or time.monotonic() > end:
                return stream
            time.sleep(0.1)
    finally:
        door.close()


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    stream_tool, replay, morvisk = (os.path.abspath(path) for path in sys.argv[1:])
    faults = []
    with tempfile.TemporaryDirectory() as work:
        dump = os.path.join(work, "replay.dump")
        subprocess.run([replay, "--dir", work, "--dump", dump, "-"], input=KEYS.encode(), capture_output=True)
        # The caller on pipes cannot answer the door's questions: the door goes on
        # without a palette at the size it assumes.
        for height, palette, source in ((24, "palette", "frames"), (24, "plain", "frames"), (25, "palette", "frames"),
                                        (25, "plain", "frames"), (24, "palette", "socket"), (25, "plain", "pipes")):
            want = expected(dump, height)
            if sum(1 for row in want for cell in row if cell != (" ", 0x07)) < 1000:
                raise SystemExit("the replay shows no form")
            name = "%s, 80x%d, %s" % ("door on " + source if source != "frames" else source, height, palette)
            if source == "frames":
                stream = subprocess.run([stream_tool, str(height), palette, KEYS], check=True,
                                        capture_output=True).stdout
            else:
                stream = door_stream(morvisk, source, height, palette, want, work)
                if (b"\x1b]4;" in stream) != (palette == "palette"):
                    faults.append("%s: the palette %s set" % (name, "is not" if palette == "palette" else "is"))
            utf8 = iconv(stream)
            found = differences("pyte " + name, want, pyte_cells(utf8.decode("utf-8"), height))
            path = os.path.join(work, "stream-%s-%d-%s" % (source, height, palette))
            with open(path, "wb") as out:
                out.write(utf8)
            found += differences("tmux " + name, want, parse_capture(draw_in_tmux(path, work, height), height))
            print("%s: %d bytes, %d cells differ" % (name, len(stream), len(found)))
            faults += found
    for fault in faults[:40]:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
