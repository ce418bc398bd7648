#!/usr/bin/env python3
"""MORVISK.COM in DOSBox: whole runs typed by xdotool under a private Xvfb, and
headless runs of the test programs, each checked against what it must leave.

Usage: dosbox_test.py --com MORVISK.COM --map MORVISK.map --programs DIR
                      --export-screen TOOL [--screenshot PNG] TEST
TEST is complete_runs, exit_paths, show_screens or pause; screenshot saves the
form as DOSBox shows it.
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
from example_run import EXAMPLE_FILE, EXAMPLE_KEYS  # noqa: E402
from waits import CEILING, WaitTimeout, wait_until  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

# SCRDUMP.COM's dump: 80 x 25 cells of character and attribute, the cursor's
# column and row, DAC entries 0 to 255, the vectors 1Bh and 23h, a segment, the
# video mode.
SCREEN_BYTES = 4002
DAC_BYTES = 768
VECTOR_BYTES = 8

# BIOS ticks: the PIT's 1,193,182 Hz divided by 65536.
TICK_MS = 65536 / 1193.182

KEY_DELAY = 0.1      # between typed keys, as a typist: the BIOS buffer holds only 15
# Named keys as xdotool types them; BRKTSR.COM turns Break into int 1Bh and CtrlC
# into int 23h; Shot is DOSBox's own screenshot.
X_NAMES = {"Enter": "Return", "Esc": "Escape", "BS": "BackSpace", "Left": "Left", "Break": "ctrl+Scroll_Lock", "CtrlC": "ctrl+c",
           "Shot": "ctrl+F5"}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# ---- DOSBox ----

def write_config(folder, batch_lines):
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
c:
call RUN.BAT
exit
""")
    return config


class DosBox:
    """One DOSBox session in its own folder; with keys, under its own Xvfb."""

    def __init__(self, folder, batch_lines, keys):
        self.folder = folder
        self.env = dict(os.environ)
        self.xvfb = self.process = None
        if not keys:
            self.env["SDL_VIDEODRIVER"] = "dummy"
        self.env["SDL_AUDIODRIVER"] = "dummy"
        config = write_config(folder, batch_lines)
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
            self.window = wait_until(self.find_window, "DOSBox's window")
            if self.window != "ended":
                # No window manager: keys go to the window under the pointer.
                self.xdotool("mousemove", "--window", self.window, "100", "100")
                return
            with open(os.path.join(self.folder, "dosbox.log")) as f:
                said = f.read()
            # Not the program's doing: DOSBox ran nothing yet, so a fresh display may start it afresh.
            check(attempt == 1 and "open X11 display" in said, "DOSBox ended before its window showed:\n" + said)
            print(f"DOSBox could not open Xvfb's display {self.env['DISPLAY']}; once more with a fresh Xvfb")
            self.stop_xvfb()

    def find_window(self):
        """DOSBox's window, "ended" when DOSBox has ended, None while neither."""
        if self.process.poll() is not None:
            return "ended"
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "DOSBox"], env=self.env,
                               capture_output=True, text=True, timeout=30).stdout.split()
        return found[0] if found else None

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, check=True, timeout=30,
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
        return wait_until(written, "DOSBox's screenshot")

    def wait_for_screen(self, shows, what, timeout=CEILING * 2):
        """Takes screenshots until shows(picture) holds for one of them."""
        def probe():
            check(self.process.poll() is None, f"DOSBox ended before {what}")
            return shows(read_picture(self.screenshot()))
        try:
            wait_until(probe, what, timeout)
        except WaitTimeout as timeout_error:
            raise Failure(str(timeout_error))

    def wait_for(self, name, timeout=60):
        path = os.path.join(self.folder, name)
        deadline = time.monotonic() + timeout
        while not os.path.exists(path):
            check(self.process.poll() is None, f"DOSBox ended before {name} appeared")
            check(time.monotonic() < deadline, f"{name} did not appear in {timeout} s")
            time.sleep(0.05)

    def finish(self, timeout=120):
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


def video_mode(dump):
    return dump[SCREEN_BYTES + DAC_BYTES + VECTOR_BYTES + 2]


# ---- DOSBox's screenshots ----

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


ATTRIBUTE_MAP = [0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63]


def full_colours(before_dump):
    """The 16 attribute colours as a run shows them once its fade-in is done: the
    palette it found, or in a graphics mode, which it leaves for colour text, the
    text mode's own."""
    if video_mode(before_dump) == 3:
        dac = before_dump[SCREEN_BYTES:SCREEN_BYTES + DAC_BYTES]
        entries = [tuple(dac[i * 3:i * 3 + 3]) for i in ATTRIBUTE_MAP]
    else:
        entries = [(0x2A * (i >> 2 & 1) + 0x15 * (i >> 5 & 1), 0x2A * (i >> 1 & 1) + 0x15 * (i >> 4 & 1),
                    0x2A * (i & 1) + 0x15 * (i >> 3 & 1)) for i in ATTRIBUTE_MAP]
    return [tuple(v * 255 // 63 for v in entry) for entry in entries]


def form_is_up(form, colours):
    """shows() for a screenshot of the form in its full colours: each cell shows only
    its attribute's two colours, and its glyph's own unless blank or blinking."""
    glyphs, attributes = form

    def shows(picture):
        if picture is None:
            return False
        rows, palette = picture
        if any(abs(a - b) > 3 for want, have in zip(colours, palette[:16]) for a, b in zip(want, have)):
            return False
        for r in range(25):
            for c in range(80):
                attribute = int(attributes[r][c * 2:c * 2 + 2], 16)
                fg, bg = attribute & 15, attribute >> 4 & 7
                seen = {v for y in range(r * 16, r * 16 + 16) for v in rows[y][c * 8:c * 8 + 8]}
                if not seen <= {fg, bg}:
                    return False
                if glyphs[r][c] not in " \u2400\u00a0" and fg != bg and not attribute & 0x80 and fg not in seen:
                    return False
        return True
    return shows


# ---- Dumps ----

def cell_text(screen, row):
    return bytes(screen[(row * 80 + c) * 2] for c in range(80)).decode("cp437")


def first_cell_difference(a, b):
    for i in range(0, 4000, 2):
        if a[i:i + 2] != b[i:i + 2]:
            row, column = divmod(i // 2, 80)
            return (f"column {column + 1}, row {row + 1}: "
                    f"{a[i]:#04x}/{a[i + 1]:#04x} then {b[i]:#04x}/{b[i + 1]:#04x}")
    return None


def compare_state(before, after, what):
    difference = first_cell_difference(before, after)
    check(difference is None, f"{what}: screen differs at {difference}")
    check(before[4000:4002] == after[4000:4002],
          f"{what}: cursor {tuple(before[4000:4002])} became {tuple(after[4000:4002])}")
    dac_before = before[SCREEN_BYTES:SCREEN_BYTES + DAC_BYTES]
    dac_after = after[SCREEN_BYTES:SCREEN_BYTES + DAC_BYTES]
    for entry in range(256):
        check(dac_before[entry * 3:entry * 3 + 3] == dac_after[entry * 3:entry * 3 + 3],
              f"{what}: DAC entry {entry} {tuple(dac_before[entry * 3:entry * 3 + 3])} "
              f"became {tuple(dac_after[entry * 3:entry * 3 + 3])}")


def vectors(dump):
    at = SCREEN_BYTES + DAC_BYTES
    v = dump[at:at + VECTOR_BYTES]
    return {"1Bh": v[0:4].hex(), "23h": v[4:8].hex()}


def type_runs(args, folder, batch, key_scripts):
    """Runs the batch in DOSBox and types each run's keys once its before-dump
    Bn.DMP is there, then waits for its after-dump An.DMP."""
    form = emulated_screen(args, folder, "form")
    box = DosBox(folder, batch, keys=True)
    try:
        for n, keys in enumerate(key_scripts, 1):
            box.wait_for(f"B{n}.DMP")
            before = read_file(folder, f"B{n}.DMP")
            box.wait_for_screen(form_is_up(form, full_colours(before)), f"run {n}'s form in full colour")
            box.type_keys(keys)
            box.wait_for(f"A{n}.DMP")
        box.finish()
    finally:
        box.close()


# ---- The tests ----

# Every gate yes (both cases of y) and every field given, with a Backspace; a
# cursor key in a text field is its two key characters, 0 and the scan code (75, "K").
ALL_YES_KEYS = ("Kix<BS>te<Enter>19<Enter>zq<Enter>Chile<Left><Enter>Ana Soto<Enter>555 0101<Enter>555 0102<Enter>"
                "ana.soto<Enter>"
                "yAns Vga<Enter>4<Enter>"
                "YThe Hub<Enter>Node Two<Enter>Far Point<Enter>"
                "yC and asm<Enter>utils<Enter>20<Enter>"
                "YRg Obv<Enter>6<Enter>"
                "yDusk BBS<Enter>555 0199<Enter>Vesk HQ<Enter>Nowhere<Enter>")
ALL_YES_FILE = (b"------------------- Misc Info ----------------------------\r\n"
                b"Handle.....: Kite\r\n"
                b"Age........: 19\r\n"
                b"Abrevation.: zq\r\n"
                b"Country....: Chile\0K\r\n"
                b"Real Name..: Ana Soto\r\n"
                b"Voice......: 555 0101\r\n"
                b"Data.......: 555 0102\r\n"
                b"Email......: ana.soto\r\n"
                b"------------------- Artist -----------------\r\n"
                b"Type of artist.: Ans Vga\r\n"
                b"Pieces/month...: 4\r\n"
                b"------------------- Courier -------------------\r\n"
                b"Kite calls these boards:\r\n"
                b"[The Hub]\r\n"
                b"[Node Two]\r\n"
                b"[Far Point]\r\n"
                b"--------------------- Coder -------------------\r\n"
                b"Kite is a coder that programs in C and asm (20 hours/week)\r\n"
                b"Ana Soto likes to code utils\r\n"
                b"------------------------ Modder ------------------\r\n"
                b"Software.....: Rg Obv\r\n"
                b"Pieces/Month.: 6\r\n"
                b"----------------------- Hq/Dist -------------------\r\n"
                b"Name of board.: Dusk BBS\r\n"
                b"Phone.........: 555 0199\r\n"
                b"Affils.........: \r\n"
                b"[Vesk HQ]\r\n"
                b"[Nowhere]\r\n"
                b"-------------------------------------------------------------\r\n"
                b"\r\n")


def copy_programs(args, folder, names):
    shutil.copy(args.com, os.path.join(folder, "MORVISK.COM"))
    for name in names:
        shutil.copy(os.path.join(args.programs, name), folder)


def test_complete_runs(args, folder):
    """Two complete runs over a screen and palette that SCRDUMP F sets up: each
    writes its file byte for byte (the first over an earlier, longer one), exits 0
    and leaves everything as it found it."""
    copy_programs(args, folder, ["SCRDUMP.COM"])
    with open(os.path.join(folder, "AB-APP.NFO"), "wb") as earlier:
        earlier.write(b"an earlier file, longer than the new one\r\n" * 20)  # must leave no trace
    runs = [("ab-app.nfo", EXAMPLE_KEYS, EXAMPLE_FILE), ("zq-app.nfo", ALL_YES_KEYS, ALL_YES_FILE)]
    batch = []
    for n in range(1, len(runs) + 1):
        batch += ["SCRDUMP F"] + run_program(n)
    type_runs(args, folder, batch, [keys for _, keys, _ in runs])
    for n, (name, _, expected) in enumerate(runs, 1):
        check(status(folder, f"S{n}.TXT") == 0, f"run {n}: exit status {status(folder, f'S{n}.TXT')}")
        written = read_file(folder, name)
        check(written == expected, f"run {n}: {name} holds {written!r}")
        before, after = read_file(folder, f"B{n}.DMP"), read_file(folder, f"A{n}.DMP")
        compare_state(before, after, f"run {n}")
        check(vectors(before) == vectors(after), f"run {n}: vectors {vectors(before)} became {vectors(after)}")
    leftovers = [name for name in os.listdir(folder) if name.endswith(".$$$")]
    check(not leftovers, f"temporary files left behind: {leftovers}")


def function_range(map_file, mangled):
    with open(map_file) as f:
        found = re.search(r"^ \.text\." + mangled + r"\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)", f.read(), re.M)
    check(found, f"{mangled} is not in {map_file}")
    start = int(found.group(1), 16)
    return start, start + int(found.group(2), 16)


def test_exit_paths(args, folder):
    """Escape in a text field (1, started in a graphics mode, which becomes colour
    text), Escape in a yes/no field (0), Ctrl-Break (255, with "^C" on the
    screen), a file that cannot be created (5, with the report naming the call in
    WriteApplicationFile), DOS's break signal (255 and "^C"): each puts the break
    vectors back."""
    copy_programs(args, folder, ["SCRDUMP.COM", "BRKTSR.COM"])
    os.mkdir(os.path.join(folder, "AB-APP.NFO"))  # DOS refuses to replace a folder
    paths = [("Escape in a text field", "<Esc>", 1),
             ("Escape in a yes/no field", "<Enter>" * 8 + "<Esc>", 0),
             ("Ctrl-Break", "ab<Break>", 255),
             ("a failed create", "<Enter><Enter>ab<Enter>" + "<Enter>" * 5 + "nnnnn", 5),
             ("DOS's break", "<Enter>ab<CtrlC>", 255)]
    batch = ["BRKTSR", "SCRDUMP G"]
    for n in range(1, len(paths) + 1):
        batch += run_program(n)
    type_runs(args, folder, batch, [keys for _, keys, _ in paths])
    for n, (what, _, expected) in enumerate(paths, 1):
        got = status(folder, f"S{n}.TXT")
        check(got == expected, f"{what}: exit status {got}, not {expected}")
        before, after = read_file(folder, f"B{n}.DMP"), read_file(folder, f"A{n}.DMP")
        check(vectors(before) == vectors(after), f"{what}: vectors {vectors(before)} became {vectors(after)}")
    modes = video_mode(read_file(folder, "B1.DMP")), video_mode(read_file(folder, "A1.DMP"))
    check(modes == (0x13, 3), f"video modes before and after the first run: {modes}, not (19, 3)")
    for n in (3, 5):
        rows = [cell_text(read_file(folder, f"A{n}.DMP"), row) for row in range(25)]
        check(any("^C" in row for row in rows), f"{paths[n - 1][0]}: no ^C on the screen:\n" + "\n".join(rows))

    # MORVISK.COM loads where SCRDUMP.COM, of as long a name, did just before it.
    before = read_file(folder, "B4.DMP")
    segment = struct.unpack_from("<H", before, SCREEN_BYTES + DAC_BYTES + VECTOR_BYTES)[0]
    screen = "\n".join(cell_text(read_file(folder, "A4.DMP"), row) for row in range(25))
    report = re.search(r"Runtime error (\d{3}) at ([0-9A-F]{4}):([0-9A-F]{4})\.", screen)
    check(report, "a failed create: no run-time error report on the screen:\n" + screen)
    check(report.group(1) == "005", f"a failed create: reported {report.group(0)}")
    check(int(report.group(2), 16) == segment, f"{report.group(0)}: the program ran in segment {segment:04X}")
    start, end = function_range(args.map, "_Z20WriteApplicationFilev")
    check(start < int(report.group(3), 16) <= end,
          f"{report.group(0)}: WriteApplicationFile is at {start:04X} to {end:04X}")


def emulated_screen(args, folder, kind):
    """The screen that the emulated PC's ANSI driver draws, as (glyphs, attributes) rows."""
    dump = os.path.join(folder, kind + ".txt")
    subprocess.run([args.export_screen, kind, os.path.join(folder, kind + ".ans"), "--dump", dump], check=True)
    with open(dump, encoding="utf-8") as f:
        lines = f.read().split("\n")
    screen = lines[lines.index("screen") + 1:][:25]
    attributes = lines[lines.index("attributes") + 1:][:25]
    return screen, attributes


def test_show_screens(args, folder):
    """ShowScreen through DOSBox's own ANSI driver draws every cell as the emulated PC does."""
    copy_programs(args, folder, ["SHOWSCR.COM"])
    box = DosBox(folder, ["SHOWSCR"], keys=False)
    box.finish()
    for kind, name in (("form", "FORM.DMP"), ("closing", "CLOSING.DMP")):
        dos = read_file(folder, name)
        check(len(dos) == SCREEN_BYTES, f"{name}: {len(dos)} bytes")
        screen, attributes = emulated_screen(args, folder, kind)
        for row in range(25):
            dos_text = cell_text(dos, row)
            dos_attributes = "".join(f"{dos[(row * 80 + c) * 2 + 1]:02x}" for c in range(80))
            check(dos_text == screen[row], f"{kind}, row {row + 1}:\n DOSBox   {dos_text!r}\n emulated {screen[row]!r}")
            check(dos_attributes == attributes[row],
                  f"{kind}, row {row + 1} attributes:\n DOSBox   {dos_attributes}\n emulated {attributes[row]}")
        print(f"{kind}: 2000 cells equal; cursor after it in DOSBox: column {dos[4000]}, row {dos[4001]}")


def test_pause(args, folder):
    """Runs of pauses timed by the BIOS tick count: the ratio of the time they took
    to the time they asked for."""
    copy_programs(args, folder, ["PAUSETST.COM"])
    box = DosBox(folder, ["PAUSETST"], keys=False)
    box.finish()
    worst = 0.0
    for line in read_file(folder, "PAUSE.TXT").decode().split("\r\n"):
        if not line:
            continue
        count, milliseconds, ticks = map(int, line.split())
        asked = count * milliseconds
        ratio = ticks * TICK_MS / asked
        # One tick of the count is the measurement's own uncertainty.
        error = max(abs(ratio - 1) - TICK_MS / asked, 0)
        worst = max(worst, error)
        print(f"{count} x Pause({milliseconds}): asked {asked} ms, took {ticks} ticks = "
              f"{ticks * TICK_MS:.0f} ms, ratio {ratio:.3f}")
    check(worst <= 0.10, f"a run of pauses was off by more than 10% (beyond one tick): {worst:.3f}")


def take_screenshot(args, folder):
    """Not a test: the form as DOSBox shows it midway through the example run,
    saved as a PNG at --screenshot."""
    check(args.screenshot, "screenshot needs --screenshot PNG")
    copy_programs(args, folder, ["SCRDUMP.COM"])
    form = emulated_screen(args, folder, "form")
    box = DosBox(folder, ["SCRDUMP D B1.DMP", "MORVISK"], keys=True)
    try:
        box.wait_for("B1.DMP")
        box.wait_for_screen(form_is_up(form, full_colours(read_file(folder, "B1.DMP"))), "the form in full colour")
        middle = EXAMPLE_KEYS.index("10<Enter>")
        box.type_keys(EXAMPLE_KEYS[:middle])
        # Not a test: a second for the last keys' echo is plenty for a picture.
        time.sleep(1)
        shot = box.screenshot()
        box.type_keys(EXAMPLE_KEYS[middle:])
        box.finish()
    finally:
        box.close()
    shutil.copy(shot, args.screenshot)
    print(f"screenshot: {args.screenshot}")


TESTS = {"complete_runs": test_complete_runs, "exit_paths": test_exit_paths,
         "show_screens": test_show_screens, "pause": test_pause, "screenshot": take_screenshot}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--com", required=True)
    parser.add_argument("--programs", required=True)
    parser.add_argument("--export-screen", required=True)
    parser.add_argument("--map", help="MORVISK.COM's link map")
    parser.add_argument("--screenshot")
    parser.add_argument("--keep", action="store_true", help="keep the DOSBox folder")
    parser.add_argument("test", choices=TESTS)
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix=f"dosbox-{args.test}-")
    try:
        TESTS[args.test](args, folder)
    except Failure as failure:
        print(f"FAIL: {failure}\n(DOSBox folder: {folder})", file=sys.stderr)
        return 1
    if args.keep:
        print(f"DOSBox folder: {folder}")
    else:
        shutil.rmtree(folder)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
