#!/usr/bin/env python3
"""morvisk end to end in a real terminal emulator, tmux, driven by send-keys and
read by capture-pane: the driver that the scenario files share. Each scenario
runs in a tmux server of its own; a scenario file runs one:

    FILE MORVISK MORVISK_REPLAY SCENARIO
"""
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from example_run import EXAMPLE_FILE, EXAMPLE_PARTS  # noqa: E402,F401 (EXAMPLE_FILE for the scenarios)
from waits import CEILING, WaitTimeout, wait_for_file, wait_until  # noqa: E402

MORVISK, REPLAY = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])

# The binary as the pane's shell is to run it: the build may be in a folder with spaces.
RUN = shlex.quote(MORVISK)

EXAMPLE_KEYS = EXAMPLE_PARTS
SHELL_MARK = "SHELL-SCREEN-BEFORE-MORVISK"
WIDTH, HEIGHT = 100, 30  # larger than the PC's screen: it is centred
LEFT, TOP = (WIDTH - 80) // 2, (HEIGHT - 25) // 2  # 0-based offsets of the PC's column 1, row 1

failures = []

# A scenario whose timing a loaded machine missed checks nothing: ctest reports
# it as skipped (SKIP_RETURN_CODE), not as passed.
SKIPPED = 77
# Below ctest's time-out (60 s), which kills this script alone: past it, what the
# scenario started (its tmux server and the program in it) is ended first.
TIME_LIMIT_S = 55


class Skipped(Exception):
    pass


def out_of_time(signal_number, frame):
    raise TimeoutError("the scenario's %d s ran out (or signal %d came)" % (TIME_LIMIT_S, signal_number))


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


class Tmux:
    def __init__(self, folder):
        self.folder = folder
        self.socket = os.path.join(folder, "tmux.sock")
        env = dict(os.environ)
        env.pop("TMUX", None)
        self.env = env
        self.run("new-session", "-d", "-x", str(WIDTH), "-y", str(HEIGHT),
                 "-e", "COLORTERM=truecolor", "-e", "LC_ALL=C.UTF-8", "-e", "PS1=$ ",
                 "-c", folder, "bash --norc --noprofile")
        self.run("set-option", "-g", "window-size", "manual")

    def run(self, *args, check_status=True):
        result = subprocess.run(["tmux", "-u", "-f", "/dev/null", "-S", self.socket, *args], env=self.env,
                                capture_output=True, text=True)
        if check_status and result.returncode != 0:
            raise RuntimeError("tmux %s: %s" % (" ".join(args), result.stderr))
        return result.stdout

    def keys(self, *keys):
        for key in keys:
            if re.fullmatch(r"Enter|Escape|C-.|BSpace", key):
                self.run("send-keys", key)
            else:
                self.run("send-keys", "-l", key)

    def line(self, command):
        self.run("send-keys", "-l", command)
        self.run("send-keys", "Enter")

    def text(self):
        return self.run("capture-pane", "-p", "-N")

    def coloured(self):
        return self.run("capture-pane", "-p", "-N", "-e")

    def wait(self, predicate, what, timeout=CEILING):
        try:
            return wait_until(lambda: (lambda text: text if predicate(text) else None)(self.text()), what, timeout)
        except WaitTimeout as timeout_error:
            check(False, "%s; the pane shows:\n%s" % (timeout_error, self.text()))
            return None

    def cursor(self):
        """The cursor's column and row, 0-based, and whether it is shown."""
        x, y, shown = self.run("display-message", "-p", "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(x), int(y), shown == "1"

    def resize(self, columns, rows):
        self.run("resize-window", "-x", str(columns), "-y", str(rows))

    def morvisk_pid(self):
        """The morvisk process under the pane's shell."""
        shell = int(self.run("display-message", "-p", "#{pane_pid}").strip())

        def find():
            pending = [shell]
            while pending:
                pid = pending.pop()
                try:
                    if os.path.realpath("/proc/%d/exe" % pid) == os.path.realpath(MORVISK):
                        return pid
                    with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                        pending += [int(child) for child in f.read().split()]
                except OSError:
                    pass
            return None
        return wait_until(find, "morvisk under the pane's shell")

    def processes(self):
        """Every process under the pane's shell, the shell included."""
        try:
            pending = [int(self.run("display-message", "-p", "#{pane_pid}").strip())]
        except (RuntimeError, ValueError):
            return []
        found = []
        while pending:
            pid = pending.pop()
            found.append(pid)
            try:
                with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                    pending += [int(child) for child in f.read().split()]
            except OSError:
                pass
        return found

    def close(self):
        """Ends the server, which hangs up its pane, and then whatever of the
        pane's processes did not end at the hang-up."""
        started = self.processes()
        self.run("kill-server", check_status=False)
        for pid in started:
            try:
                os.kill(pid, 9)
            except OSError:
                pass


def replay_dump(keys, folder, cursor=False):
    """The screen that morvisk-replay shows when the program waits after keys
    (and, asked for, the cursor's column and row, 1-based)."""
    script = "".join("<Enter>" if k == "Enter" else k for k in keys)
    dump = os.path.join(folder, "replay.dump")
    subprocess.run([REPLAY, "--dir", folder, "--dump", dump, "-"], input=script.encode(), capture_output=True)
    with open(dump, encoding="utf-8") as f:
        lines = f.read().split("\n")
    screen = lines[1:26]
    attributes = [bytes.fromhex(row) for row in lines[27:52]]
    palette = [tuple(int(v) for v in row.split()) for row in lines[54:118]]
    screen = [row.replace("\u2400", " ") for row in screen]  # byte 0 is drawn blank
    if cursor:
        return tuple(int(v) for v in lines[52].split()[1:3])
    return screen, attributes, palette


ATTRIBUTE_MAP = [0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63]


def rgb(palette, colour):
    return tuple((v * 255 + 31) // 63 for v in palette[ATTRIBUTE_MAP[colour]])


def parse_cells(captured):
    """capture-pane -e output as rows of (character, foreground, background)."""
    rows = []
    for line in captured.split("\n")[:HEIGHT]:
        cells, fg, bg, at = [], None, None, 0
        while at < len(line):
            m = re.match(r"\x1b\[([0-9;]*)m", line[at:])
            if m:
                params = [int(p) if p else 0 for p in m.group(1).split(";")]
                i = 0
                while i < len(params):
                    p = params[i]
                    if p == 0:
                        fg = bg = None
                    elif p in (38, 48) and params[i + 1] == 2:
                        value = tuple(params[i + 2:i + 5])
                        fg, bg = (value, bg) if p == 38 else (fg, value)
                        i += 4
                    elif p in (38, 48) and params[i + 1] == 5:
                        value = ("index", params[i + 2])
                        fg, bg = (value, bg) if p == 38 else (fg, value)
                        i += 2
                    elif p == 39:
                        fg = None
                    elif p == 49:
                        bg = None
                    i += 1
                at += m.end()
                continue
            cells.append((line[at], fg, bg))
            at += 1
        rows.append(cells)
    return rows


def pc_screen_fault(cells, screen, attributes, palette):
    """Why the pane's cells are not the PC's screen in its colours, or None."""
    for r in range(25):
        row = cells[TOP + r] if len(cells) > TOP + r else []
        for c in range(80):
            if len(row) <= LEFT + c:
                return "row %d is short" % (r + 1)
            char, fg, bg = row[LEFT + c]
            a = attributes[r][c]
            want = (screen[r][c], rgb(palette, a & 15), rgb(palette, a >> 4 & 7))
            if (char, fg, bg) != want:
                return "cell %d,%d: %r, want %r" % (c + 1, r + 1, (char, fg, bg), want)
    return None


def check_pc_screen(tmux, keys, folder, timeout=CEILING):
    """The pane comes to show what morvisk-replay shows after the same keys, in
    its colours (a fade may still be on its way at first)."""
    screen, attributes, palette = replay_dump(keys, folder)
    end = time.monotonic() + timeout
    while True:
        fault = pc_screen_fault(parse_cells(tmux.coloured()), screen, attributes, palette)
        if fault is None or time.monotonic() > end:
            break
        time.sleep(0.05)
    check(fault is None, "the screen after %r: %s; the pane shows:\n%s" % (keys, fault, tmux.text()))


def wait_for_key_wait(tmux, keys, folder):
    """The program waits for a key where it does after keys: the cursor shows
    where morvisk-replay leaves it."""
    column, row = replay_dump(keys, folder, cursor=True)
    want = (LEFT + column - 1, TOP + row - 1, True)
    try:
        wait_until(lambda: tmux.cursor() == want, "the cursor at %d,%d after %r" % (column, row, keys))
    except WaitTimeout as timeout_error:
        check(False, "%s: it is at %r; the pane shows:\n%s" % (timeout_error, tmux.cursor(), tmux.text()))


def read(folder, name):
    try:
        with open(os.path.join(folder, name)) as f:
            return f.read()
    except OSError:
        return None


def start_morvisk(tmux, folder, command=None):
    tmux.line("echo %s; cd %s" % (SHELL_MARK, shlex.quote(folder)))
    # In a subshell, so that a stopped morvisk stops the whole line with it.
    tmux.line("(stty -g > stty.before; %s; echo status=$?; stty -g > stty.after)" % (command or RUN))
    tmux.wait(lambda t: "Handle:[" in t, "the form")
    # Keys typed during the fade-in go into the PC's key buffer, which holds 15:
    # the scenarios type once the form is up in its colours.
    check_pc_screen(tmux, [], folder)


def start_morvisk_at_once(tmux, folder, environment=""):
    """Starts morvisk and returns as soon as it has the terminal (the shell's
    screen is gone), long before the form is up: the times when it was launched
    and when it was seen to have the terminal."""
    tmux.line("echo %s; cd %s" % (SHELL_MARK, shlex.quote(folder)))
    tmux.wait(lambda t: SHELL_MARK in t, "the shell")
    launched = time.monotonic()
    tmux.line("(stty -g > stty.before; %s %s; echo status=$?; stty -g > stty.after)" % (environment, RUN))
    tmux.wait(lambda t: SHELL_MARK not in t, "morvisk taking the terminal")
    return launched, time.monotonic()


def check_given_back(tmux, folder, status, extra=None, wrote=None, alternate=True):
    """The terminal is back as it was, with the status; after a run that wrote
    the file named wrote, a line on standard error says where it is, and
    otherwise nothing of the kind. Without an alternate screen (alternate
    False) the shell's screen cannot come back: the screen is clean instead, with
    nothing above the status but those lines, each from column 1."""
    text = tmux.wait(lambda t: re.search(r"^status=\d", t, re.M), "the shell after the run")
    if text is None:
        return
    check(re.search(r"^status=%d$" % status, text, re.M), "exit status: the pane shows\n" + text)
    if alternate:
        check(SHELL_MARK in text and "Handle:[" not in text, "the shell's screen is not back:\n" + text)
    else:
        above = text[:text.index("status=")].split("\n")[:-1]
        want = [line for line in (extra, wrote and "morvisk: wrote %s in %s" % (wrote, os.path.realpath(folder))) if line]
        check([line.rstrip() for line in above] == want and text.index("status=") == len("".join(l + "\n" for l in above)),
              "the screen is not clean, with the cursor at column 1 of a fresh line:\n" + text)
    if extra:
        check(extra in text, "%r missing after the run:\n%s" % (extra, text))
    where = "morvisk: wrote %s in %s\n" % (wrote, os.path.realpath(folder))
    check(where in text if wrote else "morvisk: wrote" not in text,
          "%s after the run:\n%s" % ("%r missing" % where if wrote else "a file named", text))
    # The shell prints the status before it saves the modes after.
    try:
        wait_for_file(os.path.join(folder, "stty.after"), complete=lambda data: data.endswith(b"\n"))
    except WaitTimeout as timeout_error:
        check(False, str(timeout_error))
    before, after = read(folder, "stty.before"), read(folder, "stty.after")
    check(before is not None and before == after, "terminal modes changed: %s -> %s" % (before.strip(), after.strip()))
    # The modes that stty does not show: a command's output must come out plainly.
    tmux.line("printf '%*s|\\n' 99 x")
    text = tmux.wait(lambda t: "x|" in t, "a plain line")
    if text:
        check(any(line.rstrip().endswith(" x|") and len(line.rstrip()) == 100 for line in text.split("\n")),
              "automatic wrap or the cursor not given back:\n" + text)


def main(scenarios, plain=None):
    """Runs the scenario the command line names: one of scenarios in a tmux of
    its own, or one of plain, which need no terminal."""
    scenario = sys.argv[3]
    if plain and scenario in plain:
        plain[scenario]()
        for failure in failures:
            print("FAIL:", failure)
        return 1 if failures else 0
    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, out_of_time)
    signal.alarm(TIME_LIMIT_S)
    folder = tempfile.mkdtemp(prefix="morvisk-tmux-")
    tmux = Tmux(folder)
    try:
        tmux.wait(lambda t: t.strip(), "the shell's prompt")
        scenarios[scenario](tmux, folder)
    except Skipped as skipped:
        if not failures:
            print("skipped: %s, so nothing was checked" % skipped)
            return SKIPPED
    finally:
        signal.alarm(0)
        # The server's end hangs up its panes: the shell and the program in them end.
        tmux.close()
        shutil.rmtree(folder, ignore_errors=True)
        for failure in failures:
            print("FAIL:", failure)
    return 1 if failures else 0
