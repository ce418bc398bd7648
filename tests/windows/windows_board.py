"""A Windows board's socket door call under wine, for the Windows door's tests and
its benchmark: door_board.exe accepts the caller on 127.0.0.1, makes the socket
inheritable, writes its handle into DOOR32.SYS and starts morvisk.exe --door;
the caller here, on Linux, is the door tests' caller model."""
import os
import shutil
import socket
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "door"))
from door_caller import Caller, door32  # noqa: E402


class WindowsCall:
    """One call: the board under wine, the caller connected to its port. drop is
    DOOR32.SYS's text, HANDLE where the board writes the socket's number."""

    def __init__(self, morvisk, board, wine, folder, drop=None, zone=None, small_buffers=False, caller_options=None,
                 gone=None):
        """gone: the caller resets ("reset") or closes ("close") before the door starts."""
        self.folder = folder
        self.run = os.path.join(folder, "run")
        os.makedirs(self.run, exist_ok=True)
        template, self.log_path = os.path.join(folder, "door32.in"), os.path.join(folder, "door.log")
        with open(template, "wb") as f:
            f.write(drop if drop is not None else door32(2, "HANDLE"))
        drop_path = os.path.join(folder, "door32.sys")
        board = [board] + (["--small-buffers"] if small_buffers else []) + (["--after-hang-up"] if gone else [])
        board += [template, drop_path]
        # The board hands the door's path on through its narrow argv, which wine
        # fills in the ANSI code page: a build folder outside ASCII (and no UTF-8
        # locale) would reach CreateProcessW as another name. The scratch folder's
        # path is ASCII.
        door_program = os.path.join(folder, "morvisk.exe")
        shutil.copyfile(morvisk, door_program)
        door = [door_program, "--door", drop_path, "--dir", self.run, "--log", self.log_path]
        self.process = subprocess.Popen(
            ["/usr/lib/wine/wine64"] + board + door, env=dict(wine.env, **({"TZ": zone} if zone else {})),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=folder)
        self.lines = []
        self.said = threading.Condition()
        threading.Thread(target=self._listen, daemon=True).start()
        port = self.wait_for_line("port ", 60)
        self.client = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if small_buffers:
            self.client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 2048)
        self.client.connect(("127.0.0.1", int(port)))
        if gone == "reset":
            self.client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        if gone:
            self.client.close()
            self.client = socket.socket()  # for close(); the caller reads nothing
        self.caller = Caller(self.client.fileno(), **(caller_options or {}))

    def _listen(self):
        for line in self.process.stdout:
            with self.said:
                self.lines.append(line.decode().strip())
                self.said.notify_all()
        with self.said:
            self.lines.append(None)
            self.said.notify_all()

    def wait_for_line(self, start, timeout):
        end = time.monotonic() + timeout
        with self.said:
            while True:
                for line in self.lines:
                    if line is not None and line.startswith(start):
                        return line[len(start):]
                if None in self.lines or time.monotonic() >= end:
                    raise SystemExit("the board never said %r; it said %r and %r" %
                                     (start, self.lines, self.process.stderr.read() if None in self.lines else ""))
                self.said.wait(end - time.monotonic())

    def status(self, timeout=60):
        """The door's exit status as the board saw it."""
        return int(self.wait_for_line("status ", timeout))

    def log(self):
        return open(self.log_path, "rb").read() if os.path.exists(self.log_path) else b""

    def close(self):
        self.caller.stop()
        self.client.close()
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
