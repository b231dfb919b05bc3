#!/usr/bin/env python3
"""Draws the images of the storage browser's file windows into resources/images/.

The preview window's page and thumbnail-strip buttons (light arrows on dark
shapes, for its black background) and the office document screens' buttons
(the screens draw their titles over them). Uses the drawing helpers of
make_images.py; run it again after changing a shape. The PNG files are
committed."""

import os
import sys

sys.dont_write_bytecode = True
from make_images import OUT, button, hex_rgb, render, rounded_box, save  # noqa: E402

BLUE = ("5b9be6", "2e6fc0", "245a9e")
BLUE_OVER = ("7db2ee", "3f82d4", "2a66b0")
GREY = ("e4e4e4", "cfcfcf", "b5b5b5")

# Dark shapes of the preview window: normal, under the pointer, disabled.
DARK = {"": ("4a4a4a", "ffffff"), "Over": ("6e6e6e", "ffffff"), "Invalid": ("262626", "5c5c5c")}


def arrow(cx, cy, size, pointing_left):
    """A triangle pointing left or right, `size` from its base to its tip."""

    def inside(x, y):
        dx, dy = x - cx, y - cy
        if pointing_left:
            dx = -dx
        return -size / 2 <= dx <= size / 2 and abs(dy) <= (size / 2 - dx) * 0.8

    return inside


def round_arrow_button(size, fill, glyph_colour, pointing_left):
    c = size / 2.0
    fill_c = hex_rgb(fill) + (1.0,)
    glyph_c = hex_rgb(glyph_colour) + (1.0,)
    glyph = arrow(c + (-1 if not pointing_left else 1), c, size * 0.36, pointing_left)

    def shade(x, y):
        if (x - c) ** 2 + (y - c) ** 2 > (c - 0.5) ** 2:
            return None
        return glyph_c if glyph(x, y) else fill_c

    return render(size, size, shade)


def tall_arrow_button(width, height, fill, glyph_colour, pointing_left):
    fill_c = hex_rgb(fill) + (1.0,)
    glyph_c = hex_rgb(glyph_colour) + (1.0,)
    glyph = arrow(width / 2.0, height / 2.0, width * 0.42, pointing_left)

    def shade(x, y):
        if not rounded_box(x, y, width, height, 5.0):
            return None
        return glyph_c if glyph(x, y) else fill_c

    return render(width, height, shade)


def main():
    os.makedirs(OUT, exist_ok=True)
    for suffix, (fill, glyph) in DARK.items():
        save("btnPreviewBack" + suffix, 30, 30, round_arrow_button(30, fill, glyph, True))
        save("btnPreviewForward" + suffix, 30, 30, round_arrow_button(30, fill, glyph, False))
        save("btnPreviewThumbBack" + suffix, 24, 70, tall_arrow_button(24, 70, fill, glyph, True))
        save("btnPreviewThumbNext" + suffix, 24, 70, tall_arrow_button(24, 70, fill, glyph, False))

    w, h = 120, 30
    save("btnOpenToOffice", w, h, button(w, h, *BLUE))
    save("btnOpenToOfficeOver", w, h, button(w, h, *BLUE_OVER))
    save("btnOpenToOfficeInvalid", w, h, button(w, h, *GREY))
    save("btnOpenCopy", w, h, button(w, h, *BLUE))
    save("btnOpenCopyOver", w, h, button(w, h, *BLUE_OVER))


if __name__ == "__main__":
    main()
