#!/usr/bin/env python3
"""morvisk.exe in the Windows console, under wine on a pseudo-terminal (where
wine's console shows the console's cells), seen through a terminal model: the
form at its first field, then a scenario, and the console given back.

usage: console_test.py MORVISK_EXE WINE_PREFIX SCENARIO
  example   the example typed: its exact file, status 0, the file's place said
  ctrl_c    Ctrl-C (as wine delivers it, a SIGINT): the PC's Ctrl-Break, status 255
  small     a window of 60 x 20: the notice instead of the form, then Ctrl-C
  typed_early  20 keys typed during the opening effects: the PC's key buffer
            keeps 15, which the first field then shows; then Ctrl-C
Escape is not among them: wine's console waits on a lone ESC from its terminal
for the rest of a sequence, so it never reaches the program as a key.
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
import pyte  # noqa: E402
from example_run import EXAMPLE_FILE, EXAMPLE_TYPED  # noqa: E402
from waits import CEILING, WaitTimeout, wait_until  # noqa: E402
from wine import WINE, Wine  # noqa: E402

NOTICE = "this window is 60 x 20."
FIRST_FIELD = (8, 8)  # 0-based column and row of the Handle field's first cell
failures = []
RETRIED = "MORVISK_CONSOLE_TYPED_EARLY_AGAIN"


def check(condition, what):
    if not condition:
        failures.append(what)


class Console:
    """morvisk.exe under wine on a pseudo-terminal."""

    def __init__(self, morvisk, prefix, folder, columns, rows):
        self.screen = pyte.Screen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(folder)
            os.execve(WINE, [WINE, morvisk], dict(Wine(prefix).env, TERM="xterm"))
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.status = None

    def pump(self):
        """Reads what has come; the exit status once the program has ended."""
        while select.select([self.fd], [], [], 0.02)[0]:
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                break
            if not data:
                break
            self.stream.feed(data)
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status

    def text(self):
        return "\n".join(self.screen.display)

    def at_first_field(self):
        self.pump()
        return "Handle:[" in self.text() and (self.screen.cursor.x, self.screen.cursor.y) == FIRST_FIELD

    def ended(self):
        return self.pump() is not None

    def kill(self):
        if self.status is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)


if __name__ == "__main__":
    MORVISK, PREFIX, SCENARIO = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory(prefix="morvisk console ") as folder:
        console = Console(MORVISK, PREFIX, folder, *((60, 20) if SCENARIO == "small" else (80, 25)))
        try:
            if SCENARIO == "typed_early":
                # Typed before wine has even started the program, so they are
                # waiting when its effects begin, however slow a loaded machine
                # makes wine: typed after its first output, they could reach the
                # program only at the first key wait, where all 20 count.
                os.write(console.fd, b"abcdefghijklmnopqrst")
                wait_until(lambda: console.pump() or console.screen.display[FIRST_FIELD[1]].startswith(
                    "Handle:[Abcdefghijklmno") and console.screen.cursor.x >= FIRST_FIELD[0] + 15,
                           "the keys in the first field", shown=lambda _: console.text())
                kept = console.screen.cursor.x - FIRST_FIELD[0]
                if kept == 20 and not os.environ.get(RETRIED):
                    # A loaded machine's wine may pass the keys on only at the first
                    # key wait, where all 20 count: once more, and only a second
                    # time counts.
                    console.kill()
                    shutil.rmtree(folder, ignore_errors=True)
                    print("all 20 keys came to the first key wait; once more")
                    os.execve(sys.executable, [sys.executable] + sys.argv, dict(os.environ, **{RETRIED: "1"}))
                check(kept == 15 and console.screen.display[FIRST_FIELD[1]].startswith("Handle:[Abcdefghijklmno."),
                      "%d keys in the first field, not the 15 the buffer keeps:\n%s" % (kept, console.text()))
            elif SCENARIO == "small":
                wait_until(lambda: console.pump() or NOTICE in console.text(), "the notice", shown=lambda _: console.text())
            else:
                wait_until(console.at_first_field, "the form at its first field", shown=lambda _: console.text())
            if SCENARIO == "example":
                os.write(console.fd, EXAMPLE_TYPED)
                wait_until(console.ended, "the end of the run", shown=lambda _: console.text())
                path = os.path.join(folder, "ab-app.nfo")
                check(os.path.exists(path) and open(path, "rb").read() == EXAMPLE_FILE, "no exact application file")
                check(console.status == 0, "status %s, not 0" % console.status)
                wait_until(lambda: console.pump() or "morvisk: wrote ab-app.nfo in " in console.text(),
                           "the file's place said", timeout=5, shown=lambda _: console.text())
            elif SCENARIO in ("ctrl_c", "small", "typed_early"):
                os.kill(console.pid, signal.SIGINT)
                wait_until(console.ended, "the end of the run", shown=lambda _: console.text())
                check(console.status == 255, "status %s, not 255" % console.status)
            if SCENARIO != "example":
                check(os.listdir(folder) == [], "files left: %s" % os.listdir(folder))
            console.pump()
            # The console's own screen again, not the form's.
            check("Handle:[" not in console.text() and NOTICE not in console.text(),
                  "the form still shows:\n" + console.text())
        except WaitTimeout as timeout:
            failures.append(str(timeout))
        finally:
            console.kill()

    for failure in failures:
        print("FAILED", SCENARIO + ":", failure)
    sys.exit(1 if failures else 0)
