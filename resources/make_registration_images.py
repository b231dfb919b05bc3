#!/usr/bin/env python3
"""Draws the images of the captcha login, the terminal key registration and
the terms and e-mail screens into resources/images/.

The captcha reload button, the next button of the key entry
(the next button also in its disabled look), the close button and the
register button (also disabled). The windows draw their titles over them.
Uses the drawing helpers of make_images.py; run it again after changing a
shape. The PNG files are committed. The cancel button is drawn by
make_name_tag_images.py."""

import os
import sys

sys.dont_write_bytecode = True
from make_images import OUT, button, save  # noqa: E402

BLUE = ("5b9be6", "2e6fc0", "245a9e")
BLUE_OVER = ("7db2ee", "3f82d4", "2a66b0")
GREEN = ("62c07a", "36924f", "2b7a41")
GREEN_OVER = ("82d197", "44a45f", "33874b")
DISABLED = ("d9dce1", "c4c8cf", "b0b5bd")


def main():
    os.makedirs(OUT, exist_ok=True)

    w, h = 100, 28
    save("imgButtonReload", w, h, button(w, h, *GREEN))
    save("imgButtonReloadOver", w, h, button(w, h, *GREEN_OVER))

    w, h = 120, 32
    save("btnClose", w, h, button(w, h, *BLUE))
    save("btnCloseOver", w, h, button(w, h, *BLUE_OVER))
    save("imgBtnRegist", w, h, button(w, h, *BLUE))
    save("imgBtnRegistOver", w, h, button(w, h, *BLUE_OVER))
    save("imgBtnRegistInvalid", w, h, button(w, h, *DISABLED))


if __name__ == "__main__":
    main()
