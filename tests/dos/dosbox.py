"""One DOSBox session in a folder of its own, which is its drive C: a batch file
of DOS commands, DOSBox headless or under a private Xvfb with keys typed by
xdotool, its screenshots, and the folder's files read back. run_tests() is the
entry point of each subject's test file.

usage: FILE --com MORVISK.COM --map MORVISK.map --programs DIR --export-screen TOOL
            [--screenshot PNG] [--keep] TEST
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from waits import CEILING, WaitTimeout, wait_until  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

KEY_DELAY = 0.1      # between typed keys, as a typist: the BIOS buffer holds only 15
# DOSBox emulates the whole PC on one host thread, so on a loaded machine every
# step (its window, a screenshot, a run's end) may take many times as long as on
# an idle one: each wait on it waits for what it checks, up to this.
DOSBOX_CEILING = CEILING * 4
# Named keys as xdotool types them; BRKTSR.COM turns Break into int 1Bh and CtrlC
# into int 23h; Shot is DOSBox's own screenshot.
X_NAMES = {"Enter": "Return", "Esc": "Escape", "BS": "BackSpace", "Left": "Left", "Break": "ctrl+Scroll_Lock", "CtrlC": "ctrl+c",
           "Shot": "ctrl+F5"}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def write_config(folder, batch_lines, floppy=None):
    """RUN.BAT and DOSBox's configuration: the folder as drive C:, and a floppy
    disk image, when given, as drive D:."""
    with open(os.path.join(folder, "RUN.BAT"), "w", newline="\r\n") as batch:
        batch.write("@ECHO OFF\n" + "\n".join(batch_lines) + "\n")
    config = os.path.join(folder, "dosbox.conf")
    with open(config, "w") as out:
        out.write(f"""[sdl]
fullscreen=false
output=surface
usescancodes=true
[dosbox]
machine=svga_s3
captures={os.path.join(folder, "capture")}
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "{folder}"
{f'imgmount d "{floppy}" -t floppy' if floppy else ""}
c:
call RUN.BAT
exit
""")
    return config


class DosBox:
    """One DOSBox session in its own folder; with keys, under its own Xvfb."""

    def __init__(self, folder, batch_lines, keys, floppy=None):
        self.folder = folder
        self.env = dict(os.environ)
        self.xvfb = self.process = None
        # With keys, X11 alone: SDL would fall back to drawing on the terminal
        # with libcaca when the display refuses it, and no window would come.
        self.env["SDL_VIDEODRIVER"] = "x11" if keys else "dummy"
        self.env["SDL_AUDIODRIVER"] = "dummy"
        config = write_config(folder, batch_lines, floppy)
        self.log = open(os.path.join(folder, "dosbox.log"), "w")
        self.xvfb_log = open(os.path.join(folder, "xvfb.log"), "w")
        try:
            self.start(config, keys)
        except BaseException:
            self.close()
            raise

    def start(self, config, keys):
        for attempt in (1, 2):
            if keys:
                self.xvfb, self.env["DISPLAY"] = start_xvfb(self.xvfb_log)
            self.process = subprocess.Popen(["dosbox", "-conf", config], cwd=self.folder, env=self.env,
                                            stdout=self.log, stderr=subprocess.STDOUT)
            if not keys:
                return
            self.window = wait_until(self.find_window, "DOSBox's window", DOSBOX_CEILING)
            if self.window != "ended":
                # No window manager: keys go to the window under the pointer.
                self.xdotool("mousemove", "--window", self.window, "100", "100")
                return
            with open(os.path.join(self.folder, "dosbox.log")) as f:
                said = f.read()
            # Not the program's doing: DOSBox ran nothing yet, so a fresh display may start it afresh.
            check(attempt == 1 and ("open X11 display" in said or "No available video device" in said),
                  "DOSBox ended before its window showed:\n" + said)
            print(f"DOSBox could not open Xvfb's display {self.env['DISPLAY']}; once more with a fresh Xvfb")
            self.stop_xvfb()

    def find_window(self):
        """DOSBox's window, "ended" when DOSBox has ended, None while neither."""
        if self.process.poll() is not None:
            return "ended"
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "DOSBox"], env=self.env,
                               capture_output=True, text=True, timeout=DOSBOX_CEILING).stdout.split()
        return found[0] if found else None

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, check=True, timeout=DOSBOX_CEILING,
                              capture_output=True, text=True).stdout

    def type_keys(self, script):
        """Keys in the key-script notation: characters, <Enter>, <Esc>, <Break>, ..."""
        for literal, name in re.findall(r"([^<]+)|<(\w+)>", script):
            if literal:
                for character in literal:
                    self.xdotool("type", "--delay", "0", character)
                    time.sleep(KEY_DELAY)
            else:
                self.xdotool("key", X_NAMES[name])
                time.sleep(KEY_DELAY)

    def screenshot(self):
        """DOSBox's own picture of the emulated screen, taken now: its path."""
        capture = os.path.join(self.folder, "capture")
        before = set(os.listdir(capture)) if os.path.isdir(capture) else set()
        self.xdotool("key", X_NAMES["Shot"])

        def written():
            new = sorted(set(os.listdir(capture)) - before) if os.path.isdir(capture) else []
            if not new:
                return None
            path = os.path.join(capture, new[0])
            with open(path, "rb") as f:
                return path if f.read().endswith(b"IEND\xaeB`\x82") else None  # whole, up to its last chunk
        return wait_until(written, "DOSBox's screenshot", DOSBOX_CEILING)

    def wait_for_screen(self, shows, what, timeout=DOSBOX_CEILING):
        """Takes screenshots until shows(picture) holds for one of them."""
        def probe():
            check(self.process.poll() is None, f"DOSBox ended before {what}")
            return shows(read_picture(self.screenshot()))
        try:
            wait_until(probe, what, timeout)
        except WaitTimeout as timeout_error:
            raise Failure(str(timeout_error))

    def wait_for(self, name, timeout=DOSBOX_CEILING):
        """Waits until the file appears in the folder (put there whole, by a rename)."""
        path = os.path.join(self.folder, name)

        def there():
            check(self.process.poll() is None or os.path.exists(path), f"DOSBox ended before {name} appeared")
            return os.path.exists(path)
        try:
            wait_until(there, name, timeout)
        except WaitTimeout as timeout_error:
            raise Failure(str(timeout_error))

    def finish(self, timeout=DOSBOX_CEILING):
        try:
            self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"DOSBox did not end in {timeout} s")
        finally:
            self.close()

    def stop_xvfb(self):
        # Asked to end, so that it takes its socket with it.
        self.xvfb.terminate()
        try:
            self.xvfb.wait(30)
        except subprocess.TimeoutExpired:
            self.xvfb.kill()
            self.xvfb.wait()
        self.xvfb = None

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.xvfb:
            self.stop_xvfb()
        self.log.close()
        self.xvfb_log.close()


def read_picture(path):
    """A screenshot of text mode: 640 x 400 pixels, each the number of its
    attribute colour (0 to 15), and the 16 colours as shown, 8 bits a component;
    None for a picture of another mode."""
    with open(path, "rb") as f:
        data = f.read()
    at, idat, palette, header = 8, b"", [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBB", body[:10])
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, length, 3)]
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    if header != (640, 400, 8, 3):
        return None
    width, height = 640, 400
    raw, rows, previous = zlib.decompress(idat), [], bytearray(width)
    for y in range(height):
        start = y * (width + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + width])
        for x in range(width):
            left, up, up_left = row[x - 1] if x else 0, previous[x], previous[x - 1] if x else 0
            if kind == 1:
                row[x] = (row[x] + left) & 255
            elif kind == 2:
                row[x] = (row[x] + up) & 255
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - up_left
                nearest = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - up_left), 2, up_left))[2]
                row[x] = (row[x] + nearest) & 255
        rows.append(row)
        previous = row
    return rows, palette


def find_file(folder, name):
    """DOS upper-cases the names it creates."""
    for entry in os.listdir(folder):
        if entry.upper() == name.upper():
            return os.path.join(folder, entry)
    raise Failure(f"no file {name} in {folder}")


def read_file(folder, name):
    with open(find_file(folder, name), "rb") as f:
        return f.read()


def status_lines(file):
    """Batch lines that write the exact ERRORLEVEL, 0 to 255, into file. The shell
    opens a redirection even when the IF fails, so only one line redirects."""
    lines = [f"IF ERRORLEVEL {n} IF NOT ERRORLEVEL {n + 1} SET ST={n}" for n in range(255)]
    return lines + ["IF ERRORLEVEL 255 SET ST=255", f"ECHO %ST%>{file}"]


def status(folder, file):
    return int(read_file(folder, file).split()[0])


def run_program(n):
    """MORVISK.COM as run n: its exit status to S{n}.TXT, SCRDUMP's dumps around it."""
    return [f"SCRDUMP D B{n}.DMP", "MORVISK"] + status_lines(f"S{n}.TXT") + [f"SCRDUMP D A{n}.DMP"]


def copy_programs(args, folder, names):
    shutil.copy(args.com, os.path.join(folder, "MORVISK.COM"))
    for name in names:
        shutil.copy(os.path.join(args.programs, name), folder)


def run_tests(tests):
    """Runs the test named on the command line, one of tests {name: function(args, folder)}, in a
    fresh folder: 0 when it passes, 1 with the failure on standard error."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--com", required=True)
    parser.add_argument("--programs", required=True)
    parser.add_argument("--export-screen", required=True)
    parser.add_argument("--map", help="MORVISK.COM's link map")
    parser.add_argument("--screenshot")
    parser.add_argument("--keep", action="store_true", help="keep the DOSBox folder")
    parser.add_argument("test", choices=tests)
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix=f"dosbox-{args.test}-")
    try:
        tests[args.test](args, folder)
    except Failure as failure:
        print(f"FAIL: {failure}\n(DOSBox folder: {folder})", file=sys.stderr)
        return 1
    if args.keep:
        print(f"DOSBox folder: {folder}")
    else:
        shutil.rmtree(folder)
    print("ok")
    return 0
