#!/usr/bin/env python3
"""Small deliberate faults, each of which some test must catch.

Reads the table bench/mutations.txt; for each row it replaces one exact text in
one file, builds, runs the row's tests and puts the file back, then prints
whether a test failed (caught) or none did (survived). The tree is restored
even when the run is interrupted, and a run that was killed outright is undone
by the next one before it starts.

  bench/mutations.py [NAME-PART...]      only the rows whose name contains one
  BUILD=folder   the build folder (default: build-mutations)
  JOBS=N         build and test jobs (default: 4)

Exit status: 0 when every row was caught, 1 when any survived, 2 when a row no
longer applies (its text is not found exactly once, or the change does not
build) or the unchanged tree fails a row's tests.
"""

import contextlib
import os
import re
import signal
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "bench", "mutations.txt")
BUILD = os.path.abspath(os.environ.get("BUILD", os.path.join(ROOT, "build-mutations")))
JOBS = os.environ.get("JOBS", "4")
# The file and its text as they were, while a mutation is applied.
JOURNAL = os.path.join(BUILD, "mutation-in-progress")
TEST_TIMEOUT = "300"


ESCAPES = {"n": "\n", "t": "\t", "\\": "\\"}


def unescape(text):
    # One pass, so that \\n is a backslash and an n, not a backslash and a line break.
    return re.sub(r"\\(.)", lambda escape: ESCAPES.get(escape.group(1), escape.group(0)), text)


def read_table():
    """Rows are paragraphs of 'key: value' lines; '#' starts a comment line."""
    rows, row = [], {}
    with open(TABLE, encoding="utf-8") as table:
        lines = table.read().split("\n")
    for number, line in enumerate(lines + [""], 1):
        if line.startswith("#"):
            continue
        if not line.strip():
            if row:
                rows.append(row)
            row = {}
            continue
        key, sep, value = line.partition(":")
        if not sep or key not in ("name", "file", "from", "to", "tests"):
            sys.exit(f"{TABLE}:{number}: expected name, file, from, to or tests")
        row[key] = unescape(value[1:] if value.startswith(" ") else value)
        row.setdefault("line", number)
    for row in rows:
        missing = [key for key in ("name", "file", "from", "to", "tests") if key not in row]
        if missing:
            sys.exit(f"{TABLE}:{row['line']}: row without {', '.join(missing)}")
    return rows


def restore_from_journal():
    if not os.path.exists(JOURNAL):
        return
    with open(JOURNAL, encoding="utf-8") as journal:
        path = journal.readline().rstrip("\n")
        text = journal.read()
    write(path, text)
    os.remove(JOURNAL)
    print(f"restored {os.path.relpath(path, ROOT)} from an interrupted run")


class Interrupted(Exception):
    pass


SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


@contextlib.contextmanager
def signals_held():
    """A signal waits until the file and its journal agree again."""
    signal.pthread_sigmask(signal.SIG_BLOCK, SIGNALS)
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_UNBLOCK, SIGNALS)


def write(path, text):
    """By temporary name and rename, so that no file is ever left half written."""
    with open(path + ".mutation-tmp", "w", encoding="utf-8") as temporary:
        temporary.write(text)
    if os.path.exists(path):
        os.chmod(path + ".mutation-tmp", os.stat(path).st_mode)
    os.replace(path + ".mutation-tmp", path)


def on_signal(number, frame):
    raise Interrupted(signal.Signals(number).name)


def build():
    if not os.path.exists(os.path.join(BUILD, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"],
                       check=True, stdout=subprocess.DEVNULL)
    result = subprocess.run(["cmake", "--build", BUILD, "-j", JOBS],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return result.returncode == 0, result.stdout


def listed(output, heading):
    """The tests ctest lists under heading ("FAILED", "did not run")."""
    names = []
    for section in re.split(r"^The following tests ", output, flags=re.MULTILINE)[1:]:
        if section.startswith(heading):
            # A parametrised test's line goes on with "# GetParam() = ...", not its status.
            names += re.findall(r"^\s*\d+ - (\S+) ", section, re.MULTILINE)
    return names


def run_tests(regex):
    """The names of the failed tests and of the skipped ones, or None when the regex names none."""
    result = subprocess.run(["ctest", "--test-dir", BUILD, "-R", regex, "-j", JOBS, "--timeout", TEST_TIMEOUT],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if "No tests were found" in result.stdout:
        return None
    failed = listed(result.stdout, "FAILED")
    if result.returncode != 0 and not failed:
        failed = ["(ctest failed: see its output)"]
    ran = re.findall(r"Test +#\d+: (\S+) ", result.stdout)
    return failed, listed(result.stdout, "did not run"), ran


def mutate(row):
    path = os.path.join(ROOT, row["file"])
    with open(path, encoding="utf-8") as source:
        original = source.read()
    if original.count(row["from"]) != 1:
        return "stale", f"its text is found {original.count(row['from'])} times in {row['file']}"
    with signals_held():
        write(JOURNAL, path + "\n" + original)
        write(path, original.replace(row["from"], row["to"]))
    try:
        built, log = build()
        if not built:
            return "stale", "the change does not build:\n" + log[-2000:]
        failed = run_tests(row["tests"])
    finally:
        with signals_held():
            write(path, original)
            os.remove(JOURNAL)
    if failed is None:
        return "stale", f"no test matches {row['tests']}"
    failed, skipped, ran = failed
    if failed:
        return "caught", ", ".join(failed)
    if skipped and len(skipped) == len(ran):
        # A test skipped for want of a tool catches nothing: the row was not tried.
        return "stale", f"its tests were skipped on this machine: {', '.join(skipped)}"
    return "survived", f"{row['tests']} all passed" + (f" (skipped: {', '.join(skipped)})" if skipped else "")


def main():
    for number in SIGNALS:
        signal.signal(number, on_signal)
    os.makedirs(BUILD, exist_ok=True)
    restore_from_journal()
    wanted = sys.argv[1:]
    rows = [row for row in read_table() if not wanted or any(part in row["name"] for part in wanted)]
    if not rows:
        sys.exit("no rows to run")
    try:
        return run(rows)
    except Interrupted as signal_name:
        print(f"interrupted by {signal_name}; the tree is as it was")
        return 130


def run(rows):
    built, log = build()
    if not built:
        print(log[-4000:])
        print("the unchanged tree does not build")
        return 2
    for regex in sorted({row["tests"] for row in rows}):
        failed = (run_tests(regex) or ([], [], []))[0]
        if failed and "(" not in failed[0]:
            # Once more, alone: on a loaded machine a test may fail by its own timing.
            again = (run_tests("|".join(f"^{re.escape(name)}$" for name in failed)) or ([], [], []))[0]
            if not again:
                print(f"the unchanged tree failed {', '.join(failed)} once and passed it alone", flush=True)
            failed = again
        if failed:
            print(f"the unchanged tree fails {regex}: {', '.join(failed)}")
            return 2
    results = []
    for row in rows:
        verdict, detail = mutate(row)
        results.append(verdict)
        print(f"{verdict:9} {row['name']}: {detail}", flush=True)
    # The build folder holds the last mutant's objects: bring it back to the tree.
    build()
    print(f"{results.count('caught')} caught, {results.count('survived')} survived, "
          f"{results.count('stale')} no longer apply")
    if "stale" in results:
        return 2
    return 1 if "survived" in results else 0


if __name__ == "__main__":
    sys.exit(main())
