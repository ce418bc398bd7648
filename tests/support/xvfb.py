"""A private X server (Xvfb) on a display number of its own, for tests that run
a program with a window.

    from xvfb import start_xvfb
    server, display = start_xvfb(log)
"""
import os
import subprocess
import time

# How long a loaded machine may take before the new server takes its first client.
READY_CEILING_S = 30


def start_xvfb(log, screen="800x600x24"):
    """Starts Xvfb on a free display; returns the process and the display
    (":N"). Raises RuntimeError when it does not start."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
                              pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=log)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as reader:
        while not number.endswith(b"\n"):
            byte = reader.read(1)
            if not byte:
                server.kill()
                raise RuntimeError("Xvfb did not start")
            number += byte
    display = ":" + number.decode().strip()
    # The number comes when the server listens; a client is let in only once it has
    # set itself up, which a loaded machine delays (xterm then says "Can't open display").
    end = time.monotonic() + READY_CEILING_S
    while subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=display),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
        if server.poll() is not None or time.monotonic() > end:
            server.kill()
            raise RuntimeError("Xvfb on %s takes no client" % display)
        time.sleep(0.1)
    return server, display
