#!/usr/bin/env python3
"""The wipe and the restore on the DOS console, frame by frame: FRAMES.COM runs
the program's own effects over a filled screen and records what each pause shows
(the cells and the cursor), which must be what a user is meant to see: the lower
half sliding down and off, then the upper half scrolling up, then the rows coming
back from the bottom up to row 12 and from the top down to row 11, the cursor
following the drawing.

usage: dosbox_effects_test.py --com MORVISK.COM --programs DIR --export-screen TOOL frames
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dos_dumps import SCREEN_BYTES, first_cell_difference  # noqa: E402
from dosbox import DosBox, check, copy_programs, read_file, run_tests  # noqa: E402

ROW_BYTES = 160
BLANK = b" \x07" * 80  # the wipe's blank rows, in FRAMES.COM's attribute 07
MIDDLE = 12            # the lower half, from here down, slides off first


def frame(rows, cursor):
    return b"".join(rows) + bytes(cursor)


def expected_frames(first):
    """Every frame the effects must show, from the frame before them: (what, frame)."""
    original = [first[r * ROW_BYTES:(r + 1) * ROW_BYTES] for r in range(25)]
    frames = []
    for k in range(1, 25 - MIDDLE + 2):  # rows inserted at row 12 push the lower half down
        rows = original[:MIDDLE - 1] + [BLANK] * k + original[MIDDLE - 1:25 - k]
        frames.append((f"the wipe's insert {k}", frame(rows, (1, MIDDLE))))
    for j in range(1, MIDDLE + 1):       # then line breaks at row 25 scroll the rest up
        upper = original[j:MIDDLE - 1]
        frames.append((f"the wipe's line break {j}", frame(upper + [BLANK] * (25 - len(upper)), (1, 25))))
    rows = [BLANK] * 25
    for row in list(range(25, MIDDLE - 1, -1)) + list(range(1, MIDDLE)):
        rows[row - 1] = original[row - 1]
        frames.append((f"the restore of row {row}", frame(rows, (80, row))))  # the cursor past the last cell drawn
    frames.append(("the restore's end", first))
    return frames


def test_frames(args, folder):
    copy_programs(args, folder, ["FRAMES.COM"])
    DosBox(folder, ["FRAMES"], keys=False).finish()
    data = read_file(folder, "FRAMES.DMP")
    seen = [data[at:at + SCREEN_BYTES] for at in range(0, len(data), SCREEN_BYTES)]
    expected = expected_frames(seen[0])
    check(len(seen) == len(expected) + 1, f"{len(seen) - 1} frames, not {len(expected)}")
    for (what, want), got in zip(expected, seen[1:]):
        difference = first_cell_difference(want, got)
        check(difference is None, f"{what}: the screen differs at {difference} (expected, then seen)")
        check(want[4000:] == got[4000:], f"{what}: the cursor at {tuple(got[4000:])}, not {tuple(want[4000:])}")


if __name__ == "__main__":
    sys.exit(run_tests({"frames": test_frames}))
