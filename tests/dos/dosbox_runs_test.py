#!/usr/bin/env python3
"""Complete runs of MORVISK.COM in DOSBox, typed by xdotool under a private Xvfb:
each application file byte for byte, and everything else as the run found it.

usage: dosbox_runs_test.py --com MORVISK.COM --programs DIR --export-screen TOOL complete_runs
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from all_yes import ALL_YES_FILE, ALL_YES_KEYS  # noqa: E402
from dos_dumps import compare_state, vectors  # noqa: E402
from dos_screens import type_runs  # noqa: E402
from dosbox import check, copy_programs, read_file, run_program, run_tests, status  # noqa: E402
from example_run import EXAMPLE_FILE, EXAMPLE_KEYS  # noqa: E402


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


if __name__ == "__main__":
    sys.exit(run_tests({"complete_runs": test_complete_runs}))
