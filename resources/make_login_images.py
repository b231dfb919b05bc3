#!/usr/bin/env python3
"""Draws the images of the login windows into resources/images/.

The window background pattern, the login and back-to-login buttons, the
connection-mode switches (the windows draw their titles over them), the
attention mark and the panel behind the mode area. Uses the drawing helpers
of make_images.py; run it again after changing a shape. The PNG files are
committed."""

import math
import os
import sys

sys.dont_write_bytecode = True
from make_images import OUT, button, hex_rgb, render, rounded_box, save  # noqa: E402

BLUE = ("5b9be6", "2e6fc0", "245a9e")
BLUE_OVER = ("7db2ee", "3f82d4", "2a66b0")
# Light switches with a coloured edge, one colour per kind of connection.
LINE = ("ffffff", "e3eefb", "4a86cf")
LINE_OVER = ("ffffff", "cfe1f8", "2e6fc0")
SIBLING = ("ffffff", "e6f4ea", "3f9a5a")
SIBLING_OVER = ("ffffff", "d2ecd9", "2d7d45")
OFFICE = ("ffffff", "f3ecfa", "8659b8")
OFFICE_OVER = ("ffffff", "e6d9f5", "6d40a0")


def pattern(size):
    """A pale background with a faint diagonal weave."""
    base = hex_rgb("f4f7fb")
    line = hex_rgb("e8eef6")

    def shade(x, y):
        d = (x + y) % 16.0
        e = (x - y) % 16.0
        if d < 1.2 or e < 1.2:
            return line + (1.0,)
        return base + (1.0,)

    return render(size, size, shade)


def attention(size):
    """A yellow triangle with an exclamation mark."""
    fill = hex_rgb("f2b51c")
    edge = hex_rgb("c98f00")
    dark = hex_rgb("3a3a3a")
    top, bottom = 1.5, size - 2.0
    half = (bottom - top) / math.sqrt(3) + 0.5
    cx = size / 2.0

    def shade(x, y):
        if y < top or y > bottom:
            return None
        width = (y - top) / (bottom - top) * half
        if abs(x - cx) > width:
            return None
        if abs(x - cx) > width - 1.2 or y > bottom - 1.2:
            return edge + (1.0,)
        if abs(x - cx) < 1.1 and (size * 0.36 <= y <= size * 0.68 or size * 0.75 <= y <= size * 0.84):
            return dark + (1.0,)
        return fill + (1.0,)

    return render(size, size, shade)


def panel(width, height):
    """A white rounded panel with a thin grey edge."""
    white = hex_rgb("ffffff")
    edge = hex_rgb("d5dde8")

    def shade(x, y):
        if not rounded_box(x, y, width, height, 8):
            return None
        if not rounded_box(x - 1, y - 1, width - 2, height - 2, 7):
            return edge + (1.0,)
        return white + (0.92,)

    return render(width, height, shade)


def main():
    os.makedirs(OUT, exist_ok=True)
    save("bgForm", 64, 64, pattern(64))

    w, h = 100, 28
    save("imgButtonLogin", w, h, button(w, h, *BLUE))
    save("imgButtonLoginOver", w, h, button(w, h, *BLUE_OVER))
    w, h = 180, 36
    save("imgButtonToLogin", w, h, button(w, h, *BLUE))
    save("imgButtonToLoginOver", w, h, button(w, h, *BLUE_OVER))

    w, h = 260, 39
    save("imgBtnAuthChngSolk_vpn", w, h, button(w, h, *SIBLING))
    save("imgBtnAuthChngSolkOv_vpn", w, h, button(w, h, *SIBLING_OVER))
    save("imgBtnAuthChngVarn_vpn", w, h, button(w, h, *LINE))
    save("imgBtnAuthChngVarnOv_vpn", w, h, button(w, h, *LINE_OVER))
    save("imgBtnAuthChngKxeNw", w, h, button(w, h, *OFFICE))
    save("imgBtnAuthChngKxeNwOv", w, h, button(w, h, *OFFICE_OVER))
    save("imgBtnAuthChngInternet", w, h, button(w, h, *OFFICE))
    save("imgBtnAuthChngInternetOv", w, h, button(w, h, *OFFICE_OVER))
    save("imgBtnAuthChngNotKxe", w, h, button(w, h, *LINE))
    save("imgBtnAuthChngNotKxeOv", w, h, button(w, h, *LINE_OVER))

    save("imgAttention", 22, 22, attention(22))
    save("imgAttentionBackGround", 460, 146, panel(460, 146))


if __name__ == "__main__":
    main()
