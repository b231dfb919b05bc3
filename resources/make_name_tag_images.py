#!/usr/bin/env python3
"""Draws the images of the name, tag and downloading dialogs into
resources/images/: their buttons (the dialogs draw the titles over them),
the tag dialog's backing card and the tag list's header. The form pattern
"bgForm" is make_login_images.py's.

Uses the drawing helpers of make_images.py; run it again after changing a
shape. The PNG files are committed."""

import os
import sys

sys.dont_write_bytecode = True
from make_images import OUT, button, hex_rgb, render, rounded_box, save  # noqa: E402

BLUE = ("5b9be6", "2e6fc0", "245a9e")
BLUE_OVER = ("7db2ee", "3f82d4", "2a66b0")
TEAL = ("4fb5b0", "2b8c87", "22706c")
TEAL_OVER = ("6cc7c2", "379e99", "2a7f7b")
SLATE = ("7d8a99", "56626f", "47515c")
SLATE_OVER = ("93a0ae", "66737f", "535e69")
GREY = ("e4e4e4", "cfcfcf", "b5b5b5")
GREY_OVER = ("ececec", "d9d9d9", "b5b5b5")
INVALID = ("c4c4c4", "acacac", "9a9a9a")


def pair(name, width, height, normal, over):
    save(name, width, height, button(width, height, *normal))
    save(name + "Over", width, height, button(width, height, *over))


def tag_card():
    """The tag settings' backing: a white card with a thin border in the
    middle of the window, transparent elsewhere (the form pattern shows)."""
    width, height = 480, 320
    left, top, right, bottom = 16.0, 62.0, 464.0, 258.0
    white = (1.0, 1.0, 1.0)
    edge = hex_rgb("c9d6e2")
    w, h = right - left, bottom - top

    def shade(x, y):
        cx, cy = x - left, y - top
        if not rounded_box(cx, cy, w, h, 8.0):
            return None
        if not rounded_box(cx - 1, cy - 1, w - 2, h - 2, 7.0):
            return edge + (1.0,)
        return white + (1.0,)

    return width, height, render(width, height, shade)


def list_header():
    width, height = 320, 40
    top, bottom = hex_rgb("3f82d4"), hex_rgb("245a9e")

    def shade(x, y):
        t = y / height
        return tuple(top[i] * (1 - t) + bottom[i] * t for i in range(3)) + (1.0,)

    return width, height, render(width, height, shade)


def main():
    os.makedirs(OUT, exist_ok=True)

    # Tag input and selection.
    pair("imgButtonCancel", 124, 36, GREY, GREY_OVER)
    pair("imgButtonUpload", 124, 36, BLUE, BLUE_OVER)
    pair("btnSettingTag", 124, 36, TEAL, TEAL_OVER)
    pair("imgButtonSelectTag", 106, 32, TEAL, TEAL_OVER)
    pair("imgButtonAddTag", 124, 36, BLUE, BLUE_OVER)
    save("bgTagInput", *tag_card())
    save("bgTagSelectHeader", *list_header())

    # Downloading window.
    pair("btnBackgroundContinuation", 180, 34, BLUE, BLUE_OVER)
    pair("btnCloseWide", 180, 34, SLATE, SLATE_OVER)

    # Create-folder and rename dialogs (their cancel button is btnCancel2).
    for name in ("btnCreate", "btnChange2"):
        pair(name, 120, 34, BLUE, BLUE_OVER)
        save(name + "Invalid", 120, 34, button(120, 34, *INVALID))


if __name__ == "__main__":
    main()
