#!/usr/bin/env python3
"""morvisk.exe under wine on a pseudo-terminal (one wine server already running
in the prefix): from the start to its first frame on the terminal (the PC's blank
screen, which the opening effects then run on), and to the form at its first
field, each the median of RUNS runs.

usage: first_frame.py MORVISK_EXE WINE_PREFIX [RUNS]
"""
import os
import select
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "windows"))
from console_test import FIRST_FIELD, Console  # noqa: E402

MORVISK, PREFIX = os.path.abspath(sys.argv[1]), sys.argv[2]
RUNS = int(sys.argv[3]) if len(sys.argv) > 3 else 10

first_frame, first_field = [], []
for _ in range(RUNS):
    with tempfile.TemporaryDirectory() as folder:
        start = time.monotonic()
        console = Console(MORVISK, PREFIX, folder, 80, 25)
        select.select([console.fd], [], [], 60)
        first_frame.append(time.monotonic() - start)
        while time.monotonic() - start < 60:
            console.pump()
            if "Handle:[" in console.text() and (console.screen.cursor.x, console.screen.cursor.y) == FIRST_FIELD:
                break
        first_field.append(time.monotonic() - start)
        console.kill()
print("first frame:      %6.0f ms (median of %d)" % (1000 * statistics.median(first_frame), RUNS))
print("the first field:  %6.0f ms (median of %d; the opening effects' pauses included)" %
      (1000 * statistics.median(first_field), RUNS))
