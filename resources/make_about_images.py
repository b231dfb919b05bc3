#!/usr/bin/env python3
"""Draws the About window's images into resources/images/: the version
button in its two modes (check and update), each with its hover picture. The
window draws the buttons' titles over them; its background is the forms'
"bgForm" (make_login_images.py). Uses the drawing helpers of make_images.py;
run it again after changing a shape. The PNG files are committed."""

import os
import sys

sys.dont_write_bytecode = True
from make_images import OUT, button, save  # noqa: E402

BLUE = ("5b9be6", "2e6fc0", "245a9e")
BLUE_OVER = ("7db2ee", "3f82d4", "2a66b0")
ORANGE = ("f5a54a", "e07b17", "b86210")
ORANGE_OVER = ("f8bb6f", "ea8c2c", "c76f18")


def main():
    os.makedirs(OUT, exist_ok=True)
    w, h = 162, 39
    save("imgButtonCheckVersion", w, h, button(w, h, *BLUE))
    save("imgButtonCheckVersionOver", w, h, button(w, h, *BLUE_OVER))
    save("imgButtonUpdate", w, h, button(w, h, *ORANGE))
    save("imgButtonUpdateOver", w, h, button(w, h, *ORANGE_OVER))


if __name__ == "__main__":
    main()
