"""A BBS's side of a door call, for the door's process tests and its benchmark:
the drop file, the door started on a loopback socket, a pseudo-terminal or a port
it connects to, and a caller that reads what the door sends (optionally at a
modem's pace through a relay), answers the terminal's questions as CTerm does,
and types."""
import os
import pty
import select
import signal
import socket
import struct
import subprocess
import sys
import termios
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from example_run import EXAMPLE_TYPED  # noqa: E402

ESC = b"\x1b"
CURSOR_QUESTION = b"\x1b[6n"
ATTRIBUTES_QUESTION = b"\x1b[<c"

# The example run's keys as a BBS terminal sends them (Enter is CR); with the
# key after them that leaves the closing screen, which a door keeps until a key.
EXAMPLE_FORM_KEYS = EXAMPLE_TYPED
EXAMPLE_KEYS = EXAMPLE_TYPED + b" "


def door32(comm_type, handle, minutes=60, node=3):
    lines = [str(comm_type), str(handle), "38400", "Test BBS", "14", "Jane Doe", "Sample", "50", str(minutes), "1",
             str(node)]
    return ("\r\n".join(lines) + "\r\n").encode()


def door_sys(seconds, rows=24, minutes=None, node=3):
    """DOOR.SYS of 52 lines; minutes left are the seconds' whole minutes (at least 1) unless given."""
    minutes = max(seconds // 60, 1) if minutes is None else minutes
    lines = [""] * 52
    for number, text in {1: "COM0:", 2: "38400", 4: str(node), 10: "Jane Doe", 18: str(seconds), 19: str(minutes),
                         20: "GR", 21: str(rows), 36: "Sample"}.items():
        lines[number - 1] = text
    return ("\r\n".join(lines) + "\r\n").encode()


class Caller:
    """What the door sends, gathered by a thread; the terminal's questions answered
    as CTerm answers them (rows x columns, a settable palette or none), or not at
    all. With bits_per_second, the bytes are taken from the door no faster than a
    modem of that speed passes them (Door's small_buffers keeps the socket's
    buffers small, so that the door feels it)."""

    def __init__(self, fd, rows=24, columns=80, palette=True, answer=True, bits_per_second=None):
        self.fd = fd
        self.rows, self.columns, self.palette, self.answer = rows, columns, palette, answer
        self.bits_per_second = bits_per_second
        self.output = bytearray()
        self.arrivals = []  # (time, offset after the bytes): when each part of the output came
        self.ended = False
        self.stopping = False
        self.lock = threading.Condition()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        scanned = 0
        # A modem's line: each byte takes 10 bits' time, and what the door sends
        # next waits in the socket until the line is free again.
        line_free = time.monotonic()
        chunk = max(1, self.bits_per_second // 1000) if self.bits_per_second else 4096
        while not self.stopping:
            try:
                ready, _, _ = select.select([self.fd], [], [], 0.1)
                if not ready:
                    continue
                data = os.read(self.fd, chunk)
            except OSError:
                data = b""
            if data and self.bits_per_second:
                line_free = max(line_free, time.monotonic()) + len(data) * 10 / self.bits_per_second
                time.sleep(max(0.0, line_free - time.monotonic()))
            with self.lock:
                if not data:
                    self.ended = True
                    self.lock.notify_all()
                    return
                self.output += data
                self.arrivals.append((time.monotonic(), len(self.output)))
                self.lock.notify_all()
                if self.answer:
                    while True:
                        cursor = self.output.find(CURSOR_QUESTION, scanned)
                        attributes = self.output.find(ATTRIBUTES_QUESTION, scanned)
                        found = [at for at in (cursor, attributes) if at >= 0]
                        if not found:
                            break
                        at = min(found)
                        if at == cursor:
                            reply = b"\x1b[%d;%dR" % (self.rows, self.columns)
                            scanned = at + len(CURSOR_QUESTION)
                        else:
                            reply = b"\x1b[<0;2;3;7c" if self.palette else b"\x1b[<0;2;7c"
                            scanned = at + len(ATTRIBUTES_QUESTION)
                        self.type(reply)
                    scanned = max(scanned, len(self.output) - 8)

    def stop(self):
        """Stops reading, before the descriptor is closed: its number may soon be
        another connection's."""
        self.stopping = True
        self.thread.join(10)

    def type(self, data):
        try:
            os.write(self.fd, data)
        except OSError:
            pass

    def wait_for(self, predicate, timeout=30.0):
        """Waits until predicate(output) holds; false after timeout seconds."""
        end = time.monotonic() + timeout
        with self.lock:
            while not predicate(bytes(self.output)):
                left = end - time.monotonic()
                if left <= 0 or self.ended:
                    return predicate(bytes(self.output))
                self.lock.wait(left)
            return True

    def wait_for_key_wait(self, count=1, timeout=60.0):
        """Waits until the form has shown the cursor count times: the program waits for a key."""
        return self.wait_for(lambda out: out.count(b"\x1b[?25h") >= count, timeout)

    def snapshot(self):
        with self.lock:
            return bytes(self.output)


class Door:
    """morvisk --door started as a BBS starts it. how: 'socket' (a loopback TCP
    socket whose number is in DOOR32.SYS), 'pty' (standard I/O on a pseudo-terminal
    left cooked with echo, as hosts leave it; with shared_stderr standard error is
    that terminal too, as ENiGMA½ has it), 'connect' (the door connects to a port,
    as ENiGMA½'s socket doors do) or 'pipes'. preexec runs in the door's process
    before it starts (another user, a limit); before is what a socket caller's
    client has sent by the time the door starts; drop_name names the drop file
    (one per node, for calls at once); pty_size is the pseudo-terminal's (rows,
    columns)."""

    def __init__(self, morvisk, folder, how, drop=None, extra=(), caller_options=None, small_buffers=False,
                 shared_stderr=False, minutes=60, preexec=None, before=None, drop_name=None, pty_size=(25, 80)):
        self.folder, self.how = folder, how
        self.master = self.client = None
        caller_options = caller_options or {}
        drop_path = os.path.join(folder, drop_name or ("door32.sys" if drop is None or drop[:1] != b"C" else "door.sys"))
        args = [morvisk, "--door", drop_path, "--dir", os.path.join(folder, "run")]
        os.makedirs(os.path.join(folder, "run"), exist_ok=True)
        pass_fds, stdin = (), None
        if how in ("socket", "connect"):
            listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            listener.bind(("127.0.0.1", 0))
            listener.listen(1)
            port = listener.getsockname()[1]
        if how == "socket":
            self.client = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            if small_buffers:
                self.client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 2048)
            self.client.connect(("127.0.0.1", port))
            server, _ = listener.accept()
            listener.close()
            if small_buffers:
                server.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 2048)
            with open(drop_path, "wb") as f:
                f.write(drop if drop is not None else door32(2, server.fileno(), minutes))
            pass_fds = (server.fileno(),)
            stdin = subprocess.DEVNULL
        else:
            with open(drop_path, "wb") as f:
                f.write(drop if drop is not None else door32(0, -1, minutes))
        # Readable to a door run as another user (preexec), whatever the umask.
        os.chmod(drop_path, 0o644)
        if how == "connect":
            args += ["--connect", str(port)]
            stdin = subprocess.DEVNULL
        stdout = subprocess.DEVNULL
        if how == "pty":
            self.master, slave = pty.openpty()
            os.set_blocking(self.master, True)
            fcntl_size = struct.pack("HHHH", pty_size[0], pty_size[1], 0, 0)
            import fcntl
            fcntl.ioctl(slave, termios.TIOCSWINSZ, fcntl_size)
            self.slave = slave
            self.modes_before = termios.tcgetattr(slave)
            stdin = stdout = slave
        if how == "pipes":
            to_door, self.pipe_in = os.pipe()
            self.pipe_out, from_door = os.pipe()
            stdin, stdout = to_door, from_door
        stderr = stdout if shared_stderr else subprocess.PIPE
        # before(client): what the caller's client sends before the door starts.
        if before is not None and self.client is not None:
            self.client.sendall(before)
        self.process = subprocess.Popen(args + list(extra), stdin=stdin, stdout=stdout, stderr=stderr,
                                        pass_fds=pass_fds, start_new_session=True, cwd=folder, preexec_fn=preexec)
        self.log = b""
        if how == "socket":
            server.close()
            self.caller = Caller(self.client.fileno(), **caller_options)
        elif how == "connect":
            listener.settimeout(30)
            self.client, _ = listener.accept()
            listener.close()
            self.caller = Caller(self.client.fileno(), **caller_options)
        elif how == "pty":
            self.caller = Caller(self.master, **caller_options)
        else:
            os.close(stdin)
            os.close(stdout)
            self.caller = Caller(self.pipe_out, **caller_options)

    def type(self, data):
        if self.how == "pipes":
            os.write(self.pipe_in, data)
        else:
            self.caller.type(data)

    def hang_up(self, way):
        """The caller goes: 'close' (end of file, or EIO on a pseudo-terminal),
        'reset' (a TCP reset), 'sighup' (the host's signal, the connection left open)."""
        if way == "sighup":
            self.process.send_signal(signal.SIGHUP)
        elif way == "reset":
            self.caller.stop()
            self.client.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.client.close()
            self.client = None
        elif self.how == "pty":
            self.caller.stop()
            os.close(self.master)
            self.master = None
        elif self.how == "pipes":
            os.close(self.pipe_in)
        else:
            self.client.shutdown(socket.SHUT_WR)

    def wait(self, timeout=30.0):
        """The door's exit status (128 + the signal when a signal ended it), or None
        when it still runs after timeout seconds."""
        try:
            _, self.log = self.process.communicate(timeout=timeout)
            self.log = self.log or b""
        except subprocess.TimeoutExpired:
            return None
        status = self.process.returncode
        return 128 - status if status < 0 else status

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.caller.stop()
        for fd in (self.master, getattr(self, "slave", None)):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
        if self.client is not None:
            self.client.close()
