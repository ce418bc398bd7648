#!/usr/bin/env python3
"""Draws each stored screen's escape stream in tmux, a terminal emulator written
elsewhere, and compares every cell's character and colours with what the emulated
PC's ANSI driver drew from the same stream.

usage: compare_with_tmux.py EXPORT_TOOL

tmux reports SGR only where it changes, with the state carried from line to line,
so the colours are followed from the start of the capture; it leaves out erased
cells at the end of a line that were never written, which count as blanks in light
grey on black.
"""
import itertools
import os
import shlex
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from waits import wait_until  # noqa: E402

ROWS, COLUMNS = 25, 80
ANSI_TO_ADAPTER = [0, 4, 2, 6, 1, 5, 3, 7]


def read_dump(path):
    lines = open(path, encoding="utf-8").read().split("\n")
    assert lines[0] == "screen" and lines[26] == "attributes", path
    glyphs = lines[1:26]
    attributes = [[int(line[2 * c:2 * c + 2], 16) for c in range(COLUMNS)] for line in lines[27:52]]
    return [[(glyphs[r][c], attributes[r][c]) for c in range(COLUMNS)] for r in range(ROWS)]


class Colours:
    def __init__(self):
        self.reset()

    def reset(self):
        self.bold, self.blink, self.foreground, self.background = False, False, 7, 0

    def apply(self, parameters):
        values = [int(p) if p else 0 for p in parameters.split(";")]
        i = 0
        while i < len(values):
            v = values[i]
            if v == 0:
                self.reset()
            elif v == 1:
                self.bold = True
            elif v == 22:
                self.bold = False
            elif v == 5:
                self.blink = True
            elif v == 25:
                self.blink = False
            elif 30 <= v <= 37:
                self.foreground = ANSI_TO_ADAPTER[v - 30]
            elif v == 39:
                self.foreground = 7
            elif 40 <= v <= 47:
                self.background = ANSI_TO_ADAPTER[v - 40]
            elif v == 49:
                self.background = 0
            elif 90 <= v <= 97:
                self.foreground = ANSI_TO_ADAPTER[v - 90] | 8
            elif v in (38, 48) and i + 2 < len(values) and values[i + 1] == 5:
                n = values[i + 2]
                colour = ANSI_TO_ADAPTER[n & 7] | (n & 8)
                if v == 38:
                    self.foreground = colour
                else:
                    self.background = colour & 7
                i += 2
            else:
                raise SystemExit("unexpected SGR %d in the capture" % v)
            i += 1

    def attribute(self):
        return (0x80 if self.blink else 0) | self.background << 4 | self.foreground | (8 if self.bold else 0)


def parse_capture(text, height=ROWS):
    """The cells of a capture-pane -e -p: [(glyph, attribute)] per row."""
    colours = Colours()
    rows = []
    for line in text.split("\n")[:height]:
        row, i = [], 0
        while i < len(line):
            if line[i] == "\x1b":
                assert line[i + 1] == "[", repr(line[i:i + 8])
                end = i + 2
                while not line[end].isalpha():
                    end += 1
                assert line[end] == "m", repr(line[i:end + 1])
                colours.apply(line[i + 2:end])
                i = end + 1
            else:
                row.append((line[i], colours.attribute()))
                i += 1
        row += [(" ", 0x07)] * (COLUMNS - len(row))
        rows.append(row)
    rows += [[(" ", 0x07)] * COLUMNS] * (height - len(rows))
    return rows


SERVERS = itertools.count()


def draw_in_tmux(stream_path, work, height=ROWS):
    # A server of its own each time: a new one under the name of one just told to
    # end may meet it still going and fail to start.
    socket = "morvisk-screens-%d-%d" % (os.getpid(), next(SERVERS))
    config = os.path.join(work, "tmux.conf")
    with open(config, "w") as out:
        out.write("set -g status off\nset -g default-size 80x%d\n" % height)
    # A pane title set after the stream: tmux takes it only once it has drawn
    # every byte before it.
    mark = "drawn-%d" % os.getpid()
    env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
    env.pop("TMUX", None)
    tmux = ["tmux", "-u", "-L", socket, "-f", config]
    # Output post-processing off, so that the stream's line breaks arrive as they
    # are; no echo, so tmux's answers to a stream's questions do not land on it.
    command = "stty -opost -echo; cat %s; printf '\\033]2;%s\\033\\\\'; exec sleep 60" % (shlex.quote(stream_path), mark)
    subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", str(height), command], env=env, check=True)
    try:
        size = subprocess.run(tmux + ["display-message", "-p", "#{pane_width}x#{pane_height}"], env=env,
                              check=True, capture_output=True, text=True).stdout.strip()
        assert size == "80x%d" % height, size
        wait_until(lambda: subprocess.run(tmux + ["display-message", "-p", "#{pane_title}"], env=env, check=True,
                                          capture_output=True, text=True).stdout.strip() == mark,
                   "tmux drawing the whole stream")
        return subprocess.run(tmux + ["capture-pane", "-e", "-p"], env=env, check=True,
                              capture_output=True).stdout.decode("utf-8")
    finally:
        subprocess.run(tmux + ["kill-server"], env=env)


def compare(name, export_tool, work):
    ans = os.path.join(work, name + ".ans")
    dump = os.path.join(work, name + ".dump")
    subprocess.run([export_tool, name, ans, "--dump", dump], check=True)
    utf8 = os.path.join(work, name + ".utf8")
    with open(ans, "rb") as source, open(utf8, "wb") as out:
        out.write(source.read().decode("cp437").encode("utf-8"))
    emulated = read_dump(dump)
    shown = parse_capture(draw_in_tmux(utf8, work))
    faults = []
    for r in range(ROWS):
        for c in range(COLUMNS):
            if emulated[r][c] != shown[r][c]:
                faults.append("%s screen, column %d, row %d: emulated %r %02x, tmux %r %02x" % (
                    name, c + 1, r + 1, emulated[r][c][0], emulated[r][c][1], shown[r][c][0], shown[r][c][1]))
    drawn = sum(1 for row in emulated for cell in row if cell != (" ", 0x07))
    print("%s screen: %d cells drawn, %d differ" % (name, drawn, len(faults)))
    return faults


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    faults = []
    for name in ("form", "closing"):
        with tempfile.TemporaryDirectory() as work:
            faults += compare(name, sys.argv[1], work)
    for fault in faults[:40]:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
