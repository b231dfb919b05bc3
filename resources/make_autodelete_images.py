#!/usr/bin/env python3
"""Draws the images of the auto-delete screens into resources/images/.

The small change button of the mail-notice line, the calendar button of the
count-start date, the Set button of the confirmation, the white columns the
setting forms stand on, and the six frames of the running mark of the
status list's folder tree. Uses the drawing helpers of make_images.py; run
it again after changing a shape. The PNG files are committed."""

import math
import os
import sys

sys.dont_write_bytecode = True
from make_images import OUT, button, hex_rgb, render, save  # noqa: E402

BLUE = ("5b9be6", "2e6fc0", "245a9e")
BLUE_OVER = ("7db2ee", "3f82d4", "2a66b0")
GREY = ("e4e4e4", "cfcfcf", "b5b5b5")
GREEN = ("4fbf7a", "2f9a58", "25804a")
GREEN_OVER = ("6fd394", "3aae68", "2b8f52")


def calendar_glyph(width, height):
    """A small sheet with two rings on top and a grid of days."""
    left, right = width * 0.25, width * 0.75
    top, bottom = height * 0.25, height * 0.78

    def inside(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        if y <= top + 2.2:
            return True
        edge = x <= left + 1 or x >= right - 1 or y >= bottom - 1
        column = (x - left) % ((right - left) / 3.0) < 1.0
        row = (y - top - 2.2) % ((bottom - top - 2.2) / 3.0) < 1.0
        return edge or column or row

    return inside


def arrow_glyph(width, height, direction):
    """A small triangle pointing left (-1) or right (1)."""
    cx, cy = width / 2.0, height / 2.0
    size = height * 0.25

    def inside(x, y):
        dx = (x - cx) * direction
        return -size <= dx <= size and abs(y - cy) <= (size - dx) / 2.0 + 0.5

    return inside


def white_column(width, height):
    """A white sheet with a light grey edge."""
    edge = hex_rgb("c8d0d8") + (1.0,)
    white = (1.0, 1.0, 1.0, 1.0)

    def shade(x, y):
        if x < 1 or y < 1 or x > width - 1 or y > height - 1:
            return edge
        return white

    return render(width, height, shade)


def running_frame(size, step):
    """Eight dots on a ring, the one at `step` darkest, fading behind it."""
    c = size / 2.0
    ring = size * 0.34
    dot = size * 0.1

    def shade(x, y):
        for k in range(8):
            angle = 2 * math.pi * k / 8
            dx, dy = x - (c + ring * math.sin(angle)), y - (c - ring * math.cos(angle))
            if dx * dx + dy * dy <= dot * dot:
                age = (step - k) % 8
                level = 0.25 + 0.6 * (1 - age / 8.0)
                return (0.18, 0.43, 0.75, level)
        return None

    return render(size, size, shade)


def main():
    os.makedirs(OUT, exist_ok=True)
    w, h = 60, 22
    save("imgBtnChngSm", w, h, button(w, h, *BLUE))
    save("imgBtnChngSmOv", w, h, button(w, h, *BLUE_OVER))
    save("imgBtnChngSmIvd", w, h, button(w, h, *GREY))

    w, h = 26, 24
    glyph = calendar_glyph(w, h)
    save("imgBtnCal", w, h, button(w, h, *BLUE, glyph=glyph))
    save("imgBtnCalOv", w, h, button(w, h, *BLUE_OVER, glyph=glyph))

    w, h = 120, 30
    save("imgBtnSet", w, h, button(w, h, *GREEN))
    save("imgBtnSetOv", w, h, button(w, h, *GREEN_OVER))
    save("imgBtnSetIvd", w, h, button(w, h, *GREY))

    save("bg706x420", 706, 420, white_column(706, 420))
    save("bg706x210", 706, 210, white_column(706, 210))

    # The mail-notice settings' add and delete buttons.
    for name, w in (("imgBtnAddFrmAb", 150), ("imgBtnDirInp", 110), ("imgBtnDelSm2", 70)):
        save(name, w, 28, button(w, 28, *BLUE))
        save(name + "Ov", w, 28, button(w, 28, *BLUE_OVER))
        save(name + "Ivd", w, 28, button(w, 28, *GREY))

    # The status list: its two outputs, its tabs and its paging buttons.
    for name in ("imgBtnCsvOutToVrx", "imgBtnCsvOutToPc"):
        save(name, 165, 28, button(165, 28, *GREEN))
        save(name + "Ov", 165, 28, button(165, 28, *GREEN_OVER))
    save("imgBtnSelOutFd", 120, 32, button(120, 32, *GREEN))
    save("imgBtnSelOutFdOv", 120, 32, button(120, 32, *GREEN_OVER))
    save("imgBtnSelOutFdIvd", 120, 32, button(120, 32, *GREY))
    save("imgTab5", 160, 30, button(160, 30, "9fb4c8", "7f96ad", "6b8299"))
    save("imgTab5A", 160, 30, button(160, 30, *BLUE))
    for name, glyph in (("imgButtonListPrev", arrow_glyph(32, 24, -1)), ("imgButtonListNext", arrow_glyph(32, 24, 1))):
        save(name, 32, 24, button(32, 24, *BLUE, glyph=glyph))
        save(name + "Over", 32, 24, button(32, 24, *BLUE_OVER, glyph=glyph))
        save(name + "2", 32, 24, button(32, 24, *GREY, glyph=glyph))

    for step in range(6):
        save("Running_%d" % (step + 1), 20, 20, running_frame(20, step * 8 // 6))


if __name__ == "__main__":
    main()
