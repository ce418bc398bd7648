#!/usr/bin/env python3
"""Writes the VGA picture's font as C++: the 256 glyphs of a PSF1 console font
of 8x16 dots (Debian's console-data default8x16.psf.gz), in code page 437 order,
and the notice of the font's licence.

    tools/make_vga_font.py FONT.psf.gz OUTPUT.cpp

The font is read at build time, never copied into the source tree. The file is
checked before anything is written: the PSF1 magic, one glyph per byte value,
16 rows a glyph, and a Unicode table that puts code page 437's characters at
their codes, so a different font under the same name fails the build instead
of drawing the wrong glyphs.
"""
import gzip
import os
import sys

MAGIC = b"\x36\x04"
MODE_512 = 0x01
MODE_HAS_TABLE = 0x02
GLYPH_ROWS = 16
GLYPHS = 256

NOTICE = (
    "The screen is drawn with the Linux console font (default8x16) from Debian's "
    "console-data package, which is distributed under the GNU General Public "
    "License, version 2 (GPL-2.0). A build that contains the font, such as the web "
    "page, is therefore distributed as a whole under the GPL-2.0; its source is the "
    "Morvisk source tree it was built from."
)


class FontError(Exception):
    pass


def unicode_table(data):
    """The PSF1 Unicode table: for each glyph, the code points it draws."""
    table = []
    entry = []
    for i in range(0, len(data) - 1, 2):
        value = data[i] | data[i + 1] << 8
        if value == 0xFFFF:
            table.append(entry)
            entry = []
        elif value != 0xFFFE:  # a sequence follows; its first code point counts alone
            entry.append(value)
    return table


def read_glyphs(raw):
    if raw[:2] == b"\x1f\x8b":
        try:
            raw = gzip.decompress(raw)
        except (OSError, EOFError) as error:
            raise FontError(f"cannot unpack: {error}")
    if len(raw) < 4 or raw[:2] != MAGIC:
        raise FontError("not a PSF1 font")
    mode, rows = raw[2], raw[3]
    if mode & MODE_512:
        raise FontError("512 glyphs; one per byte value is needed")
    if rows != GLYPH_ROWS:
        raise FontError(f"{rows} rows a glyph; {GLYPH_ROWS} are needed")
    end = 4 + GLYPHS * GLYPH_ROWS
    if len(raw) < end:
        raise FontError("the glyphs are cut short")
    if not mode & MODE_HAS_TABLE:
        raise FontError("no Unicode table to check the glyph order against")
    table = unicode_table(raw[end:])
    if len(table) < GLYPHS:
        raise FontError("the Unicode table is cut short")
    # Below 0x20 and at 0x7F, code page 437's pictures have no codec mapping to check.
    for code in list(range(0x20, 0x7F)) + list(range(0x80, 0x100)):
        wanted = ord(bytes([code]).decode("cp437"))
        if wanted not in table[code]:
            raise FontError(f"glyph {code:#04x} is not U+{wanted:04X}: not in code page 437 order")
    return [raw[4 + g * GLYPH_ROWS:4 + (g + 1) * GLYPH_ROWS] for g in range(GLYPHS)]


def cpp_source(glyphs, origin):
    out = [
        f"// Generated at build time by tools/make_vga_font.py from {origin}; do not edit.",
        '#include "platform/vga/vga_picture.h"',
        "",
        "namespace vga {",
        "",
        "const uint8_t kFont[256][kGlyphHeight] = {",
    ]
    for code, glyph in enumerate(glyphs):
        out.append("    {" + ", ".join(f"0x{row:02x}" for row in glyph) + f"}},  // {code:#04x}")
    out += ["};", "", f'const char kFontNotice[] = "{NOTICE}";', "", "}  // namespace vga", ""]
    return "\n".join(out)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: make_vga_font.py FONT.psf[.gz] OUTPUT.cpp\n")
        return 2
    try:
        with open(argv[1], "rb") as f:
            glyphs = read_glyphs(f.read())
    except (OSError, FontError) as error:
        sys.stderr.write(f"make_vga_font.py: {argv[1]}: {error}\n")
        return 1
    text = cpp_source(glyphs, argv[1])
    temporary = argv[2] + ".tmp"
    with open(temporary, "w") as f:
        f.write(text)
    os.replace(temporary, argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
