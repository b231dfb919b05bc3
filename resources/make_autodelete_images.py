#!/usr/bin/env python3
"""Draws the images of the auto-delete screens into resources/images/.

The small change button of the mail-notice line, the calendar button of the
count-start date, the Set button of the confirmation, the white columns the
setting forms stand on, the status list's tabs and output buttons, and the buttons
and kana tabs of the recipient screens. Uses the drawing helpers of make_images.py; run
it again after changing a shape. The PNG files are committed."""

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


def white_column(width, height):
    """A white sheet with a light grey edge."""
    edge = hex_rgb("c8d0d8") + (1.0,)
    white = (1.0, 1.0, 1.0, 1.0)

    def shade(x, y):
        if x < 1 or y < 1 or x > width - 1 or y > height - 1:
            return edge
        return white

    return render(width, height, shade)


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
    # (The delete button's picture is drawn with the sync-folder screens'.)
    for name, w in (("imgBtnAddFrmAb", 150), ("imgBtnDirInp", 110)):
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
    # (The paging buttons are drawn with the backup screens'.)

    # The recipient screens: the typed entry, the address-book picker and
    # the registration of an address.
    light = ("f4f6f8", "dde3e9", "aab6c2")
    light_over = ("ffffff", "e8edf2", "9aa8b6")
    save("btnBtnClSm", 120, 32, button(120, 32, *light))
    save("btnBtnClSmOv", 120, 32, button(120, 32, *light_over))
    for name, w, h, colours in (
        ("imgBtnAdd", 120, 32, (GREEN, GREEN_OVER)),
        ("imgBtnChkEmpAddToNtfyLst", 180, 32, (GREEN, GREEN_OVER)),
        ("imgBtnAddToAb", 160, 32, (GREEN, GREEN_OVER)),
        ("imgBtnCrtGr", 130, 30, (BLUE, BLUE_OVER)),
    ):
        save(name, w, h, button(w, h, *colours[0]))
        save(name + "Ov", w, h, button(w, h, *colours[1]))
        save(name + "Ivd", w, h, button(w, h, *GREY))
    save("imgBtnCrtNtfy", 180, 32, button(180, 32, *BLUE))
    save("imgBtnCrtNtfyOv", 180, 32, button(180, 32, *BLUE_OVER))
    for tab in ("All", "A", "Ka", "Sa", "Ta", "Na", "Ha", "Ma", "Ya", "Ra", "Wa", "Otr"):
        save("tab" + tab, 54, 28, button(54, 28, *BLUE))
        save("tab" + tab + "2", 54, 28, button(54, 28, "e6edf4", "cfdbe7", "9fb4c8"))


if __name__ == "__main__":
    main()
