#!/usr/bin/env python3
"""A real telnet client calls the door: Debian's telnet in tmux, on loopback.
board: a server (socat) that, as a BBS does, puts the client in character mode
and starts morvisk --door on the connection. service: no board at all, the
door started per connection as the example systemd units start it (by
systemd-socket-activate, with the units' own command line), asking for
character mode itself. The example application typed there must land byte for
byte.

usage: telnet_client_test.py MORVISK board|service
"""
import os
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from example_run import EXAMPLE_FILE, EXAMPLE_TYPED  # noqa: E402

MORVISK, MODE = os.path.abspath(sys.argv[1]), sys.argv[2]
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "examples")
# The example run's keys as typed at the client; Enter is CR, sent by telnet as CR NUL.
EXAMPLE_KEYS = EXAMPLE_TYPED.decode()
# IAC WILL ECHO, IAC WILL SUPPRESS-GO-AHEAD: the server echoes, the client sends each key at once.
CHARACTER_MODE = r"\377\373\001\377\373\003"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait(predicate, timeout=60.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.1)
    return predicate()


def main():
    folder = tempfile.mkdtemp(prefix="morvisk-telnet-")
    failures = []
    tmux = ["tmux", "-f", "/dev/null", "-S", os.path.join(folder, "tmux.sock")]
    server = None
    try:
        run = os.path.join(folder, "run")
        os.mkdir(run)
        port = free_port()
        log_path = os.path.join(folder, "door.log")
        log = open(log_path, "wb")
        if MODE == "board":
            drop = os.path.join(folder, "door32.sys")
            with open(drop, "wb") as f:
                f.write(b"0\r\n-1\r\n38400\r\nTest BBS\r\n1\r\nJane Doe\r\nSample\r\n50\r\n60\r\n1\r\n1\r\n")
            script = os.path.join(folder, "door.sh")
            with open(script, "w") as f:
                f.write("#!/bin/sh\nprintf '%s'\nexec %s\n" % (CHARACTER_MODE, shlex.join([MORVISK, "--door", drop, "--dir", run])))
            os.chmod(script, 0o755)
            # socat's own lines (-d -d) say when it listens; the door's lines for the sysop follow.
            server = subprocess.Popen(["socat", "-d", "-d", "TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr" % port,
                                       "EXEC:" + script], stderr=log)
            listening = b"listening on"
        else:
            # The service unit's own command line, its paths moved into the test's folder.
            unit = open(os.path.join(EXAMPLES, "morvisk-door@.service.in")).read()
            command = [line for line in unit.splitlines() if line.startswith("ExecStart=")][0][len("ExecStart="):]
            moved = {"@CMAKE_INSTALL_FULL_BINDIR@/morvisk": MORVISK,
                     "/etc/morvisk/door32.sys": os.path.join(EXAMPLES, "door32.sys"),
                     "/var/lib/morvisk": run}
            server = subprocess.Popen(["systemd-socket-activate", "--inetd", "--accept", "--listen",
                                       "127.0.0.1:%d" % port] + [moved.get(arg, arg) for arg in shlex.split(command)],
                                      stderr=log)
            listening = b"Listening on"
        if not wait(lambda: listening in open(log_path, "rb").read(), 30):
            failures.append("the server never listened: %r" % open(log_path, "rb").read())
            return failures
        env = dict(os.environ)
        env.pop("TMUX", None)
        subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", "telnet 127.0.0.1 %d" % port], env=env,
                       check=True)

        def pane():
            return subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True, text=True).stdout

        def cursor_shown():
            shown = subprocess.run(tmux + ["display-message", "-p", "#{cursor_flag}"], capture_output=True, text=True)
            return shown.stdout.strip() == "1"

        # The form is up and waits for its first key once the cursor shows.
        if not wait(lambda: "Handle" in pane() and cursor_shown()):
            failures.append("the form never came up in telnet; the pane shows:\n" + pane())
            return failures
        subprocess.run(tmux + ["send-keys", "-l", EXAMPLE_KEYS], check=True)
        path = os.path.join(run, "ab-app.nfo")
        if not wait(lambda: os.path.exists(path)):
            failures.append("no application file; the pane shows:\n" + pane())
            return failures
        with open(path, "rb") as f:
            written = f.read()
        if written != EXAMPLE_FILE:
            failures.append("the file is %r" % written)
        # The closing screen says where to send the application: it stays, with
        # a word on how to go on, until a key; the log has named the file by then.
        if not wait(lambda: "Upload it to" in pane() and "Press a key once you have read" in pane()):
            failures.append("the closing screen is not kept; the pane shows:\n" + pane())
        time.sleep(1)
        sysop = open(log_path, "rb").read().decode(errors="replace")
        if "Upload it to" not in pane() or "ended:" in sysop or "wrote " not in sysop:
            failures.append("the closing screen went without a key; the log says %r, the pane shows:\n%s" %
                            (sysop, pane()))
        subprocess.run(tmux + ["send-keys", "-l", " "], check=True)
        wait(lambda: b"ended:" in open(log_path, "rb").read(), 30)
        sysop = open(log_path, "rb").read().decode(errors="replace")
        if "ended: completed, status 0" not in sysop:
            failures.append("the sysop's log says %r" % sysop)
        if MODE == "service" and "a socket from 127.0.0.1:" not in sysop:
            failures.append("the sysop's log does not name the caller's address: %r" % sysop)
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)
        if server is not None:
            server.kill()
            server.wait()
        shutil.rmtree(folder, ignore_errors=True)
    return failures


if __name__ == "__main__":
    problems = main()
    for problem in problems:
        print("FAIL:", problem)
    sys.exit(1 if problems else 0)
