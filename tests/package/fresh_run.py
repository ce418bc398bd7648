#!/usr/bin/python3
"""Runs COMMAND on a new 80x25 terminal of the devpts instance whose ptmx is
PTMX, as a user at it: waits for the form, types Escape, waits for the end.
Prints one line on how it went, and keeps in LOG all the terminal showed and
the screen at the end.

usage: fresh_run.py PTMX LOG COMMAND...
Exits 0 when the form was seen and the run ended as Escape ends it: make's
status 0, or make's report of the program's Escape status 1.
"""
import fcntl
import os
import select
import struct
import subprocess
import sys
import termios
import time

import pyte

TIOCSPTLCK = 0x40045431
TIOCGPTPEER = 0x5441
FORM_LABEL = "Abrevation:"
# make run installs the build packages and builds morvisk before the form.
FORM_CEILING = 1800
END_CEILING = 60


def open_terminal(ptmx):
    """A master and its slave, both of PTMX's instance: the slave's name is then
    one that the command's root knows."""
    master = os.open(ptmx, os.O_RDWR | os.O_NOCTTY)
    fcntl.ioctl(master, TIOCSPTLCK, struct.pack("i", 0))
    slave = fcntl.ioctl(master, TIOCGPTPEER, os.O_RDWR | os.O_NOCTTY)
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return master, slave


def main():
    ptmx, log_path, command = sys.argv[1], sys.argv[2], sys.argv[3:]
    master, slave = open_terminal(ptmx)
    child = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, start_new_session=True,
                             preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    screen = pyte.Screen(80, 25)
    stream = pyte.ByteStream(screen)
    shown = bytearray()
    ended = False

    def read_until(done, ceiling):
        """Feeds the screen until done() or the terminal closes; False at the ceiling."""
        nonlocal ended
        deadline = time.monotonic() + ceiling
        while not done():
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            if ended:
                return done()
            if select.select([master], [], [], min(left, 1.0))[0]:
                try:
                    data = os.read(master, 65536)
                except OSError:  # EIO: every holder of the slave has closed it
                    data = b""
                if not data:
                    ended = True
                    continue
                shown.extend(data)
                stream.feed(data)
        return True

    def form_seen():
        return any(FORM_LABEL in row for row in screen.display)

    started = time.monotonic()
    verdict = None
    if not read_until(form_seen, FORM_CEILING):
        verdict = "no form within %d s" % FORM_CEILING
    elif not form_seen():
        verdict = "ended before the form"
    else:
        seen = time.monotonic() - started
        os.write(master, b"\x1b")
        escaped = time.monotonic()
        read_until(lambda: ended, END_CEILING)
        try:
            status = child.wait(timeout=max(1, END_CEILING - (time.monotonic() - escaped)))
        except subprocess.TimeoutExpired:
            status = None
        if status is None:
            verdict = "still running %d s after Escape" % END_CEILING
        elif form_seen():
            verdict = "ended with status %d, the form still on the screen" % status
        elif status == 0 or (status == 2 and b"run] Error 1" in shown[-500:]):
            verdict = "ok: form after %.0f s, ended %.1f s after Escape, make's status %d" % (
                seen, time.monotonic() - escaped, status)
        else:
            verdict = "ended with status %d after Escape" % status
    if child.poll() is None:
        child.kill()
        child.wait()
    with open(log_path, "wb") as log:
        log.write(bytes(shown))
        log.write(b"\n--- the screen at the end:\n" + "\n".join(screen.display).encode() + b"\n")
    print(verdict)
    return 0 if verdict.startswith("ok") else 1


if __name__ == "__main__":
    sys.exit(main())
