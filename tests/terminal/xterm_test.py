#!/usr/bin/env python3
"""morvisk in a real xterm (TERM=xterm, 8 colours in its terminfo entry) under a
private Xvfb, with a palette entry of the user's own set beforehand, as a theme
sets it. Where xterm answers the palette query, the form shows the PC's own
colours (xterm's own grey is #e5e5e5, the PC's #aaaaaa); where its colour
operations are turned off, the form keeps xterm's colours. Either way, after the
run xterm's palette is exactly what it was before, the user's entry included.

usage: xterm_test.py MORVISK
"""
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from waits import WaitTimeout, wait_for_file, wait_until  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

MORVISK = os.path.abspath(sys.argv[1])
# Each wait's ceiling: on a loaded machine Xvfb, xterm and its fonts take many
# times as long as on an idle one, and only a real hang comes near this.
WAIT_S = 120
TIME_LIMIT_S = 560  # below ctest's time-out, so that xterm and Xvfb are ended first

# Run in xterm's terminal: asks for palette entries 0-15, then for the device
# attributes, and writes what came back.
QUERY = r'''
import os, select, sys, termios, tty
fd = sys.stdin.fileno()
old = termios.tcgetattr(fd)
tty.setraw(fd)
try:
    os.write(1, b"\x1b]4" + b"".join(b";%d;?" % i for i in range(16)) + b"\x1b\\\x1b[c")
    got = b""
    while b"\x1b[?" not in got or not got.endswith(b"c"):
        if not select.select([fd], [], [], 120)[0]:
            break
        got += os.read(fd, 4096)
finally:
    termios.tcsetattr(fd, termios.TCSADRAIN, old)
with open(sys.argv[1], "wb") as f:
    f.write(got)
'''

SCRIPT = '''#!/bin/sh
cd "$1"
printf '\\033]4;1;rgb:12/34/56\\033\\\\'
python3 query.py before
"$2" </dev/tty &
echo $! > pid
wait $!
echo $? > status
python3 query.py after
touch done
'''

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def colours(display, window):
    """The colours of a window's pixels, from xwd's dump (24-bit TrueColor)."""
    dump = subprocess.run(["xwd", "-silent", "-id", window], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, timeout=WAIT_S).stdout
    if len(dump) < 100:
        return set()
    fields = struct.unpack(">25I", dump[:100])
    header, byte_order, bits, line, ncolours = fields[0], fields[7], fields[11], fields[12], fields[19]
    width, height = fields[4], fields[5]
    if bits != 32:
        return set()
    pixels = dump[header + 12 * ncolours:]
    order = "<" if byte_order == 0 else ">"
    found = set()
    for y in range(0, height, 2):
        row = pixels[y * line:y * line + width * 4]
        for value in struct.unpack(order + "%dI" % (len(row) // 4), row):
            found.add((value >> 16 & 255, value >> 8 & 255, value & 255))
    return found


def run(case, allow_colour_operations):
    folder = tempfile.mkdtemp(prefix="morvisk-xterm-")
    log = open(os.path.join(folder, "xvfb.log"), "w")
    server, display = start_xvfb(log)
    env = dict(os.environ, DISPLAY=display, LANG="C.UTF-8")
    env.pop("COLORTERM", None)
    with open(os.path.join(folder, "query.py"), "w") as f:
        f.write(QUERY)
    with open(os.path.join(folder, "run.sh"), "w") as f:
        f.write(SCRIPT)
    xterm = subprocess.Popen(["xterm", "-geometry", "100x30", "-title", "MORVISK-" + case, "-xrm",
                              "XTerm*allowColorOps: %s" % ("true" if allow_colour_operations else "false"),
                              "-e", "sh", os.path.join(folder, "run.sh"), folder, MORVISK],
                             env=env, stdout=subprocess.DEVNULL, stderr=log)
    try:
        window = wait_until(lambda: subprocess.run(["xdotool", "search", "--name", "MORVISK-" + case], env=env,
                                                    capture_output=True, text=True).stdout.split(), "xterm's window",
                            timeout=WAIT_S)[0]
        pid = int(wait_for_file(os.path.join(folder, "pid"), complete=lambda data: data.endswith(b"\n"),
                                timeout=WAIT_S))
        # The form up at full brightness: the logo's white-on-grey shading and its bright red.
        pc = {(0xaa, 0xaa, 0xaa), (0xff, 0x55, 0x55)}
        xterms = {(0xe5, 0xe5, 0xe5), (0xff, 0x00, 0x00)}
        want = pc if allow_colour_operations else xterms
        try:
            wait_until(lambda: want <= colours(display, window), "the form in %s" % sorted(want), timeout=WAIT_S)
        except WaitTimeout as timeout:
            check(False, "%s: %s; the window shows %d colours" % (case, timeout, len(colours(display, window))))
        if allow_colour_operations:
            check(not colours(display, window) & xterms, "%s: xterm's own grey or red on the form" % case)
        os.kill(pid, signal.SIGTERM)
        wait_for_file(os.path.join(folder, "done"), timeout=WAIT_S)
        with open(os.path.join(folder, "status")) as f:
            check(f.read().strip() == "143", "%s: status after SIGTERM" % case)
        with open(os.path.join(folder, "before"), "rb") as f:
            before = f.read()
        with open(os.path.join(folder, "after"), "rb") as f:
            after = f.read()
        if allow_colour_operations:
            check(b"\x1b]4;1;rgb:1212/3434/5656" in before, "%s: xterm did not report its palette: %r" % (case, before))
        check(after == before, "%s: xterm's palette after the run %r, before %r" % (case, after, before))
    except WaitTimeout as timeout:
        log.flush()
        with open(os.path.join(folder, "xvfb.log")) as f:
            said = f.read()
        check(False, "%s: %s (xterm %s); Xvfb and xterm said:\n%s" % (case, timeout, "ended" if xterm.poll() is not None else "runs", said))
    finally:
        xterm.kill()
        xterm.wait()
        server.kill()
        server.wait()
        log.close()
        shutil.rmtree(folder, ignore_errors=True)


def out_of_time(signal_number, frame):
    raise TimeoutError("the test's %d s ran out (or signal %d came)" % (TIME_LIMIT_S, signal_number))


def main():
    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, out_of_time)
    signal.alarm(TIME_LIMIT_S)
    run("palette_set", True)
    run("colour_operations_off", False)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
