#!/usr/bin/env python3
"""Draws the images of the collection-request screens into resources/images/.

Plain coloured buttons (the screens draw their captions over them) in the
colours of the other MyNumber screens. Uses the drawing helpers of
make_images.py and make_mynumber_images.py; run it again after changing a
shape. The PNG files are committed."""

import sys

sys.dont_write_bytecode = True
from make_images import button, save  # noqa: E402
from make_mynumber_images import BLUE, BLUE_OVER, GREEN, GREEN_OVER, GREY, ORANGE, ORANGE_OVER  # noqa: E402

RED = ("e07a7a", "c24545", "a83a3a")
RED_OVER = ("ea9a9a", "d05a5a", "b54444")

# name, width, height, colours, hover colours, with a disabled picture
BUTTONS = (
    ("imgBtnMyNoClcReqCrtNw", 180, 28, GREEN, GREEN_OVER, False),
    ("imgBtnSrchSm", 90, 26, GREEN, GREEN_OVER, True),
    ("imgBtnCancSm", 41, 20, RED, RED_OVER, True),
    ("imgBtnOpSm", 40, 20, BLUE, BLUE_OVER, True),
    ("imgBtnRstSm", 55, 20, ORANGE, ORANGE_OVER, True),
    ("imgBtnMyNoClcReqEdt", 160, 28, GREEN, GREEN_OVER, False),
    ("imgBtnMyNoClcReqCanc", 160, 28, RED, RED_OVER, False),
    ("imgBtnClcTgtUsrAddRgt", 220, 32, GREEN, GREEN_OVER, True),
    ("imgBtnClcPwdRst", 200, 30, ORANGE, ORANGE_OVER, False),
    ("imgBtnSelTgtUsr", 160, 26, BLUE, BLUE_OVER, True),
    ("imgBtnClcReqMyNoXmsn", 200, 32, GREEN, GREEN_OVER, False),
    ("imgBtnMyNoClcReqMgt", 220, 32, BLUE, BLUE_OVER, False),
    ("imgBtnClcSitMgtByTtl", 220, 32, BLUE, BLUE_OVER, False),
)


def main():
    for name, w, h, colours, over, invalid in BUTTONS:
        save(name, w, h, button(w, h, *colours))
        save(name + "Ov", w, h, button(w, h, *over))
        if invalid:
            save(name + "Ivd", w, h, button(w, h, *GREY))


if __name__ == "__main__":
    main()
