#!/usr/bin/env python3
"""The font generator refuses a font it would draw wrongly, and writes nothing then.

    font_generator_test.py GENERATOR FONT.psf.gz
"""
import gzip
import os
import subprocess
import sys
import tempfile


def main(generator, font):
    with open(font, "rb") as f:
        good = gzip.decompress(f.read())
    glyphs_end = 4 + 256 * 16
    # Glyph 0x41's table entry swapped with 0x42's: the order is no longer code page 437.
    table = good[glyphs_end:]
    entries = table.split(b"\xff\xff")
    entries[0x41], entries[0x42] = entries[0x42], entries[0x41]
    swapped = good[:glyphs_end] + b"\xff\xff".join(entries)
    cases = [
        ("not a PSF1 font", b"\x72\xb5" + good[2:]),
        ("512 glyphs", good[:2] + bytes([good[2] | 1]) + good[3:]),
        ("rows a glyph", good[:3] + b"\x08" + good[4:]),
        ("glyphs are cut short", good[:glyphs_end - 1]),
        ("no Unicode table", good[:2] + bytes([good[2] & ~2]) + good[3:]),
        ("Unicode table is cut short", good[:glyphs_end + 40]),
        ("not in code page 437 order", swapped),
        ("cannot unpack", gzip.compress(good)[:100]),
        ("", good),  # the unchanged font, uncompressed, is taken
    ]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for index, (message, data) in enumerate(cases):
            path = os.path.join(folder, f"font{index}.psf")
            output = os.path.join(folder, f"font{index}.cpp")
            with open(path, "wb") as f:
                f.write(data)
            run = subprocess.run([sys.executable, generator, path, output], capture_output=True, text=True)
            if not message:
                if run.returncode != 0 or "0x10, 0x38, 0x6c" not in open(output).read():
                    failures.append(f"the good font: status {run.returncode}, {run.stderr.strip()}")
                continue
            if run.returncode != 1 or message not in run.stderr or os.path.exists(output):
                failures.append(f"{message}: status {run.returncode}, stderr {run.stderr.strip()!r}, "
                                f"output {'written' if os.path.exists(output) else 'absent'}")
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
