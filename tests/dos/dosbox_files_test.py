#!/usr/bin/env python3
"""MORVISK.COM's files in DOSBox: an earlier file replaced with DOS's calls failing
on cue at each step (DOSFAULT.COM), one whole application left every time and
the failure reported as it happened; and a typed run onto a nearly full FAT
disk, which must end with the disk write error and the earlier file kept.

usage: dosbox_files_test.py --com MORVISK.COM --programs DIR --export-screen TOOL file_placement|full_disk
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from all_yes import ALL_YES_KEYS  # noqa: E402
from dos_dumps import SCREEN_BYTES, cell_text  # noqa: E402
from dos_screens import type_runs  # noqa: E402
from dosbox import DosBox, check, copy_programs, read_file, run_tests, status, status_lines  # noqa: E402

EARLIER = b"an earlier application\r\n" * 3
THEIRS = b"a file of someone else's that happens to have the name we set aside to\r\n"
# Cues as DOSFAULT takes them: int 21h function, the call from which, the error
# (0: the named file deleted just before DOS serves the call), how many calls.
RENAME, DELETE = 0x56, 0x41
ACCESS_DENIED, PATH_NOT_FOUND = 5, 3

# The writer: SCRDUMP D NAME, whose dump goes through the platform's own text
# files. With an earlier file, DOS refuses the first rename (1) onto it; then the
# earlier file is renamed aside (2), the new one in (3) and the earlier one
# deleted (the first delete); a failed (3) renames the earlier one back (4).
PLACEMENTS = [
    # what, cues, exit status, the folder afterwards (new: the new dump)
    ("an earlier file replaced", [], 0, {"APP.NFO": "new"}),
    ("the first rename failing otherwise", [(RENAME, 1, PATH_NOT_FOUND, 1)], PATH_NOT_FOUND, {"APP.NFO": EARLIER}),
    ("the earlier file not moved aside", [(RENAME, 2, ACCESS_DENIED, 1)], ACCESS_DENIED, {"APP.NFO": EARLIER}),
    ("the new file not renamed in", [(RENAME, 3, ACCESS_DENIED, 1)], ACCESS_DENIED, {"APP.NFO": EARLIER}),
    ("nor the earlier one moved back", [(RENAME, 3, ACCESS_DENIED, 2)], ACCESS_DENIED, {"MORVIS00.OLD": EARLIER}),
    ("the earlier file not deleted once aside", [(DELETE, 1, ACCESS_DENIED, 1)], ACCESS_DENIED,
     {"APP.NFO": "new", "MORVIS00.OLD": EARLIER}),
    ("the earlier file deleted by another program just before it is set aside", [(RENAME, 2, 0, 1)], 0,
     {"APP.NFO": "new"}),
    ("the first name to set aside to taken", [], 0, {"APP.NFO": "new", "MORVIS00.OLD": THEIRS}),
]


def folder_files(folder):
    return {name.upper(): read_file(folder, name) for name in os.listdir(folder)}


def test_file_placement(args, folder):
    """Each case in a folder of its own with an earlier APP.NFO (and in the last,
    someone's MORVIS00.OLD), written over by SCRDUMP D APP.NFO."""
    copy_programs(args, folder, ["SCRDUMP.COM", "DOSFAULT.COM"])
    batch = []
    for n, (_, cues, _, expected) in enumerate(PLACEMENTS, 1):
        case = os.path.join(folder, f"R{n}")
        os.mkdir(case)
        with open(os.path.join(case, "APP.NFO"), "wb") as f:
            f.write(EARLIER)
        if THEIRS in expected.values():
            with open(os.path.join(case, "MORVIS00.OLD"), "wb") as f:
                f.write(THEIRS)
        batch += [f"CD R{n}"] + [f"..\\DOSFAULT {f:02X} {at:02X} {error:02X} {count:02X}" for f, at, error, count in cues]
        batch += ["..\\SCRDUMP D APP.NFO"] + status_lines(f"..\\S{n}.TXT") + ["CD .."]
    DosBox(folder, batch, keys=False).finish()
    for n, (what, _, expected_status, expected) in enumerate(PLACEMENTS, 1):
        got = status(folder, f"S{n}.TXT")
        check(got == expected_status, f"{what}: exit status {got}, not {expected_status}")
        files = folder_files(os.path.join(folder, f"R{n}"))
        check(sorted(files) == sorted(expected), f"{what}: the folder holds {sorted(files)}, not {sorted(expected)}")
        for name, content in expected.items():
            if content == "new":
                check(len(files[name]) > SCREEN_BYTES and files[name] != EARLIER, f"{what}: {name} is not the new dump")
            else:
                check(files[name] == content, f"{what}: {name} holds {files[name][:80]!r}")


def data_clusters(image):
    said = subprocess.run(["fsck.fat", "-n", "-v", image], capture_output=True, text=True).stdout
    found = re.search(r"(\d+) data clusters", said)
    check(found, f"fsck.fat does not count the clusters of {image}:\n{said}")
    return int(found.group(1))


def test_full_disk(args, folder):
    """A 160 KB FAT disk of 512-byte clusters with one cluster free and an earlier
    ZQ-APP.NFO: the all-yes run, about 1 KB, gets a short write after its first
    512 bytes. It must end with status 101 and the report, the earlier file whole
    and no file of ours left on the disk."""
    copy_programs(args, folder, ["SCRDUMP.COM"])
    image = os.path.join(folder, "disk.img")
    subprocess.run(["mkfs.fat", "-C", "-s", "1", image, "160"], check=True, capture_output=True)
    clusters = data_clusters(image)
    with open(os.path.join(folder, "EARLIER.NFO"), "wb") as f:
        f.write(EARLIER)  # one cluster
    with open(os.path.join(folder, "FILL.BIN"), "wb") as f:
        f.write(b"\xF6" * (clusters - 2) * 512)  # all the rest but one cluster
    batch = ["COPY EARLIER.NFO D:\\ZQ-APP.NFO > NUL", "COPY FILL.BIN D:\\ > NUL", "SCRDUMP D B1.DMP",
             "D:", "C:\\MORVISK"] + status_lines("C:\\S1.TXT") + ["C:", "SCRDUMP D A1.DMP",
             "MD DISK", "COPY D:\\*.* DISK > NUL"]
    type_runs(args, folder, batch, [ALL_YES_KEYS], floppy=image)
    got = status(folder, "S1.TXT")
    check(got == 101, f"a full disk: exit status {got}, not 101")
    screen = "\n".join(cell_text(read_file(folder, "A1.DMP"), row) for row in range(25))
    check("Runtime error 101 at " in screen, "a full disk: no report of error 101 on the screen:\n" + screen)
    files = folder_files(os.path.join(folder, "DISK"))
    check(sorted(files) == ["FILL.BIN", "ZQ-APP.NFO"], f"a full disk: the disk holds {sorted(files)}")
    check(files["ZQ-APP.NFO"] == EARLIER, f"a full disk: the earlier file holds {files['ZQ-APP.NFO'][:80]!r}")


if __name__ == "__main__":
    sys.exit(run_tests({"file_placement": test_file_placement, "full_disk": test_full_disk}))
