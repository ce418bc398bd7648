#!/usr/bin/env python3
"""morvisk through a pseudo-terminal: the time a complete run takes beside the
pauses it holds, the CPU it uses while it waits for a key, key-to-echo latency
beside cat through the same kind of pseudo-terminal, the bytes it writes, and its
peak resident memory.

usage: pty_bench.py MORVISK [LATENCY_KEYS]
"""
import fcntl
import os
import pty
import select
import statistics
import struct
import sys
import tempfile
import termios
import time
import tty

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support"))
from example_run import EXAMPLE_TYPED  # noqa: E402

MORVISK = os.path.abspath(sys.argv[1])
LATENCY_KEYS = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
PAUSES_MS = 3336  # four fades of 64 ms, two wipes and a restore of 26, 26 and 25 steps of 40 ms
EXAMPLE = EXAMPLE_TYPED
CURSOR_SHOWN = b"\x1b[?25h"  # morvisk shows the cursor only while it waits for a key
TICK = os.sysconf("SC_CLK_TCK")


class Pty:
    """A program on a pseudo-terminal of 100 x 30, its output read as it comes."""

    def __init__(self, argv, folder, raw=False):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(folder)
            if raw:
                tty.setraw(0)
            env = dict(os.environ, TERM="xterm-256color", COLORTERM="truecolor", LC_ALL="C.UTF-8")
            os.execve(argv[0], argv, env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 100, 0, 0))
        self.output = bytearray()

    def read(self, timeout):
        """Reads what is there within timeout; False once the program is gone."""
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(self.fd, 1 << 16)
        except OSError:
            return False
        if not data:
            return False
        self.output += data
        return True

    def read_until(self, marker, start, timeout=10.0):
        """Reads until marker appears after offset start; the offset after it."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            at = self.output.find(marker, start)
            if at >= 0:
                return at + len(marker)
            if not self.read(0.5):
                break
        raise RuntimeError("no %r in the output" % marker)

    def drain(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end and self.read(end - time.monotonic()):
            pass

    def cpu_ticks(self):
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime

    def cpu_ms(self):
        """CPU time on every thread so far, finer than the ticks: schedstat's nanoseconds."""
        with open("/proc/%d/schedstat" % self.pid) as f:
            return int(f.read().split()[0]) / 1e6

    def peak_resident_kib(self):
        """VmHWM: the high-water mark of this program's own memory. (The rusage of
        wait4 would count the forked Python too, from before the exec.)"""
        try:
            with open("/proc/%d/status" % self.pid) as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return 0

    def finish(self):
        self.peak_kib = 0
        while self.read(0.05):
            self.peak_kib = max(self.peak_kib, self.peak_resident_kib())
        _, status, usage = os.wait4(self.pid, 0)
        os.close(self.fd)
        return os.waitstatus_to_exitcode(status), usage


def latency(program, keys, start):
    """Key-to-echo times in microseconds: a key written, the first byte of its echo read."""
    times = []
    for i in range(LATENCY_KEYS):
        key = keys[i % len(keys)]
        os.read(program.fd, 1 << 16) if select.select([program.fd], [], [], 0)[0] else None
        began = time.perf_counter_ns()
        os.write(program.fd, key)
        select.select([program.fd], [], [], 2.0)
        times.append((time.perf_counter_ns() - began) / 1000)
        # The whole echo, so that the next key starts from quiet.
        program.drain(0.0005)
    times.sort()
    return statistics.median(times), times[int(len(times) * 0.99) - 1]


def main():
    folder = tempfile.mkdtemp(prefix="morvisk-bench-")

    # A complete run, every key typed at once at the first key wait (keys typed
    # during the opening effects go into the PC's buffer, which holds 15).
    began = time.monotonic()
    run = Pty([MORVISK], folder)
    run.read_until(CURSOR_SHOWN, run.read_until(b"\x1b[?1049h", 0))
    os.write(run.fd, EXAMPLE)
    status, _ = run.finish()
    wall = time.monotonic() - began
    run_bytes = len(run.output)
    ok = os.path.exists(os.path.join(folder, "ab-app.nfo"))
    print("complete run: %.3f s for %d ms of pauses: ratio %.4f (status %d, file %s)"
          % (wall, PAUSES_MS, wall * 1000 / PAUSES_MS, status, "written" if ok else "MISSING"))
    frames = [len(f) for f in bytes(run.output).split(b"\x1b[?2026h")[1:]]
    print("bytes written to the terminal for the complete run: %d, in %d frames (largest %d B, median %d B)"
          % (run_bytes, len(frames), max(frames), statistics.median(frames)))
    print("peak resident memory of the complete run (VmHWM): %.2f MiB" % (run.peak_kib / 1024))

    # Idle at a key wait, then latency at the first field: 'a' and Backspace in turn.
    idle = Pty([MORVISK], folder)
    at = idle.read_until(CURSOR_SHOWN, 0)
    idle.drain(0.3)
    before = idle.cpu_ticks()
    idle.drain(5.0)
    ticks = idle.cpu_ticks() - before
    print("CPU while waiting 5 s for a key: %d ticks (%d per second)" % (ticks, TICK))
    ours = latency(idle, [b"a", b"\x7f"], at)
    os.write(idle.fd, b"\x1b")
    idle.finish()

    # CPU during the opening wipe and fades, quiet and with a key every 20 ms: the
    # pauses wait on the terminal, they do not spin.
    for typing in (False, True):
        opening = Pty([MORVISK], folder)
        at = opening.read_until(b"\x1b[?1049h", 0)
        next_key = time.monotonic()
        while opening.output.find(CURSOR_SHOWN, at) < 0:
            if typing and time.monotonic() >= next_key:
                os.write(opening.fd, b"x")
                next_key += 0.02
            if not opening.read(max(0.0, next_key - time.monotonic()) if typing else 0.5):
                break
        cpu = opening.cpu_ms()
        os.write(opening.fd, b"\x03")
        opening.finish()
        print("CPU from the start to the first key wait%s: %.1f ms" % (", a key every 20 ms" if typing else "", cpu))

    cat = Pty(["/bin/cat"], folder, raw=True)
    time.sleep(0.2)
    theirs = latency(cat, [b"a", b"\x7f"], 0)
    os.kill(cat.pid, 15)
    cat.finish()
    print("key-to-echo latency over %d keys: morvisk median %.0f us, p99 %.0f us; cat median %.0f us, p99 %.0f us;"
          " p99 ratio %.2f" % (LATENCY_KEYS, ours[0], ours[1], theirs[0], theirs[1], ours[1] / theirs[1]))

    for name in os.listdir(folder):
        os.unlink(os.path.join(folder, name))
    os.rmdir(folder)


if __name__ == "__main__":
    main()
