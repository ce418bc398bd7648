"""Waiting for a process under test to reach a state, seen from outside as a user
would see it (a tmux pane's text, a pseudo-terminal's output, a file in the
folder, a screen dump), never by the clock: a loaded machine may take many times
as long as an idle one, so every wait has a ceiling that only a real hang reaches.

    from waits import CEILING, WaitTimeout, wait_until, wait_for_file, OutputReader
"""
import os
import select
import threading
import time

CEILING = 30.0  # seconds: far beyond what the slowest loaded machine takes
INTERVAL = 0.02


class WaitTimeout(AssertionError):
    """The awaited state did not come within the ceiling; says what was awaited and
    what was last seen."""


def wait_until(probe, what, timeout=CEILING, interval=INTERVAL, shown=None):
    """Calls probe() until it returns something true, and returns that. Raises
    WaitTimeout naming `what` after `timeout` seconds; shown(last), when given,
    describes the last value seen in the message. probe() is called once more at
    the ceiling, so a state reached just then still counts."""
    end = time.monotonic() + timeout
    while True:
        last_round = time.monotonic() >= end
        value = probe()
        if value:
            return value
        if last_round:
            seen = shown(value) if shown else None
            raise WaitTimeout("%s: not seen within %g s%s" % (what, timeout, "; seen:\n%s" % seen if seen else ""))
        time.sleep(interval)


def wait_for_file(path, complete=None, timeout=CEILING):
    """The bytes of the file at path once it exists and, when given, complete(bytes)
    holds (a file still being written may be there in part)."""
    def probe():
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError:
            return None
        return (data,) if complete is None or complete(data) else None
    return wait_until(probe, "the file %s" % path, timeout)[0]


def wait_for_exit(process, what="the process's end", timeout=CEILING):
    """The exit status of a subprocess.Popen once it has ended."""
    try:
        return process.wait(timeout)
    except Exception as error:  # subprocess.TimeoutExpired
        raise WaitTimeout("%s: not seen within %g s" % (what, timeout)) from error


class OutputReader:
    """Everything read from a descriptor (a pseudo-terminal's master side, a pipe,
    a socket), read on a thread of its own from construction on: a terminal or pipe
    that nobody reads blocks the program writing to it. The descriptor stays the
    caller's; call close() before closing it."""

    def __init__(self, fd):
        self._fd = fd
        self._data = bytearray()
        self._ended = False
        self._changed = threading.Condition()
        self._stop_r, self._stop_w = os.pipe()
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        while True:
            ready, _, _ = select.select([self._fd, self._stop_r], [], [])
            if self._stop_r in ready:
                return
            try:
                chunk = os.read(self._fd, 65536)
            except (BlockingIOError, InterruptedError):
                continue
            except OSError:  # EIO: a terminal's last other side closed
                chunk = b""
            with self._changed:
                if chunk:
                    self._data += chunk
                else:
                    self._ended = True
                self._changed.notify_all()
            if not chunk:
                return

    def data(self):
        """All bytes read so far."""
        with self._changed:
            return bytes(self._data)

    def ended(self):
        with self._changed:
            return self._ended

    def wait(self, ready, what, timeout=CEILING):
        """Waits until ready(bytes read so far) returns something true, and returns
        that; asked at each read, and every 20 ms for what ready may look at beside
        the output."""
        end = time.monotonic() + timeout
        with self._changed:
            while True:
                value = ready(bytes(self._data))
                if value:
                    return value
                left = end - time.monotonic()
                if left <= 0:
                    raise WaitTimeout("%s: not seen within %g s%s; the output ends with:\n%r"
                                      % (what, timeout, " (the output had ended)" if self._ended else "",
                                         bytes(self._data[-400:])))
                self._changed.wait(min(left, INTERVAL))

    def wait_for(self, text, start=0, timeout=CEILING):
        """Waits until text (bytes) shows at or after offset start; where it begins."""
        found = self.wait(lambda data: (data.find(text, start) + 1) or None, repr(text), timeout)
        return found - 1

    def close(self):
        os.write(self._stop_w, b"x")
        self._thread.join()
        os.close(self._stop_r)
        os.close(self._stop_w)
