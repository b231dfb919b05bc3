#!/usr/bin/env python3
"""Draws the pictures of the notice popups and the settings tabs into
resources/images/ (the form background "bgForm" is the login windows'):
window backgrounds, the strips around the contents box,
the plan panel, the picture buttons (their titles are drawn by the client),
the on/off switch and the tab buttons.

Uses the drawing helpers of make_images.py; the large flat backgrounds are
drawn without supersampling. Run it again after changing a shape. The PNG
files are committed."""

import os
import sys

sys.dont_write_bytecode = True
from make_images import OUT, button, hex_rgb, render, rounded_box, save  # noqa: E402

BLUE = ("5b9be6", "2e6fc0", "245a9e")
BLUE_OVER = ("7db2ee", "3f82d4", "2a66b0")
ORANGE = ("f5a04a", "e07a1c", "b85f12")
ORANGE_OVER = ("f8b66d", "ea8b32", "c86c1a")
GREEN = ("6cc25a", "44a033", "357f28")
GREEN_OVER = ("86d176", "55b243", "3f8f31")
GREY_BLUE = ("9fb3c8", "7d93ab", "62778d")
GREY_BLUE_OVER = ("b3c4d6", "8fa4ba", "6d8298")
BOX_EDGE = "c5d0dc"


def flat(width, height, shade):
    """Like render, one sample per pixel: for large pictures of flat areas."""
    pixels = []
    for py in range(height):
        for px in range(width):
            c = shade(px + 0.5, py + 0.5)
            if c is None:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append(tuple(int(round(v * 255)) for v in c))
    return pixels


def banded_background(size, band, band_top, band_bottom, body):
    """A square window background: a coloured band with a soft lower edge
    over the body colour."""
    top_c, bottom_c, body_c = map(hex_rgb, (band_top, band_bottom, body))
    edge = hex_rgb("ffffff")

    def shade(x, y):
        if y < band:
            t = y / band
            return tuple(top_c[i] * (1 - t) + bottom_c[i] * t for i in range(3)) + (1.0,)
        if y < band + 2:
            return tuple(edge[i] * 0.35 + body_c[i] * 0.65 for i in range(3)) + (1.0,)
        return body_c + (1.0,)

    return flat(size, size, shade)


def strip(width, height, top):
    """The rounded top (or bottom) edge of the white contents box."""
    white = hex_rgb("ffffff")
    edge_c = hex_rgb(BOX_EDGE)
    radius = 6.0

    def shade(x, y):
        yy = y if top else height - y
        # a box taller than the strip, so only one pair of corners shows
        if not rounded_box(x, yy, width, height * 3, radius):
            return None
        if not rounded_box(x - 1, yy - 1, width - 2, height * 3 - 2, radius - 1):
            return edge_c + (1.0,)
        return white + (1.0,)

    return render(width, height, shade)


def line(width, height):
    colour = hex_rgb("d8dee6")
    return flat(width, height, lambda x, y: colour + (1.0,))


def plan_panel(width, height):
    """The panel behind the plan line, the change-plan button and the usage
    bar of the usage notice: a white box with a light band at its top and a
    track where the bar lies."""
    white = hex_rgb("ffffff")
    band = hex_rgb("f1f7fc")
    edge_c = hex_rgb(BOX_EDGE)
    track = hex_rgb("eef1f4")
    track_edge = hex_rgb("d3dae2")
    radius = 8.0
    # The bar of the notice: x 30 to 480 of the window, 46 high, its top 173
    # below the window's top; the panel stands at x 8, 66 below the top.
    tx0, tx1, ty0, ty1 = 22 - 1, 472 + 1, 107 - 1, 153 + 1

    def shade(x, y):
        if not rounded_box(x, y, width, height, radius):
            return None
        if not rounded_box(x - 1, y - 1, width - 2, height - 2, radius - 1):
            return edge_c + (1.0,)
        if tx0 <= x < tx1 and ty0 <= y < ty1:
            if x < tx0 + 1 or x >= tx1 - 1 or y < ty0 + 1 or y >= ty1 - 1:
                return track_edge + (1.0,)
            return track + (1.0,)
        if y < 74:
            return band + (1.0,)
        return white + (1.0,)

    return render(width, height, shade)


def switch(width, height, on):
    """An on/off switch: a rounded track with a round knob at the side it
    stands on; green when on, grey when off."""
    track = hex_rgb("4cb84a" if on else "b9c2cc")
    track_edge = hex_rgb("3a9138" if on else "9aa4ae")
    knob = hex_rgb("ffffff")
    knob_edge = hex_rgb("aab3bd")
    radius = height / 2.0
    kr = radius - 3
    kx = width - radius if on else radius
    ky = height / 2.0

    def shade(x, y):
        d = (x - kx) ** 2 + (y - ky) ** 2
        if d <= kr ** 2:
            return (knob if d <= (kr - 1) ** 2 else knob_edge) + (1.0,)
        if not rounded_box(x, y, width, height, radius):
            return None
        if not rounded_box(x - 1, y - 1, width - 2, height - 2, radius - 1):
            return track_edge + (1.0,)
        return track + (1.0,)

    return render(width, height, shade)


def tab(width, height, top, bottom, edge):
    """A tab: rounded at the top, square at the bottom."""
    top_c, bottom_c, edge_c = map(hex_rgb, (top, bottom, edge))
    radius = 6.0

    def shade(x, y):
        if not rounded_box(x, y, width, height + radius * 2, radius):
            return None
        if not rounded_box(x - 1, y - 1, width - 2, height + radius * 2, radius - 1):
            return edge_c + (1.0,)
        t = y / height
        return tuple(top_c[i] * (1 - t) + bottom_c[i] * t for i in range(3)) + (1.0,)

    return render(width, height, shade)


def main():
    os.makedirs(OUT, exist_ok=True)

    # Window backgrounds (tiled by the windows).
    save("bgNoticeL", 512, 512, banded_background(512, 50, "3b7fd0", "22599e", "e9eef4"))
    save("bgNoticeS", 320, 320, banded_background(320, 50, "3b7fd0", "22599e", "e9eef4"))
    save("bgAlert", 512, 512, banded_background(512, 50, "e0703f", "c2461f", "f6eee9"))

    # The edges of the contents box, the separator and the plan panel.
    for name, width in (("bgNoticeL", 456), ("bgNoticeS", 300)):
        save(name + "ContentsH", width, 7, strip(width, 7, True))
        save(name + "ContentsF", width, 7, strip(width, 7, False))
    save("imgLine", 440, 2, line(440, 2))
    save("bgPlan", 496, 204, plan_panel(496, 204))

    # Picture buttons; the client draws their titles over them.
    w, h = 76, 30
    save("imgButtonOK", w, h, button(w, h, *BLUE))
    save("imgButtonOKOver", w, h, button(w, h, *BLUE_OVER))
    w, h = 132, 39
    save("imgButtonOK2", w, h, button(w, h, *BLUE))
    save("imgButtonOK2Over", w, h, button(w, h, *BLUE_OVER))
    save("imgButtonUpdate2", w, h, button(w, h, *ORANGE))
    save("imgButtonUpdate2Over", w, h, button(w, h, *ORANGE_OVER))
    save("imgButtonSharePage", w, h, button(w, h, *GREEN))
    save("imgButtonSharePageOver", w, h, button(w, h, *GREEN_OVER))
    save("imgButtonChangePlan", w, h, button(w, h, *ORANGE))
    save("imgButtonChangePlanOver", w, h, button(w, h, *ORANGE_OVER))

    # The notice switch and the settings tabs.
    save("imgSwitchOnOffOn", 80, 30, switch(80, 30, True))
    save("imgSwitchOnOffOff", 80, 30, switch(80, 30, False))
    save("imgTabSettingsOn", 160, 36, tab(160, 36, *BLUE))
    save("imgTabSettingsOff", 160, 36, tab(160, 36, *GREY_BLUE))
    save("imgTabSettingsOffOver", 160, 36, tab(160, 36, *GREY_BLUE_OVER))


if __name__ == "__main__":
    main()
