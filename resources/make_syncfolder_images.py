#!/usr/bin/env python3
"""Draws the images of the sync-folder screens' buttons into resources/images/.

Shapes in the size of the buttons that use them (the screens draw their
titles over them in white): blue for the steps forward, red for deleting
and leaving, grey when disabled. Uses the drawing helpers of
make_images.py; run it again after changing a shape. The PNG files are
committed."""

import os
import sys

sys.dont_write_bytecode = True
from make_images import OUT, button, cross_glyph, save  # noqa: E402

ACTION = ("5b9be6", "2e6fc0", "245a9e")
ACTION_OVER = ("7db2ee", "3f82d4", "2a66b0")
DANGER = ("e8777a", "c9474b", "a83a3e")
DANGER_OVER = ("ef9497", "d65b5f", "b4474b")
DISABLED = ("c4c4c4", "acacac", "989898")

# name, width, height, kind, suffixes of hover and disabled (None: no image)
BUTTONS = [
    ("imgBtnRgtNew", 130, 30, ACTION, "Ov", "Ivd"),
    ("imgBtnAddRgt", 130, 30, ACTION, "Ov", "Ivd"),
    ("imgBtnSelFmHis", 150, 30, ACTION, "Ov", "Ivd"),
    ("imgBtnDelSm2", 90, 30, DANGER, "Ov", "Ivd"),
    ("imgBtnCrtSyncFd", 150, 32, ACTION, "Over", None),
    ("imgBtnSetChng", 150, 32, ACTION, "Ov", None),
    ("imgBtnSetChngSyncFd", 130, 32, ACTION, "Ov", None),
    ("imgBtnDelSyncFdSm", 130, 32, DANGER, "Ov", None),
    ("imgBtnDelSyncFd", 160, 32, DANGER, "Ov", None),
    ("imgBtnScdFrMbr", 170, 32, DANGER, "Ov", None),
    ("imgBtnAddRgtToMbr", 200, 32, ACTION, "Ov", "Ivd"),
    ("imgBtnChkdIdAddToMbr", 200, 32, ACTION, "Ov", "Ivd"),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, w, h, colours, hover, disabled in BUTTONS:
        over = DANGER_OVER if colours is DANGER else ACTION_OVER
        save(name, w, h, button(w, h, *colours))
        save(name + hover, w, h, button(w, h, *over))
        if disabled is not None:
            save(name + disabled, w, h, button(w, h, *DISABLED))

    # The member-entry screens name the hover image of the small close
    # button "Over"; it is the "Ov" picture of make_images.py.
    w, h = 24, 24
    cross = cross_glyph(w, h, 5.5, 1.3)
    save("imgBtnClSmOver", w, h, button(w, h, "7db2ee", "3f82d4", "2a66b0", glyph=cross))


if __name__ == "__main__":
    main()
