#!/usr/bin/env python3
"""Writes src/screens/screen_chunks.cpp: the form and the closing screen as ANSI
escape streams, cut into the stored chunks.

The screens are described here as pictures and texts at screen positions; this
script turns them into the byte streams, using only the sequences and colour
parameter lists that a plain DOS ANSI driver is given, and cuts each stream into
chunks so that the line break the console device receives after every chunk
changes nothing on the screen:

- every chunk but a screen's last ends with ESC[s, every chunk but its first
  begins with ESC[u, so the break's cursor move is undone;
- a cut never falls inside a sequence, right after a character in column 80
  (drivers differ on when such a character wraps), or where the cursor is on
  row 1 or below row 23 (the break's line feed must never scroll);
- where the cut falls on a grey background, the chunk selects black before the
  save and the next one grey again after the restore, so that the break never
  runs over grey.

Run it after changing the logo, a text or the phone numbers:
    tools/make_screen_chunks.py > src/screens/screen_chunks.cpp
"""
import os
import re
import sys

ESC = "\x1b"
HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)

# ---------------------------------------------------------------- the logo ---
# The group's name in block letters on a grid of half cells: each text row is two
# pixel rows, the upper and lower half of a cell. Eight pixel rows make the
# letters, text rows 2 to 5 from column 11. Every letter stands out of the screen
# by a grey extrusion half a row down and one column left, and the word stands on
# a grey floor, which together fill column 10 of rows 3 to 5 and row 6 from
# column 10 to 70.
LOGO_COLUMN = 11
LOGO_ROW = 2
LOGO_WIDTH = 61
FLOOR_ROW = 6  # its upper half
FLOOR_COLUMNS = range(10, 71)

# Each letter: (left column offset, eight rows of "x" pixels).
LETTERS = [
    (0, [  # V; its upper left corner is cut, so no extrusion falls left of row 2
        ".xxx......xxxx",
        "xxxx......xxxx",
        "xxxx......xxxx",
        ".xxxx....xxxx.",
        ".xxxx....xxxx.",
        "..xxxx..xxxx..",
        "...xxxxxxxx...",
        ".....xxxx.....",
    ]),
    (17, [  # E
        "xxxxxxxxxxxx",
        "xxxxxxxxxxxx",
        "xxxx........",
        "xxxxxxxxxx..",
        "xxxxxxxxxx..",
        "xxxx........",
        "xxxxxxxxxxxx",
        "xxxxxxxxxxxx",
    ]),
    (32, [  # S
        ".xxxxxxxxxxx.",
        "xxxxxxxxxxxxx",
        "xxxx.........",
        "xxxxxxxxxxxx.",
        ".xxxxxxxxxxxx",
        ".........xxxx",
        "xxxxxxxxxxxxx",
        ".xxxxxxxxxxx.",
    ]),
    (48, [  # K
        "xxxx.....xxxx",
        "xxxx....xxxx.",
        "xxxx...xxxx..",
        "xxxxxxxxxx...",
        "xxxxxxxxxx...",
        "xxxx...xxxx..",
        "xxxx....xxxx.",
        "xxxx.....xxxx",
    ]),
]

# Attributes: background in bits 4-6, foreground in bits 0-3.
WHITE_ON_BLACK = 0x0F
WHITE_ON_GREY = 0x7F
GREY_ON_BLACK = 0x07
GREY_ON_GREY = 0x77
RED_ON_GREY = 0x7C
RED_ON_BLACK = 0x0C
BLACK_ON_GREY = 0x70

BLANK, LIGHT, MEDIUM, DARK, FULL, LOWER, UPPER = 0x20, 0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF

# A cell whose two halves are both letter is shaded, by text row: white over grey
# at the top, fading through the middle into red over grey at the bottom.
FACE = {
    2: (DARK, WHITE_ON_GREY),
    3: (MEDIUM, WHITE_ON_GREY),
    4: (MEDIUM, RED_ON_GREY),
    5: (DARK, RED_ON_GREY),
}
# Half a cell of letter is solid, in the row's colour: white above, red below.
HALF = {2: 15, 3: 15, 4: 12, 5: 12, 6: 12}
# The extrusion and the floor are plain grey. Each grey cell has two encodings
# that look the same; the one on the background already in force costs fewer
# bytes.
GREY_FULL = [(FULL, GREY_ON_BLACK), (BLANK, GREY_ON_GREY)]
GREY_UPPER = [(UPPER, GREY_ON_BLACK), (LOWER, BLACK_ON_GREY)]
GREY_LOWER = [(LOWER, GREY_ON_BLACK), (UPPER, BLACK_ON_GREY)]


def logo_pixels():
    pixels = [[False] * LOGO_WIDTH for _ in range(8)]
    for left, rows in LETTERS:
        for y, line in enumerate(rows):
            for x, mark in enumerate(line):
                if mark == "x":
                    pixels[y][left + x] = True
    return pixels


def logo_cells():
    """(row, column) -> the encodings, best first, of every drawn cell of the logo."""
    pixels = logo_pixels()

    def letter(y, x):
        return 0 <= y < 8 and 0 <= x < LOGO_WIDTH and pixels[y][x]

    def half(row, column, lower):
        """What one half cell shows: "L" letter, "G" grey, "." nothing."""
        y, x = 2 * (row - LOGO_ROW) + lower, column - LOGO_COLUMN
        if letter(y, x):
            return "L"
        if letter(y - 1, x + 1) or (row == FLOOR_ROW and not lower and column in FLOOR_COLUMNS):
            return "G"
        return "."

    cells = {}
    for row in range(LOGO_ROW, FLOOR_ROW + 1):
        for column in range(LOGO_COLUMN - 1, LOGO_COLUMN + LOGO_WIDTH):
            upper, lower = half(row, column, 0), half(row, column, 1)
            colour = HALF[row]
            if upper == lower == "L":
                cells[(row, column)] = [FACE[row]]
            elif upper == "L":
                cells[(row, column)] = [(UPPER, colour | (0x70 if lower == "G" else 0))]
            elif lower == "L":
                cells[(row, column)] = [(LOWER, colour | (0x70 if upper == "G" else 0))]
            elif upper == lower == "G":
                cells[(row, column)] = GREY_FULL
            elif upper == "G":
                cells[(row, column)] = GREY_UPPER
            elif lower == "G":
                cells[(row, column)] = GREY_LOWER
    return cells


# ------------------------------------------------------------------ texts ---
TITLE = "  ".join("Morvisk")  # two blanks after every letter but the last
TITLE_COLUMN = 31

# The form from row 9 on: (row, column, label, dots); label None is the dots
# alone. Each item is the label, then "[", the dots and "]".
FORM_ITEMS = [
    (9, 1, "Handle:", 21), (9, 31, "Age:", 3), (9, 42, "Apply As Coder:", 1),
    (10, 1, "Abrevation:", 2), (10, 16, "Country:", 14), (10, 42, "Languages:", 27),
    (11, 1, "RealName:", 28), (11, 42, "Type(demo/utils..):", 18),
    (12, 1, "Voice:", 12), (12, 21, "Data:", 12), (12, 42, "How many hours/week do you code:", 5),
    (13, 1, "E-Mail:", 30),
    (14, 42, "Apply As Modder:", 1),
    (15, 1, "Apply As Artist:", 1), (15, 42, "What softwares can you mod(Rg, Obv/2..)", None),
    (16, 1, "Type(Ans/Vga/Asc/Rip:", 16), (16, 42, None, 37),
    (17, 1, "Pieces per month:", 20), (17, 42, "Pieces per month:", 20),
    (19, 1, "Apply As Courier:", 1), (19, 42, "Apply As Hq:", 1),
    (20, 1, "Major Board that you`re on:", None), (20, 42, "Board:", 31),
    (21, 1, None, 37), (21, 42, "Phone:", 12), (21, 63, "Affils:", None),
    (22, 1, None, 37), (22, 42, None, 37),
    (23, 1, None, 37), (23, 42, None, 37),
]


def phone_numbers():
    header = open(os.path.join(TOP, "src/screens/phone_numbers.h")).read()
    found = dict(re.findall(r'constexpr char (\w+)\[\] = "([^"]*)";', header))
    return found["kWorldHqPhone"], found["kSecondHqPhone"]


def closing_items():
    world, second = phone_numbers()
    return [
        (9, 10, "Now(If your applying as Astist/Coder/Modder) pack FIVE of your"),
        (10, 7, "best work together  with xx-app.nfo into a Zip-File and Upload it to"),
        # The numbers are the build's constants, so the chunk names them.
        (11, 1, ["    our WHQ, Brisel (", ("kWorldHqPhone", world), ") or to the SHQ, Talvane (",
                 ("kSecondHqPhone", second), ")"]),
        (12, 21, "or /dcc it to a Vesk member on IRC"),
    ]


# ---------------------------------------------------------------- streams ---
# The parameter lists of ESC[...m that the screens may use.
ALLOWED_COLOURS = {"0", "1", "0;1", "31", "37", "40", "47", "1;31", "1;47", "31;47", "30;47",
                   "37;40", "1;31;47"}
ANSI_FOREGROUND = {0: "30", 4: "31", 7: "37"}
ANSI_BACKGROUND = {0: "40", 7: "47"}
ADAPTER_COLOUR = {"0": 0, "1": 4, "7": 7}  # ANSI counts red first, the adapter blue


class Token:
    """An unsplittable piece of a stream, with the driver's state after it."""

    def __init__(self, pieces, column, row, background, after_column_80, kind):
        self.pieces = pieces  # literal texts, or (constant name, value) pairs
        self.column, self.row = column, row
        self.background = background
        self.after_column_80 = after_column_80
        self.kind = kind  # "sequence" or "text"

    def size(self):
        return sum(len(p if isinstance(p, str) else p[1]) for p in self.pieces)


class Stream:
    """Builds a stream and follows the cursor and colours as a DOS driver would."""

    def __init__(self):
        self.tokens = []
        self.column, self.row = 1, 1
        self.bright, self.foreground, self.background = False, 7, 0

    def _add(self, pieces, kind, after_column_80=False):
        self.tokens.append(Token(pieces, self.column, self.row, self.background, after_column_80, kind))

    def sequence(self, text):
        self._add([ESC + "[" + text], "sequence")

    def clear(self):
        self.colours(0x07, force_background=True)
        self.sequence("2J")
        self.column, self.row = 1, 1

    def go_to(self, column, row):
        assert 2 <= row <= 22, row
        self.sequence("%d;1H" % row)
        self.column, self.row = 1, row
        self.skip(column - 1)

    def skip(self, count):
        if count == 0:
            return
        assert 1 <= count <= 41 and self.column + count <= 80, (count, self.column)
        assert not (self.tokens and self.tokens[-1].after_column_80)
        self.sequence("%dC" % count)
        self.column += count

    def reset(self):
        self.sequence("0m")
        self.bright, self.foreground, self.background = False, 7, 0

    def colours(self, attribute, force_background=False):
        bright, foreground, background = bool(attribute & 8), attribute & 7, attribute >> 4 & 7
        params = []
        if self.bright and not bright:
            params.append("0")
            self.bright, self.foreground, self.background = False, 7, 0
        if bright and not self.bright:
            params.append("1")
        new_foreground = foreground != self.foreground
        if new_foreground:
            params.append(ANSI_FOREGROUND[foreground])
        # Black is selected only together with the grey background behind it.
        if background != self.background or (new_foreground and foreground == 0) or force_background:
            params.append(ANSI_BACKGROUND[background])
        # Each sequence's token carries the colours in force right after it, so
        # that a cut between two of them knows the background there.
        for group in split_colour_lists(params):
            for param in group.split(";"):
                if param == "0":
                    self.bright, self.foreground, self.background = False, 7, 0
                elif param == "1":
                    self.bright = True
                elif param[0] == "3":
                    self.foreground = ADAPTER_COLOUR[param[1]]
                else:
                    self.background = ADAPTER_COLOUR[param[1]]
            self.sequence(group + "m")
        assert (self.bright, self.foreground, self.background) == (bright, foreground, background)

    def character(self, byte):
        after_80 = self.column == 80
        self.column += 1
        if self.column > 80:
            self.column = 1
            self.row += 1
            assert self.row <= 25
        self._add([chr(byte)], "text", after_80)

    def text(self, text):
        for ch in text:
            self.character(ord(ch))

    def constant(self, name, value):
        start = self.column
        self.column += len(value)
        assert self.column <= 80
        self._add([(name, value)], "text", start + len(value) - 1 == 80)


def split_colour_lists(params):
    """The fewest allowed parameter lists that apply params in this order."""
    best = {0: []}
    for end in range(1, len(params) + 1):
        for start in range(end):
            group = ";".join(params[start:end])
            if start in best and group in ALLOWED_COLOURS:
                candidate = best[start] + [group]
                if end not in best or len(candidate) < len(best[end]):
                    best[end] = candidate
    assert len(params) in best, params
    return best[len(params)]


def draw_logo_and_title(stream):
    """Returns the index of the first token after the logo."""
    stream.clear()
    cells = logo_cells()
    for row in range(LOGO_ROW, LOGO_ROW + 5):
        columns = sorted(c for r, c in cells if r == row)
        stream.go_to(columns[0], row)
        for column in range(columns[0], columns[-1] + 1):
            if (row, column) in cells:
                stream.skip(column - stream.column)
                choices = cells[(row, column)]
                character, attribute = next((c for c in choices if c[1] >> 4 == stream.background), choices[0])
                stream.colours(attribute)
                stream.character(character)
    logo_end = len(stream.tokens)
    stream.go_to(TITLE_COLUMN, 7)
    stream.reset()
    stream.text(TITLE)
    return logo_end


def form_stream():
    stream = Stream()
    title_start = draw_logo_and_title(stream)
    logo_end = len(stream.tokens)
    for row, column, label, dots in FORM_ITEMS:
        # Rows that follow one ending in column 80 begin by wrapping, unpositioned.
        if (stream.row, stream.column) != (row, column):
            if stream.row != row:
                stream.go_to(column, row)
            else:
                stream.skip(column - stream.column)
        stream.text(label or "")
        if dots is not None:
            stream.text("[" + "." * dots + "]")
    stream.reset()
    return stream.tokens, title_start, logo_end


def closing_stream():
    stream = Stream()
    draw_logo_and_title(stream)
    first_row, first_column, _ = closing_items()[0]
    stream.go_to(first_column, first_row)
    logo_end = len(stream.tokens)
    for row, column, text in closing_items():
        if (stream.row, stream.column) != (row, column):
            stream.go_to(column, row)
        for piece in text if isinstance(text, list) else [text]:
            if isinstance(piece, tuple):
                stream.constant(*piece)
            else:
                stream.text(piece)
    stream.reset()
    return stream.tokens, logo_end


# --------------------------------------------------------------- chunking ---
def may_cut_before(tokens, i):
    before = tokens[i - 1]
    return not before.after_column_80 and 2 <= before.row <= 23


def chunk_cost(tokens, start, end, first, last):
    size = sum(t.size() for t in tokens[start:end])
    if not first:
        size += 3 + (5 if tokens[start - 1].background else 0)  # ESC[u, ESC[47m
    if not last:
        size += 3 + (5 if tokens[end - 1].background else 0)  # ESC[40m, ESC[s
    return size


def cut(tokens, start, end, budget, first_chunk, last_chunk):
    """Greedy cuts of tokens[start:end], each chunk within budget bytes."""
    cuts, begin = [], start
    while begin < end:
        best = None
        for stop in range(begin + 1, end + 1):
            is_last = stop == end
            if not is_last and not may_cut_before(tokens, stop):
                continue
            cost = chunk_cost(tokens, begin, stop, begin == 0 and first_chunk, is_last and last_chunk)
            if cost > budget:
                break
            best = stop
        if best is None:
            return None
        cuts.append((begin, best))
        begin = best
    return cuts


def cut_into(tokens, start, end, count, first_chunk, last_chunk):
    for budget in range(16, 256):
        cuts = cut(tokens, start, end, budget, first_chunk, last_chunk)
        if cuts is not None and len(cuts) <= count:
            assert len(cuts) == count, (len(cuts), count)
            return cuts
    raise SystemExit("cannot cut the stream into %d chunks" % count)


def form_chunks():
    tokens, title_start, logo_end = form_stream()
    # Chunks 1 to 10 hold the logo; chunk 11 ends it, holds the title and begins
    # the form; chunks 12 to 21 hold the rest of the form.
    logo = cut_into(tokens, 0, title_start, 11, True, False)
    begin = logo[10][0]
    # Chunk 11 runs on past the title into the form's first item.
    stop = next(i for i in range(logo_end + 2, len(tokens)) if may_cut_before(tokens, i))
    assert chunk_cost(tokens, begin, stop, False, False) <= 255
    return tokens, logo[:10] + [(begin, stop)] + cut_into(tokens, stop, len(tokens), 10, False, True)


def closing_chunks():
    tokens, logo_end = closing_stream()
    # Chunks 22 to 33: the logo and title, leaving the cursor where the message
    # begins; 34 to 36: the message.
    return tokens, cut_into(tokens, 0, logo_end, 12, True, False) + \
        cut_into(tokens, logo_end, len(tokens), 3, False, True)


# ----------------------------------------------------------------- output ---
def c_literals(text, width=88):
    """C++ literals for text, each at most about width characters."""
    literals, current, previous_hex = [], "", False
    for ch in text:
        code = ord(ch)
        if 32 <= code < 127 and ch not in '"\\':
            # A hex escape would swallow a following hex digit: end the literal.
            if previous_hex and ch in "0123456789abcdefABCDEF":
                literals.append(current)
                current = ""
            piece, previous_hex = ch, False
        else:
            piece, previous_hex = "\\x%02X" % code, True
        if len(current) + len(piece) > width:
            literals.append(current)
            current = ""
        current += piece
    literals.append(current)
    return ['"%s"' % literal for literal in literals if literal]


def chunk_pieces(tokens, begin, end, first, last):
    """The chunk as ("text", bytes) and ("name", constant) pieces, in order."""
    pieces = []

    def literal(text):
        if pieces and pieces[-1][0] == "text":
            pieces[-1] = ("text", pieces[-1][1] + text)
        else:
            pieces.append(("text", text))

    if not first:
        literal(ESC + "[u" + (ESC + "[47m" if tokens[begin - 1].background else ""))
    for token in tokens[begin:end]:
        for piece in token.pieces:
            if isinstance(piece, str):
                literal(piece)
            else:
                pieces.append(("name", piece[0]))
    if not last:
        literal((ESC + "[40m" if tokens[end - 1].background else "") + ESC + "[s")
    return pieces


def describe(tokens, begin, end):
    rows = sorted({t.row if t.column > 1 else t.row - 1 for t in tokens[begin:end] if t.kind == "text"})
    if not rows:
        return "cursor moves"
    return "row %d" % rows[0] if len(rows) == 1 else "rows %d-%d" % (rows[0], rows[-1])


def emit(out):
    out.write("// Generated by tools/make_screen_chunks.py from the pictures and texts it\n"
              "// holds; change them there and run it again.\n"
              "#include \"screens/screen_chunks.h\"\n\n"
              "#include \"screens/chunk_text.h\"\n"
              "#include \"screens/phone_numbers.h\"\n\n"
              "constinit const LongText ScreenChunks[kScreenChunkCount] = {\n")
    number = 0
    indent = "\n              "
    for name, (tokens, cuts) in (("form", form_chunks()), ("closing", closing_chunks())):
        for index, (begin, end) in enumerate(cuts):
            number += 1
            first, last = index == 0, index == len(cuts) - 1
            size = chunk_cost(tokens, begin, end, first, last)
            assert size <= 255
            out.write("    // %d: %s screen, %s (%d bytes)\n" % (number, name, describe(tokens, begin, end), size))
            parts = []
            for kind, value in chunk_pieces(tokens, begin, end, first, last):
                parts.append(indent.join(c_literals(value)) if kind == "text" else value)
            out.write("    ChunkText(" + ("," + indent).join(parts) + "),\n")
    assert number == 36, number
    out.write("};\n")


if __name__ == "__main__":
    emit(sys.stdout)
