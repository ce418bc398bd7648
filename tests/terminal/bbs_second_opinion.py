#!/usr/bin/python3
"""Second opinions on the ANSI-BBS profile: the code page 437 stream that a caller
gets for a run, turned into UTF-8 by iconv (as a BBS does for a UTF-8 caller), is
shown by two terminal emulators written elsewhere, tmux and pyte; each must show
the form as morvisk-replay shows it after the same keys, glyph for glyph and colour
for colour (bright foregrounds as bold), at 80x24 and 80x25, with the palette set
by OSC 4 and without. Neither wraps at once as a BBS terminal does; the model in
ansi_bbs_test.cpp covers that.

usage: bbs_second_opinion.py MORVISK_BBS_STREAM MORVISK_REPLAY   (Debian's python3: pyte)
"""
import os
import subprocess
import sys
import tempfile

import pyte

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "screens"))
from compare_with_tmux import ANSI_TO_ADAPTER, draw_in_tmux, parse_capture, read_dump  # noqa: E402

# The keys of the example up to the middle of a field: the form with answers on it.
KEYS = "Sample<Enter>17<Enter>ab<Enter>Norway<Enter>Jane Doe<Enter><Enter><Enter><Enter>nnyas"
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
    faults = []
    for r, (want_row, have_row) in enumerate(zip(want, have)):
        for c, (w, h) in enumerate(zip(want_row, have_row)):
            if w != h:
                faults.append("%s: column %d, row %d: want %r %02x, shown %r %02x" % (name, c + 1, r + 1, w[0], w[1],
                                                                                      h[0], h[1]))
    return faults


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    stream_tool, replay = sys.argv[1:]
    faults = []
    with tempfile.TemporaryDirectory() as work:
        dump = os.path.join(work, "replay.dump")
        subprocess.run([replay, "--dir", work, "--dump", dump, "-"], input=KEYS.encode(), capture_output=True)
        for height in (24, 25):
            want = expected(dump, height)
            if sum(1 for row in want for cell in row if cell != (" ", 0x07)) < 1000:
                raise SystemExit("the replay shows no form")
            for palette in ("palette", "plain"):
                name = "80x%d, %s" % (height, palette)
                stream = subprocess.run([stream_tool, str(height), palette, KEYS], check=True,
                                        capture_output=True).stdout
                utf8 = subprocess.run(["iconv", "-f", "CP437", "-t", "UTF-8"], input=stream, check=True,
                                      capture_output=True).stdout
                found = differences("pyte " + name, want, pyte_cells(utf8.decode("utf-8"), height))
                path = os.path.join(work, "stream-%d-%s" % (height, palette))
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
