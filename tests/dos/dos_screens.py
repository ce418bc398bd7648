"""The form as DOSBox must show it: the emulated PC's ANSI driver's screen as the
reference, the colours a run shows, a screenshot's check against both, and runs
typed once the form is up in full colour."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from dos_dumps import DAC_BYTES, SCREEN_BYTES, TEXT_PALETTE, video_mode  # noqa: E402
from dosbox import DosBox, read_file  # noqa: E402


ATTRIBUTE_MAP = [0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63]


def full_colours(before_dump):
    """The 16 attribute colours as a run shows them once its fade-in is done: the
    palette it found, or in a graphics mode, which it leaves for colour text, the
    text mode's own."""
    if video_mode(before_dump) == 3:
        dac = before_dump[SCREEN_BYTES:SCREEN_BYTES + DAC_BYTES]
        entries = [tuple(dac[i * 3:i * 3 + 3]) for i in ATTRIBUTE_MAP]
    else:
        entries = [TEXT_PALETTE[i] for i in ATTRIBUTE_MAP]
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


def emulated_screen(args, folder, kind):
    """The screen that the emulated PC's ANSI driver draws, as (glyphs, attributes) rows."""
    dump = os.path.join(folder, kind + ".txt")
    subprocess.run([args.export_screen, kind, os.path.join(folder, kind + ".ans"), "--dump", dump], check=True)
    with open(dump, encoding="utf-8") as f:
        lines = f.read().split("\n")
    screen = lines[lines.index("screen") + 1:][:25]
    attributes = lines[lines.index("attributes") + 1:][:25]
    return screen, attributes


def type_runs(args, folder, batch, key_scripts, floppy=None):
    """Runs the batch in DOSBox and types each run's keys once its before-dump
    Bn.DMP is there, then waits for its after-dump An.DMP."""
    form = emulated_screen(args, folder, "form")
    box = DosBox(folder, batch, keys=True, floppy=floppy)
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
