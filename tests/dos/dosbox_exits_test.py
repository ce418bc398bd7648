#!/usr/bin/env python3
"""MORVISK.COM's early ends in DOSBox: Escape, Ctrl-Break, DOS's break and a failed
create, each with its status, the break vectors put back, and the run-time
error's report naming the place of the failing call; a console device that
fails while the screen is black, from every kind of screen a run may start on.

usage: dosbox_exits_test.py --com MORVISK.COM --map MORVISK.map --programs DIR --export-screen TOOL
                            exit_paths|failed_device
"""
import re
import struct
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dos_dumps import (DAC_BYTES, SCREEN_BYTES, TEXT_PALETTE, VECTOR_BYTES, cell_text, palette, text_size,  # noqa: E402
                       vectors, video_mode)
from dos_screens import type_runs  # noqa: E402
from dosbox import DosBox, check, copy_programs, read_file, run_program, run_tests, status  # noqa: E402


def function_range(map_file, mangled):
    with open(map_file) as f:
        found = re.search(r"^ \.text\." + mangled + r"\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)", f.read(), re.M)
    check(found, f"{mangled} is not in {map_file}")
    start = int(found.group(1), 16)
    return start, start + int(found.group(2), 16)


def test_exit_paths(args, folder):
    """Escape in a text field (1, started in a graphics mode, which becomes colour
    text), Escape in a yes/no field (0), Ctrl-Break (255, with "^C" on the
    screen right after the typing, in its colour), a file that cannot be created
    (5, with the report naming the call in WriteApplicationFile), DOS's break
    signal (255 and "^C"), Escape in a text field on a user's screen (1, the
    screen cleared in the colours that were under the cursor, without blink):
    each puts the break vectors back."""
    copy_programs(args, folder, ["SCRDUMP.COM", "BRKTSR.COM"])
    os.mkdir(os.path.join(folder, "AB-APP.NFO"))  # DOS refuses to replace a folder
    paths = [("Escape in a text field", "<Esc>", 1),
             ("Escape in a yes/no field", "<Enter>" * 8 + "<Esc>", 0),
             ("Ctrl-Break", "ab<Break>", 255),
             ("a failed create", "<Enter><Enter>ab<Enter>" + "<Enter>" * 5 + "nnnnn", 5),
             ("DOS's break", "<Enter>ab<CtrlC>", 255),
             ("Escape in a text field on a user's screen", "<Esc>", 1)]
    batch = ["BRKTSR", "SCRDUMP M 13"]
    for n in range(1, len(paths) + 1):
        batch += (["SCRDUMP F"] if n == len(paths) else []) + run_program(n)
    type_runs(args, folder, batch, [keys for _, keys, _ in paths])
    for n, (what, _, expected) in enumerate(paths, 1):
        got = status(folder, f"S{n}.TXT")
        check(got == expected, f"{what}: exit status {got}, not {expected}")
        before, after = read_file(folder, f"B{n}.DMP"), read_file(folder, f"A{n}.DMP")
        check(vectors(before) == vectors(after), f"{what}: vectors {vectors(before)} became {vectors(after)}")
    modes = video_mode(read_file(folder, "B1.DMP")), video_mode(read_file(folder, "A1.DMP"))
    check(modes == (0x13, 3), f"video modes before and after the first run: {modes}, not (19, 3)")
    for n in (3, 5):
        rows = [cell_text(read_file(folder, f"A{n}.DMP"), row) for row in range(25)]
        check(any("^C" in row for row in rows), f"{paths[n - 1][0]}: no ^C on the screen:\n" + "\n".join(rows))
    # BRKTSR's Ctrl-Break comes as the key wait ends, with the word 0000h that a BIOS
    # queues after it: read as a key, the field would echo it, and the ^C would
    # stand a cell further on, or in the echo's colour, not where the typing stopped.
    after = read_file(folder, "A3.DMP")
    at = next((row * 80 + cell_text(after, row).index("Ab^C") for row in range(25) if "Ab^C" in cell_text(after, row)),
              None)
    check(at is not None, "Ctrl-Break: no Ab^C on the screen")
    attributes = [after[(at + i) * 2 + 1] for i in range(4)]
    check(attributes[2:] == [attributes[1]] * 2, f"Ctrl-Break: Ab^C in the attributes {attributes}: the ^C not in "
          "the colour of the typing it stopped")
    before, after = read_file(folder, f"B{len(paths)}.DMP"), read_file(folder, f"A{len(paths)}.DMP")
    column, row = before[4000:4002]
    colours = before[((row - 1) * 80 + column - 1) * 2 + 1] & 0x7F
    cleared = {(after[i], after[i + 1]) for i in range(0, 4000, 2)}
    check(cleared == {(0x20, colours)}, f"{paths[-1][0]}: the screen holds the cells (glyph, attribute) {sorted(cleared)[:4]}"
          f"..., not only (32, {colours})")

    # MORVISK.COM loads where SCRDUMP.COM, of as long a name, did just before it.
    before = read_file(folder, "B4.DMP")
    segment = struct.unpack_from("<H", before, SCREEN_BYTES + DAC_BYTES + VECTOR_BYTES)[0]
    screen = "\n".join(cell_text(read_file(folder, "A4.DMP"), row) for row in range(25))
    report = re.search(r"Runtime error (\d{3}) at ([0-9A-F]{4}):([0-9A-F]{4})\.", screen)
    check(report, "a failed create: no run-time error report on the screen:\n" + screen)
    check(report.group(1) == "005", f"a failed create: reported {report.group(0)}")
    check(int(report.group(2), 16) == segment, f"{report.group(0)}: the program ran in segment {segment:04X}")
    start, end = function_range(args.map, "_Z20WriteApplicationFilev")
    check(start < int(report.group(3), 16) <= end,
          f"{report.group(0)}: WriteApplicationFile is at {start:04X} to {end:04X}")


# The screens a run may start from: SCRDUMP's way to set each up.
START_SCREENS = [("a user's screen and palette in colour text", "F"), ("40 columns", "M 01"),
                 ("monochrome text", "M 07"), ("colour text of 50 rows", "L"), ("a graphics mode", "M 13")]


def test_failed_device(args, folder):
    """The console device failing to open once the screen has faded out (DOSFAULT
    fails the first open), from each kind of screen: the run ends with status 5
    and the report, in 80 x 25 colour text, with the palette it started with
    rather than black: the user's, or that of the mode it switched to."""
    copy_programs(args, folder, ["SCRDUMP.COM", "DOSFAULT.COM"])
    batch = []
    for n, (_, setup) in enumerate(START_SCREENS, 1):
        batch += [f"SCRDUMP {setup}", "DOSFAULT 3D 01 05 01"] + run_program(n)
    DosBox(folder, batch, keys=False).finish()
    for n, (what, _) in enumerate(START_SCREENS, 1):
        got = status(folder, f"S{n}.TXT")
        check(got == 5, f"from {what}: exit status {got}, not 5")
        before, after = read_file(folder, f"B{n}.DMP"), read_file(folder, f"A{n}.DMP")
        shape = video_mode(after), *text_size(after)
        check(shape == (3, 80, 25), f"from {what}: mode, columns and rows {shape} afterwards, not (3, 80, 25)")
        rows = [cell_text(after, row) for row in range(25)]
        check(any("Runtime error 005 at " in row for row in rows), f"from {what}: no report:\n" + "\n".join(rows))
        # In colour text the run finds the user's palette; from anything else, the
        # palette that its own switch to colour text loads.
        found = palette(before) if n == 1 else bytes(v for entry in TEXT_PALETTE for v in entry)
        given = palette(after)[:len(found)]
        check(given == found, f"from {what}: the palette afterwards begins {list(given[:12])}, not {list(found[:12])}")


if __name__ == "__main__":
    sys.exit(run_tests({"exit_paths": test_exit_paths, "failed_device": test_failed_device}))
