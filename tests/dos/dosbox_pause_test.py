#!/usr/bin/env python3
"""Pause in DOSBox, timed by the BIOS tick count.

usage: dosbox_pause_test.py --com MORVISK.COM --programs DIR --export-screen TOOL pause
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dosbox import DosBox, check, copy_programs, read_file, run_tests  # noqa: E402

# BIOS ticks: the PIT's 1,193,182 Hz divided by 65536.
TICK_MS = 65536 / 1193.182


def test_pause(args, folder):
    """Runs of pauses timed by the BIOS tick count: the ratio of the time they took
    to the time they asked for."""
    copy_programs(args, folder, ["PAUSETST.COM"])
    box = DosBox(folder, ["PAUSETST"], keys=False)
    box.finish()
    worst = 0.0
    for line in read_file(folder, "PAUSE.TXT").decode().split("\r\n"):
        if not line:
            continue
        count, milliseconds, ticks = map(int, line.split())
        asked = count * milliseconds
        ratio = ticks * TICK_MS / asked
        # One tick of the count is the measurement's own uncertainty.
        error = max(abs(ratio - 1) - TICK_MS / asked, 0)
        worst = max(worst, error)
        print(f"{count} x Pause({milliseconds}): asked {asked} ms, took {ticks} ticks = "
              f"{ticks * TICK_MS:.0f} ms, ratio {ratio:.3f}")
    check(worst <= 0.10, f"a run of pauses was off by more than 10% (beyond one tick): {worst:.3f}")


if __name__ == "__main__":
    sys.exit(run_tests({"pause": test_pause}))
