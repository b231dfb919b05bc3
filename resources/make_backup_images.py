#!/usr/bin/env python3
"""Draws the backup screens' own images into resources/images/: the paging
buttons of the backup run window, and the buttons and yes/no switches of the
backup settings window and the setup steps (their titles are drawn over
them). Uses the drawing helpers of make_images.py;
run it again after changing a shape and commit the PNGs. With --qrc it prints
the names for resources/backup.qrc."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_images as mi  # noqa: E402
import make_notice_images as mn  # noqa: E402


def g_chevrons(direction, width, height):
    """Two chevrons pointing left (-1) or right (1), centred."""
    cx, cy = width / 2.0, height / 2.0

    def one(x, y, off):
        x = -(x - cx) * direction - off
        return abs(abs(y - cy) * 0.9 - (x + 2.5)) <= 1.5 and abs(y - cy) <= 5.5

    return lambda x, y: one(x, y, -3.5) or one(x, y, 3.5)


PAGING = {"imgButtonListPrev": -1, "imgButtonListNext": 1}
# Buttons with a title drawn over them: name, size, normal and hover colours,
# and whether a disabled look ("2") is drawn too.
TITLED = [
    ("imgButtonChange", 72, 28, "blue", False),
    # The row buttons of the two run histories: a run's detail, a rerun.
    ("imgButtonDetail", 52, 28, "blue", False),
    ("btnRerun", 52, 28, "green", False),
    ("imgButtonSettingsComplete", 110, 30, "blue", True),
    ("imgButtonSkip", 110, 30, "grey", False),
]
SWITCHES = {"imgSwitchYesNoYes": True, "imgSwitchYesNoNo": False}


def main():
    os.makedirs(mi.OUT, exist_ok=True)
    blue = ("5b9be6", "2e6fc0", "245a9e")
    blue_over = ("7db2ee", "3f82d4", "2a66b0")
    grey = ("e4e4e4", "cfcfcf", "b5b5b5")
    w, h = 80, 26
    for name, direction in PAGING.items():
        g = g_chevrons(direction, w, h)
        mi.save(name, w, h, mi.button(w, h, *blue, glyph=g))
        mi.save(name + "Over", w, h, mi.button(w, h, *blue_over, glyph=g))
        mi.save(name + "2", w, h, mi.button(w, h, *grey, glyph=g, glyph_colour="9a9a9a"))
    colours = {
        "blue": (blue, blue_over),
        "grey": (grey, ("ececec", "d9d9d9", "b5b5b5")),
        "green": (("5cbf6a", "36994a", "2b7a3b"), ("7dd08a", "45ad59", "338a45")),
    }
    for name, w, h, colour, disabled in TITLED:
        normal, over = colours[colour]
        mi.save(name, w, h, mi.button(w, h, *normal))
        mi.save(name + "Over", w, h, mi.button(w, h, *over))
        if disabled:
            mi.save(name + "2", w, h, mi.button(w, h, "f0f0f0", "e2e2e2", "cccccc"))
    for name, on in SWITCHES.items():
        mi.save(name, 80, 30, mn.switch(80, 30, on))


def names():
    """Every image this script writes, for the resource file."""
    out = []
    for name in PAGING:
        out += [name, name + "Over", name + "2"]
    for name, _, _, _, disabled in TITLED:
        out += [name, name + "Over"] + ([name + "2"] if disabled else [])
    out += list(SWITCHES)
    return out


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--qrc":
        for n in names():
            print("    <file>images/%s.png</file>" % n)
    else:
        main()
