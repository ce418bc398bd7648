"""SCRDUMP.COM's dumps of what a run must leave as it found: 80 x 25 cells of
character and attribute, the cursor's column and row, DAC entries 0 to 255, the
vectors 1Bh and 23h, a segment, the video mode, the text's columns and rows;
read back and compared."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dosbox import check  # noqa: E402

SCREEN_BYTES = 4002
DAC_BYTES = 768
VECTOR_BYTES = 8


# DAC entries 0 to 63 as colour text mode's mode set loads them: bits 0 to 2 blue,
# green and red at 2/3, bits 3 to 5 the same at 1/3.
TEXT_PALETTE = [(0x2A * (i >> 2 & 1) + 0x15 * (i >> 5 & 1), 0x2A * (i >> 1 & 1) + 0x15 * (i >> 4 & 1),
                 0x2A * (i & 1) + 0x15 * (i >> 3 & 1)) for i in range(64)]


def video_mode(dump):
    return dump[SCREEN_BYTES + DAC_BYTES + VECTOR_BYTES + 2]


def text_size(dump):
    """The text's columns and rows."""
    at = SCREEN_BYTES + DAC_BYTES + VECTOR_BYTES + 3
    return dump[at], dump[at + 1]


def palette(dump):
    return dump[SCREEN_BYTES:SCREEN_BYTES + DAC_BYTES]


def cell_text(screen, row):
    return bytes(screen[(row * 80 + c) * 2] for c in range(80)).decode("cp437")


def first_cell_difference(a, b):
    for i in range(0, 4000, 2):
        if a[i:i + 2] != b[i:i + 2]:
            row, column = divmod(i // 2, 80)
            return (f"column {column + 1}, row {row + 1}: "
                    f"{a[i]:#04x}/{a[i + 1]:#04x} then {b[i]:#04x}/{b[i + 1]:#04x}")
    return None


def compare_state(before, after, what):
    difference = first_cell_difference(before, after)
    check(difference is None, f"{what}: screen differs at {difference}")
    check(before[4000:4002] == after[4000:4002],
          f"{what}: cursor {tuple(before[4000:4002])} became {tuple(after[4000:4002])}")
    dac_before = before[SCREEN_BYTES:SCREEN_BYTES + DAC_BYTES]
    dac_after = after[SCREEN_BYTES:SCREEN_BYTES + DAC_BYTES]
    for entry in range(256):
        check(dac_before[entry * 3:entry * 3 + 3] == dac_after[entry * 3:entry * 3 + 3],
              f"{what}: DAC entry {entry} {tuple(dac_before[entry * 3:entry * 3 + 3])} "
              f"became {tuple(dac_after[entry * 3:entry * 3 + 3])}")


def vectors(dump):
    at = SCREEN_BYTES + DAC_BYTES
    v = dump[at:at + VECTOR_BYTES]
    return {"1Bh": v[0:4].hex(), "23h": v[4:8].hex()}
