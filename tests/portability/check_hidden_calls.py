#!/usr/bin/env python3
"""Compiles every native source of the programs once more, exactly as the build
does, with linux_calls_hidden.h forced in front: a call that only Linux has fails
here, on Linux, before it fails on another POSIX system.

usage: check_hidden_calls.py BUILD_DIR SOURCE_DIR
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "linux_calls_hidden.h")
# The web page is built by emscripten and MORVISK.COM by its own rules; neither is
# in this build's compile commands, and neither runs on a POSIX system.
LEFT_OUT = ("src/platform/dos/", "src/platform/web/")


def checked_command(entry):
    words = shlex.split(entry["command"])
    if "-o" in words:
        at = words.index("-o")
        del words[at:at + 2]
    return words + ["-include", HEADER, "-fsyntax-only"]


def main():
    build, source = sys.argv[1:3]
    src = os.path.join(os.path.realpath(source), "src") + os.sep
    entries = [e for e in json.load(open(os.path.join(build, "compile_commands.json")))
               if os.path.realpath(e["file"]).startswith(src)
               and not any(part in e["file"] for part in LEFT_OUT)]
    if not entries:
        sys.exit("no sources of src/ in %s/compile_commands.json" % build)

    def check(entry):
        run = subprocess.run(checked_command(entry), cwd=entry["directory"], capture_output=True, text=True)
        return entry["file"], run.returncode, run.stderr

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for path, status, errors in pool.map(check, entries):
            if status != 0:
                failed += 1
                print("uses a call that is not on every POSIX system: %s\n%s" % (os.path.relpath(path, source), errors))
    print("%d sources compiled with Linux's own calls hidden, %d failed" % (len(entries), failed))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
