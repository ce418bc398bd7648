#!/usr/bin/env python3
"""morvisk-replay.exe under wine against the Linux morvisk-replay: for each case,
the same key script in a folder of its own for each, and the same status, standard
output, dump, picture, recording and folder, byte for byte. A name that Windows
cannot hold (\\ : * ? " < > | besides /) has '_' for each such character there,
as '/' has on both.

usage: replay_differential.py LINUX_REPLAY WINDOWS_REPLAY WINE_PREFIX
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, HERE)
from example_run import EXAMPLE_FILE, EXAMPLE_KEYS  # noqa: E402
from wine import Wine  # noqa: E402

LINUX, WINDOWS, PREFIX = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3]
wine = Wine(PREFIX)
failures = []

WINDOWS_REFUSES = '\\:*?"<>|'
OUTPUTS = ("dump", "png", "cast")


def with_abbreviation(abbreviation):
    fields = EXAMPLE_KEYS.split("<Enter>")
    fields[2] = abbreviation
    return "<Enter>".join(fields)


def folder_contents(folder):
    """Every name in the folder, with its bytes (or what it is)."""
    contents = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.islink(path):
            contents[name] = ("link", os.readlink(path))
        elif os.path.isdir(path):
            contents[name] = ("folder",)
        else:
            with open(path, "rb") as f:
                contents[name] = ("file", f.read(), os.stat(path).st_mode & 0o777)
    return contents


def run(program, script, folder, outputs, windows):
    command = [program, "--dir", folder]
    for kind in OUTPUTS:
        command += ["--" + kind, os.path.join(outputs, kind)]
    command.append("-")
    runner = wine.run if windows else subprocess.run
    result = runner(command, input=script.encode(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    seen = {"status": result.returncode, "stdout": result.stdout, "stderr": result.stderr}
    for kind in OUTPUTS:
        path = os.path.join(outputs, kind)
        seen[kind] = open(path, "rb").read() if os.path.exists(path) else None
    return seen


def compare(name, script, prepare=lambda folder: None, windows_name=None, expect=None, cleanup=None):
    """Runs both; windows_name maps a Linux file name to the Windows one."""
    with tempfile.TemporaryDirectory(prefix="morvisk windows ") as top:
        seen = {}
        for side in ("linux", "windows"):
            folder, outputs = os.path.join(top, side + " run"), os.path.join(top, side + " out")
            os.mkdir(folder)
            os.mkdir(outputs)
            try:
                prepare(folder)
                seen[side] = run(WINDOWS if side == "windows" else LINUX, script, folder, outputs, side == "windows")
                seen[side]["folder"] = folder_contents(folder)
                if expect:
                    expect(side, folder, seen[side])
            finally:
                if cleanup:
                    cleanup(folder)
        linux, windows = seen["linux"], seen["windows"]
        if windows_name:
            linux["folder"] = {windows_name(n): v for n, v in linux["folder"].items()}
        for key in ("status", "stdout", "folder") + OUTPUTS:
            if linux[key] != windows[key]:
                failures.append("%s: %s differs\n  linux:   %.400r\n  windows: %.400r\n  windows stderr: %.400r" % (
                    name, key, linux[key], windows[key], windows["stderr"]))


def check(name, condition, detail=""):
    if not condition:
        failures.append("%s: %s" % (name, detail))


def example_file(side, folder, seen):
    check("the example on " + side, seen["status"] == 0 and
          open(os.path.join(folder, "ab-app.nfo"), "rb").read() == EXAMPLE_FILE, "no exact application file")


# The example, and the example cut short at points through the form.
compare("the example", EXAMPLE_KEYS, expect=example_file)
keys = EXAMPLE_KEYS.replace("<Enter>", "\r")
for cut in range(0, len(keys), max(1, len(keys) // 7)):
    compare("the example's first %d keys" % cut, keys[:cut].replace("\r", "<Enter>"))


def earlier(mode):
    def prepare(folder):
        path = os.path.join(folder, "ab-app.nfo")
        with open(path, "wb") as f:
            f.write(b"an earlier application\r\n")
        os.chmod(path, mode)
    return prepare


compare("an earlier file", EXAMPLE_KEYS, earlier(0o644), expect=example_file)
compare("a read-only earlier file", EXAMPLE_KEYS, earlier(0o444))
compare("a folder at the name", EXAMPLE_KEYS, lambda folder: os.mkdir(os.path.join(folder, "ab-app.nfo")))


def link_elsewhere(folder):
    with open(folder + ".elsewhere", "wb") as f:
        f.write(b"not ours\n")
    os.symlink(folder + ".elsewhere", os.path.join(folder, "ab-app.nfo"))


def elsewhere_untouched(side, folder, seen):
    check("a link at the name on " + side, open(folder + ".elsewhere", "rb").read() == b"not ours\n",
          "the file behind the link was written")


compare("a link at the name", EXAMPLE_KEYS, link_elsewhere, expect=elsewhere_untouched)


def temporaries(folder):
    # A killed run's file, untouched for longer than a write takes, of a process
    # that is gone on both systems; and one that may still be being written.
    for name, age in ((".morvisk-999999999-0.tmp", 3600), (".morvisk-999999998-0.tmp", 0)):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(b"half an application")
        os.utime(path, (time.time() - age, time.time() - age))


compare("a killed run's temporary files", EXAMPLE_KEYS, temporaries)

# Two characters, as the field takes; as the script types them (<#60> is '<').
for abbreviation in (":*", '?"', "<#60>>", "|\\", "a/", "a ", "\u00e9\u263a", "<#1><#127>"):
    compare("the abbreviation %r" % abbreviation, with_abbreviation(abbreviation),
            windows_name=lambda n: "".join("_" if c in WINDOWS_REFUSES else c for c in n))


# A full disk: a small tmpfs, filled to its last page, where root may mount one.
def full_disk(folder):
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=755", "tmpfs", folder], check=True)
    filler = os.open(os.path.join(folder, "filler"), os.O_WRONLY | os.O_CREAT)
    try:
        while os.write(filler, b"\0" * 4096) > 0:
            pass
    except OSError:
        pass
    os.close(filler)


def run_time_error_101(side, folder, seen):
    check("a full disk on " + side, seen["status"] == 101, "status %d, not 101" % seen["status"])


if os.geteuid() == 0:
    compare("a full disk", EXAMPLE_KEYS, full_disk, expect=run_time_error_101,
            cleanup=lambda folder: subprocess.run(["umount", folder], check=True))
else:
    print("a full disk: left out, it mounts a tmpfs as root")

for failure in failures:
    print("FAILED", failure)
sys.exit(1 if failures else 0)
