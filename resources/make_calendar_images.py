#!/usr/bin/env python3
"""Draws the calendar pop-up's month buttons into resources/images/.

Uses the drawing helpers of make_images.py; run it again after changing a
shape. The PNG files are committed."""

import os
import sys

sys.dont_write_bytecode = True
from make_images import OUT, button, save  # noqa: E402

BLUE = ("5b9be6", "2e6fc0", "245a9e")
BLUE_OVER = ("7db2ee", "3f82d4", "2a66b0")
GREY = ("e4e4e4", "cfcfcf", "b5b5b5")


def arrow_glyph(width, height, pointing_left):
    cx, cy = width / 2.0, height / 2.0

    def inside(x, y):
        dx, dy = x - cx, y - cy
        if pointing_left:
            dx = -dx
        # a triangle pointing right, its tip 4 points right of the centre
        return -3.5 <= dx <= 4.0 and abs(dy) <= (4.0 - dx) * 0.75

    return inside


def main():
    os.makedirs(OUT, exist_ok=True)
    w, h = 22, 22
    for name, left in (("imgBtnCalPre", True), ("imgBtnCalNext", False)):
        glyph = arrow_glyph(w, h, left)
        save(name, w, h, button(w, h, *BLUE, glyph=glyph))
        save(name + "Ov", w, h, button(w, h, *BLUE_OVER, glyph=glyph))
        save(name + "Ivd", w, h, button(w, h, *GREY, glyph=glyph, glyph_colour="9a9a9a"))


if __name__ == "__main__":
    main()
