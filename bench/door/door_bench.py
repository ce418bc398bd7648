#!/usr/bin/env python3
"""The door's figures on a slow link: a relay passes the door's output to the
caller at a modem's speed (the socket's buffers kept small, so the door feels
it), and for each speed prints the complete run's wall time beside its pauses and
the time its bytes need at that speed, then key-to-echo at 9600 bit/s.

usage: door_bench.py MORVISK MORVISK_REPLAY [RATE...]   (default 2400 9600 115200)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "door"))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "support"))
from door_caller import EXAMPLE_KEYS, Door  # noqa: E402
from example_run import EXAMPLE_KEYS as EXAMPLE_SCRIPT  # noqa: E402

MORVISK, REPLAY = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
RATES = [int(rate) for rate in sys.argv[3:]] or [2400, 9600, 115200]
SCRIPT = EXAMPLE_SCRIPT.encode()


def pauses_ms():
    """The virtual time of the example run's pauses, as morvisk-replay counts them."""
    folder = tempfile.mkdtemp()
    try:
        dump = os.path.join(folder, "dump")
        subprocess.run([REPLAY, "--dir", folder, "--dump", dump, "-"], input=SCRIPT, capture_output=True, check=True)
        for line in open(dump, encoding="utf-8"):
            if line.startswith("time "):
                return int(line.split()[1])
    finally:
        shutil.rmtree(folder)
    raise RuntimeError("no time in the dump")


def complete_run(rate, palette):
    folder = tempfile.mkdtemp()
    try:
        began = time.monotonic()
        door = Door(MORVISK, folder, "socket", small_buffers=True,
                    caller_options={"bits_per_second": rate, "palette": palette})
        try:
            if not door.caller.wait_for_key_wait(timeout=600):
                raise RuntimeError("the form never waited at %d bit/s" % rate)
            door.type(EXAMPLE_KEYS)
            status = door.wait(900)
            door.caller.wait_for(lambda out: False, 0)  # nothing; the caller's end comes with the socket's
            door.caller.thread.join(60)
            wall = door.caller.arrivals[-1][0] - began
            total = len(door.caller.snapshot())
            ok = os.path.exists(os.path.join(folder, "run", "ab-app.nfo"))
            return status, ok, wall, total
        finally:
            door.close()
    finally:
        shutil.rmtree(folder)


def key_to_echo(rate, keys=b"Sample12345678"):
    """Milliseconds from each key written to its echo's arrival, typed one at a
    time once the link is quiet."""
    folder = tempfile.mkdtemp()
    times = []
    try:
        door = Door(MORVISK, folder, "socket", small_buffers=True, caller_options={"bits_per_second": rate})
        try:
            door.caller.wait_for_key_wait(timeout=600)
            for key in keys:
                # Quiet: nothing has arrived for half a second.
                while time.monotonic() - door.caller.arrivals[-1][0] < 0.5:
                    time.sleep(0.05)
                before = len(door.caller.snapshot())
                sent = time.monotonic()
                door.type(bytes([key]))
                door.caller.wait_for(lambda out: bytes([key]) in out[before:], 30)
                with door.caller.lock:
                    arrived = next(t for t, end in door.caller.arrivals if end > before and
                                   bytes([key]) in door.caller.output[before:end])
                times.append((arrived - sent) * 1000)
        finally:
            door.close()
    finally:
        shutil.rmtree(folder)
    return times


def echo_while_busy(rate):
    """A key typed as soon as the form's text reaches the caller, while the opening
    is still on its way: how long its echo took, and how long after the frame of
    the first key wait (which the echo may follow, never a backlog)."""
    folder = tempfile.mkdtemp()
    try:
        door = Door(MORVISK, folder, "socket", small_buffers=True, caller_options={"bits_per_second": rate})
        try:
            door.caller.wait_for(lambda out: b"Handle" in out, 600)
            sent = time.monotonic()
            door.type(b"S")
            door.caller.wait_for(lambda out: out.count(b"\x1b[?25h") >= 1 and b"S" in out[out.find(b"\x1b[?25h"):], 600)
            with door.caller.lock:
                out = bytes(door.caller.output)
                first_wait = out.find(b"\x1b[?25h")
                echo = out.find(b"S", first_wait)
                waited = next(t for t, end in door.caller.arrivals if end > first_wait)
                echoed = next(t for t, end in door.caller.arrivals if end > echo)
            return (echoed - sent) * 1000, (echoed - waited) * 1000, echo - first_wait
        finally:
            door.close()
    finally:
        shutil.rmtree(folder)


def main():
    pauses = pauses_ms() / 1000
    print("pauses of the example run: %.2f s (morvisk-replay's virtual clock)" % pauses)
    print("%9s %8s %7s %9s %9s %8s %7s  %s" % ("bit/s", "palette", "wall s", "bytes", "bytes s", "goal s", "ratio",
                                              "result"))
    for rate in RATES:
        for palette in (True, False):
            status, ok, wall, total = complete_run(rate, palette)
            transfer = total * 10 / rate
            goal = pauses + transfer
            print("%9d %8s %7.2f %9d %9.2f %8.2f %7.2f  status %s%s" % (
                rate, "OSC 4" if palette else "recolour", wall, total, transfer, goal, wall / goal, status,
                "" if ok else ", NO FILE"))
    total, after, between = echo_while_busy(9600)
    print("a key typed during the opening at 9600 bit/s: echo %.0f ms after the key, %.1f ms and %d bytes after "
          "the first key wait's frame" % (total, after, between))
    times = key_to_echo(9600)
    print("key-to-echo at 9600 bit/s over %d keys: median %.1f ms, max %.1f ms (goal < 50 ms)" % (
        len(times), statistics.median(times), max(times)))


if __name__ == "__main__":
    main()
