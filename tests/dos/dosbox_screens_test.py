#!/usr/bin/env python3
"""The stored screens as DOSBox's own ANSI driver draws them, cell for cell
against the emulated PC's; and, not a test, a picture of the form in DOSBox.

usage: dosbox_screens_test.py --com MORVISK.COM --programs DIR --export-screen TOOL
                              [--screenshot PNG] show_screens|screenshot
"""
import shutil
import time
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from dos_dumps import SCREEN_BYTES, cell_text  # noqa: E402
from dos_screens import emulated_screen, form_is_up, full_colours  # noqa: E402
from dosbox import DosBox, check, copy_programs, read_file, run_tests  # noqa: E402
from example_run import EXAMPLE_KEYS  # noqa: E402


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


if __name__ == "__main__":
    sys.exit(run_tests({"show_screens": test_show_screens, "screenshot": take_screenshot}))
