#!/usr/bin/env python3
"""The Windows door under wine on a slow link, beside the Linux door: a complete
run of the example at 9600 bit/s (the caller reading no faster, the sockets'
buffers small), its wall time beside its pauses plus the time its bytes need.

usage: door_bench.py MORVISK MORVISK_REPLAY MORVISK_EXE DOOR_BOARD_EXE WINE_PREFIX [RATE]
"""
import os
import shutil
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
for folder in ("door", "windows", "support"):
    sys.path.insert(0, os.path.join(here, "..", "..", "tests", folder))
sys.path.insert(0, os.path.join(here, "..", "door"))
from door_caller import EXAMPLE_KEYS, Door  # noqa: E402
from windows_board import WindowsCall  # noqa: E402
from wine import Wine  # noqa: E402

MORVISK, REPLAY, MORVISK_EXE, BOARD = (os.path.abspath(path) for path in sys.argv[1:5])
wine = Wine(sys.argv[5])
RATE = int(sys.argv[6]) if len(sys.argv) > 6 else 9600
sys.argv[1:] = [MORVISK, REPLAY]  # what door_bench.py reads
from door_bench import pauses_ms  # noqa: E402


def complete_run(windows):
    """Wall time from the start to the caller's last byte, the bytes, the file there."""
    folder = tempfile.mkdtemp()
    try:
        began = time.monotonic()
        options = {"small_buffers": True, "caller_options": {"bits_per_second": RATE}}
        if windows:
            call = WindowsCall(MORVISK_EXE, BOARD, wine, folder, **options)
        else:
            call = Door(MORVISK, folder, "socket", **options)
        try:
            if not call.caller.wait_for_key_wait(timeout=600):
                raise RuntimeError("the form never waited")
            call.caller.type(EXAMPLE_KEYS)
            status = call.status(900) if windows else call.wait(900)
            call.caller.thread.join(60)
            wall = call.caller.arrivals[-1][0] - began
            return status, os.path.exists(os.path.join(folder, "run", "ab-app.nfo")), wall, len(call.caller.snapshot())
        finally:
            call.close()
    finally:
        shutil.rmtree(folder)


def main():
    pauses = pauses_ms() / 1000
    print("pauses of the example run: %.2f s (morvisk-replay's virtual clock)" % pauses)
    print("%-32s %7s %9s %9s %8s %7s  %s" % ("door", "wall s", "bytes", "bytes s", "goal s", "ratio", "result"))
    for name, windows in (("Linux", False), ("Windows, under wine", True)):
        status, ok, wall, total = complete_run(windows)
        transfer = total * 10 / RATE
        goal = pauses + transfer
        print("%-32s %7.2f %9d %9.2f %8.2f %7.2f  status %s%s" % (
            "%s %d bit/s" % (name, RATE), wall, total, transfer, goal, wall / goal, status, "" if ok else ", NO FILE"))


if __name__ == "__main__":
    main()
