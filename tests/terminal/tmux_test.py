#!/usr/bin/env python3
"""morvisk end to end in a real terminal emulator: tmux, driven by send-keys and
read by capture-pane. Each scenario runs in a tmux server of its own.

usage: tmux_test.py MORVISK MORVISK_REPLAY SCENARIO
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
from example_run import EXAMPLE_FILE, EXAMPLE_PARTS  # noqa: E402
from other_user import NOBODY, reachable_copy  # noqa: E402
from waits import CEILING, WaitTimeout, wait_for_file, wait_until  # noqa: E402

MORVISK, REPLAY, SCENARIO = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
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


def scenario_complete_run(tmux, folder):
    start_morvisk(tmux, folder)
    tmux.keys(*EXAMPLE_KEYS)
    check_given_back(tmux, folder, 0, wrote="ab-app.nfo")
    path = os.path.join(folder, "ab-app.nfo")
    check(os.path.exists(path), "no ab-app.nfo")
    if os.path.exists(path):
        with open(path, "rb") as f:
            check(f.read() == EXAMPLE_FILE, "ab-app.nfo differs from the example")


def scenario_form_and_echo(tmux, folder):
    start_morvisk(tmux, folder)
    keys = ["big red fox", "Enter", "17", "Enter", "ab"]
    tmux.keys(*keys)
    check_pc_screen(tmux, keys, folder)
    text = tmux.text()
    check("Handle:[Big Red Fox" in text and "Age:[17." in text and "Abrevation:[Ab]" in text,
          "the echo is not on the form:\n" + text)
    tmux.keys("Escape")
    check_given_back(tmux, folder, 1)


def scenario_escape_yes_no(tmux, folder):
    start_morvisk(tmux, folder)
    tmux.keys(*EXAMPLE_KEYS[:13])  # up to the first yes/no field
    tmux.wait(lambda t: "RealName:[Jane Doe" in t, "the fields before the first yes/no field")
    wait_for_key_wait(tmux, EXAMPLE_KEYS[:13], folder)
    tmux.keys("Escape")
    check_given_back(tmux, folder, 0)
    check(not os.path.exists(os.path.join(folder, "ab-app.nfo")), "a file was written")


def scenario_ctrl_c(tmux, folder):
    start_morvisk(tmux, folder)
    tmux.keys("xy", "C-c")
    check_given_back(tmux, folder, 255, extra="^C")


def scenario_signal(signal_number, status):
    def scenario(tmux, folder):
        start_morvisk(tmux, folder)
        os.kill(tmux.morvisk_pid(), signal_number)
        check_given_back(tmux, folder, status)
    return scenario


def scenario_ctrl_z(tmux, folder):
    # morvisk as a job of its own, as a user starts it: a subshell around it would
    # stop first and have the shell print its notice before the terminal is back.
    tmux.line("echo %s; cd %s; stty -g > stty.before" % (SHELL_MARK, shlex.quote(folder)))
    tmux.line(RUN)
    tmux.wait(lambda t: "Handle:[" in t, "the form")
    tmux.keys("Sam")
    tmux.wait(lambda t: "Handle:[Sam" in t, "the echo")
    tmux.keys("C-z")
    text = tmux.wait(lambda t: "Stopped" in t, "the stop")
    if text:
        check(SHELL_MARK in text and "Handle:[" not in text, "the shell's screen is not back at the stop:\n" + text)
    tmux.line("stty -g > stty.stopped; fg")
    tmux.wait(lambda t: "Handle:[Sam" in t, "the form redrawn after fg")
    tmux.keys("ple", "Enter")
    tmux.wait(lambda t: "Handle:[Sample." in t, "typing after fg")
    tmux.keys("Escape")
    # Typed at once, the next line's first letter would make Escape an Alt key.
    tmux.wait(lambda t: "Handle:[" not in t, "the end of the run")
    tmux.line("echo status=$?; stty -g > stty.after")
    check_given_back(tmux, folder, 1)
    check(read(folder, "stty.before") == read(folder, "stty.stopped"), "terminal modes not given back at the stop")


def scenario_runtime_error(tmux, folder):
    # A file-size limit of 0: the application file's first write fails.
    start_morvisk(tmux, folder, "(ulimit -f 0; exec %s)" % RUN)
    tmux.keys(*EXAMPLE_KEYS)
    check_given_back(tmux, folder, 101, extra="Runtime error 101 at ")


def scenario_resize(tmux, folder):
    start_morvisk(tmux, folder)
    tmux.keys("Sample")
    tmux.resize(70, 20)
    tmux.wait(lambda t: "at least 80 x 24" in t and "70 x 20" in t, "the notice")
    tmux.keys("X")  # the program goes on underneath
    # Time for the key to be taken while the notice shows: the gap is the point.
    # Taken then or after, the screen must come to show it.
    time.sleep(0.2)
    tmux.resize(WIDTH, HEIGHT)
    check_pc_screen(tmux, ["SampleX"], folder)
    tmux.keys("Escape")
    check_given_back(tmux, folder, 1)


# Keys typed during the opening wipe and fade-in (about 1.1 s): each is typed
# when it arrives, with its own timing. The sleeps between them are the point.
OPENING_EFFECTS_S = 1.1  # the wipe and the fades before the first key wait, at the least
# Each: the keys at their times after the start, and what the form keeps of them.
TYPED_IN_PAUSE = {
    # A lone Escape, then a key waiting behind it: the form drops both.
    "escape_then_key": ([(0.1, "Escape"), (0.7, "a")], ""),
    # Escape with an Escape waiting: both dropped, editing goes on.
    "escape_twice": ([(0.2, "Escape"), (0.5, "Escape")], ""),
    # The PC's key buffer holds 15 keys: the rest are lost.
    "typed_past_the_buffer": ([(0.2, "abcdefghijklmnopqrst")], "abcdefghijklmno"),
}


def scenario_typed_in_pause(timed_keys, kept):
    def scenario(tmux, folder):
        launched, start = start_morvisk_at_once(tmux, folder)
        for at, key in timed_keys:
            time.sleep(max(0.0, start + at - time.monotonic()))
            tmux.keys(key)
        if time.monotonic() - launched > OPENING_EFFECTS_S:
            # The keys may have come after the opening effects, at a key wait,
            # where they mean something else: nothing to check on so slow a machine.
            raise Skipped("the keys came %.2f s after the start" % (time.monotonic() - launched))
        if tmux.wait(lambda t: "Handle:[" in t or re.search(r"^status=\d", t, re.M), "the form") is None:
            return
        check_pc_screen(tmux, [kept], folder)  # past the fade-in: the buffer is read
        tmux.keys("Sample")
        check_pc_screen(tmux, [kept + "Sample"], folder)
        tmux.keys("Escape")
        check_given_back(tmux, folder, 1)
    return scenario


SPLIT_ARROW_DELAYS_MS = (40, 80, 150)
DEFAULT_ESCAPE_TIMEOUT_MS = 200  # the program's, when ESCDELAY is not set


def send_split_arrow(tmux, delay_ms):
    """Up (ESC [ A) with the Escape alone and the rest delay_ms later, as a slow
    link delivers it; returns an upper bound of the gap in seconds."""
    began = time.monotonic()
    tmux.run("send-keys", "-H", "1b", ";", "run-shell", "sleep %.3f" % (delay_ms / 1000.0), ";",
             "send-keys", "-l", "[A")
    return time.monotonic() - began


def scenario_split_arrow(tmux, folder):
    """Below the time-out an arrow whose bytes come apart is one key; the default
    time-out is above every delay here."""
    start_morvisk(tmux, folder)
    ups = ""
    for delay in SPLIT_ARROW_DELAYS_MS:
        gap = send_split_arrow(tmux, delay)
        ups += "<Up>"
        if gap * 1000 >= DEFAULT_ESCAPE_TIMEOUT_MS:
            # The machine was too slow to keep the gap below the time-out: a split
            # is then what should happen, and there is nothing more to check.
            raise Skipped("split arrow at %d ms came %.0f ms apart" % (delay, gap * 1000))
        check_pc_screen(tmux, [ups], folder)
    tmux.keys("x")
    check_pc_screen(tmux, [ups + "x"], folder)
    tmux.keys("Escape")
    check_given_back(tmux, folder, 1)


def scenario_alt_punctuation(tmux, folder):
    """Alt-], Alt-_ and Alt-^ (Escape and a byte that opens a terminal's reply
    string) give nothing, and the keys typed right after them are typed, not
    held back until a pause."""
    start_morvisk(tmux, folder)
    tmux.run("send-keys", "-H", "1b", "5d", "61", "1b", "5f", "62", "1b", "5e", "63")
    check_pc_screen(tmux, ["abc"], folder)
    tmux.keys("Escape")
    check_given_back(tmux, folder, 1)


def scenario_escdelay(tmux, folder):
    """ESCDELAY sets the time-out: at 25 ms an arrow split by 80 ms is Escape, and
    Escape with nothing waiting ends the run."""
    start_morvisk(tmux, folder, "ESCDELAY=25 " + RUN)
    send_split_arrow(tmux, 80)
    tmux.wait(lambda t: re.search(r"^status=\d", t, re.M), "the end of the run")
    tmux.keys("C-u")  # the arrow's last bytes came after the run, to the shell's line
    check_given_back(tmux, folder, 1)


def scenario_unusable_terms(tmux, folder):
    """A terminal that cannot address the cursor is refused with one line and 69,
    before anything is sent to it: the status comes right below the command."""
    tmux.line("cd %s; M=%s" % (shlex.quote(folder), RUN))
    for setting in ("TERM=dumb", "TERM=", "-u TERM"):
        tmux.run("send-keys", "C-l")
        tmux.line("env %s \"$M\" 2> stderr.txt; echo status=$?" % setting)
        text = tmux.wait(lambda t: re.search(r"^status=\d", t, re.M), "the end of the run with %s" % setting)
        if text is None:
            return
        check("echo status=$?\nstatus=69\n" in text, "%s: the pane shows\n%s" % (setting, text))
        error = read(folder, "stderr.txt") or ""
        check(error.count("\n") == 1 and "TERM" in error, "%s: standard error %r" % (setting, error))


def scenario_unwritable_folders(tmux, folder):
    """A folder where the file cannot be made is refused with one line and 69
    before anything is sent to the terminal, with nothing written: one without
    write permission (as the user nobody, since permission bits do not stop
    root) and one deleted while the shell is in it."""
    if os.geteuid() == 0:
        run = "setpriv --reuid=%d --regid=%d --clear-groups %s" % (NOBODY, NOBODY, shlex.quote(reachable_copy(MORVISK, folder)))
    else:
        run = RUN
    os.mkdir(os.path.join(folder, "ro"))
    os.chmod(os.path.join(folder, "ro"), 0o555)
    tmux.line("F=%s; cd \"$F\"; M() { %s; }" % (shlex.quote(folder), run))
    cases = (("ro", 'cd ro; M 2>"$F/stderr.txt"; echo status=$?; cd ..', "Permission denied"),
             ("gone", 'mkdir -m 755 gone; cd gone; rmdir ../gone; M 2>"$F/stderr.txt"; echo status=$?; cd "$F"',
              "No such file or directory"))
    for name, command, reason in cases:
        tmux.run("send-keys", "C-l")
        tmux.line(command)
        text = tmux.wait(lambda t: re.search(r"^status=\d", t, re.M), "the end of the run in %s" % name)
        if text is None:
            return
        check(command + "\nstatus=69\n" in text, "%s: the pane shows\n%s" % (name, text))
        error = read(folder, "stderr.txt") or ""
        check(error.count("\n") == 1 and os.path.join(folder, name) in error and reason in error,
              "%s: standard error %r" % (name, error))
    check(os.listdir(os.path.join(folder, "ro")) == [], "something was written in the folder")


def scenario_locale_not_installed(tmux, folder):
    """LANG names a UTF-8 locale this machine lacks, as ssh forwards it: the
    terminal is UTF-8 all the same, so the form shows its glyphs (the screen is
    compared with morvisk-replay's) and a typed e with diaeresis is the code page
    437 character 0x89 in the file."""
    start_morvisk(tmux, folder, "env -u LC_ALL -u LC_CTYPE LANG=zz_ZZ.UTF-8 " + RUN)
    tmux.keys("Zoë")
    tmux.wait(lambda t: "Handle:[Zoë" in t, "the echo of Zoë")
    tmux.keys(*EXAMPLE_KEYS[1:])
    check_given_back(tmux, folder, 0, wrote="ab-app.nfo")
    path = os.path.join(folder, "ab-app.nfo")
    data = open(path, "rb").read() if os.path.exists(path) else b""
    check(b"Zo\x89" in data and b"\xc3" not in data, "the handle in the file: %r" % data[:400])


def scenario_no_alternate_screen(way):
    """TERM=linux, in a tmux told not to keep an alternate screen: every way out
    leaves a clean screen with the cursor at column 1 of a fresh line."""
    def scenario(tmux, folder):
        tmux.run("set-option", "-g", "alternate-screen", "off")
        tmux.line("echo %s; cd %s" % (SHELL_MARK, shlex.quote(folder)))
        tmux.line("(stty -g > stty.before; TERM=linux %s; echo status=$?; stty -g > stty.after)" % RUN)
        tmux.wait(lambda t: "Handle:[" in t, "the form")
        wait_for_key_wait(tmux, [], folder)
        if way == "complete_run":
            tmux.keys(*EXAMPLE_KEYS)
            check_given_back(tmux, folder, 0, wrote="ab-app.nfo", alternate=False)
        elif way == "escape_in_text":
            tmux.keys("Sam")
            wait_for_key_wait(tmux, ["Sam"], folder)
            tmux.keys("Escape")
            check_given_back(tmux, folder, 1, alternate=False)
        elif way == "escape_in_yes_no":
            tmux.keys(*EXAMPLE_KEYS[:13])
            wait_for_key_wait(tmux, EXAMPLE_KEYS[:13], folder)
            tmux.keys("Escape")
            check_given_back(tmux, folder, 0, alternate=False)
        elif way == "ctrl_c":
            tmux.keys("Sam", "C-c")
            check_given_back(tmux, folder, 255, extra="^C", alternate=False)
        elif way == "sigterm":
            os.kill(tmux.morvisk_pid(), 15)
            check_given_back(tmux, folder, 143, alternate=False)
    return scenario


NO_ALTERNATE_SCREEN_WAYS = ("complete_run", "escape_in_text", "escape_in_yes_no", "ctrl_c", "sigterm")


def command_line():
    """The options, a bad argument, and no terminal: each before the terminal is touched."""
    def run(*args, stdin=subprocess.DEVNULL):
        return subprocess.run([MORVISK, *args], stdin=stdin, capture_output=True)
    for option in ("--help", "--version"):
        result = run(option)
        check(result.returncode == 0 and result.stdout and not result.stderr, "%s: %r" % (option, result))
    # Each bad command line, and the argument that the message must name.
    for args, named in ((["--bogus"], "--bogus"), (["--help", "x"], "x"), (["x"], "x"),
                        (["--version", "extra"], "extra"), (["x", "--help"], "x")):
        result = run(*args)
        check(result.returncode == 64 and b"usage" in result.stderr and not result.stdout, "%s: %r" % (args, result))
        check(result.stderr.startswith(b"morvisk: unknown argument '%s'\n" % named.encode()), "%s: %r" % (args, result))
    result = run()  # standard input and output are no terminal
    check(result.returncode == 69 and b"terminal" in result.stderr and not result.stdout, "no terminal: %r" % result)


SCENARIOS = {
    "complete_run": scenario_complete_run,
    "form_and_echo": scenario_form_and_echo,
    "escape_yes_no": scenario_escape_yes_no,
    "ctrl_c": scenario_ctrl_c,
    "sigterm": scenario_signal(15, 143),
    "sighup": scenario_signal(1, 129),
    "sigquit": scenario_signal(3, 131),
    "sigsegv": scenario_signal(11, 139),  # a crash: the terminal back, then the default action
    "ctrl_z": scenario_ctrl_z,
    "runtime_error": scenario_runtime_error,
    "resize": scenario_resize,
    "split_arrow": scenario_split_arrow,
    "escdelay": scenario_escdelay,
    "alt_punctuation": scenario_alt_punctuation,
    "unusable_terms": scenario_unusable_terms,
    "unwritable_folders": scenario_unwritable_folders,
    "locale_not_installed": scenario_locale_not_installed,
}
SCENARIOS.update({name: scenario_typed_in_pause(*case) for name, case in TYPED_IN_PAUSE.items()})
SCENARIOS.update({"no_alternate_screen_" + way: scenario_no_alternate_screen(way) for way in NO_ALTERNATE_SCREEN_WAYS})


def main():
    if SCENARIO == "command_line":
        command_line()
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
        SCENARIOS[SCENARIO](tmux, folder)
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


if __name__ == "__main__":
    sys.exit(main())
