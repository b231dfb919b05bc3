#!/usr/bin/env python3
"""Draws the storage browser's own images into resources/images/: the header
and paging buttons and the breadcrumb's arrow (the file, folder and badge
images come from make_list_images.py). Uses the drawing helpers of
make_images.py; run it again after changing a shape and commit the PNGs."""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_images as mi  # noqa: E402

# Header and paging buttons: 28 x 24, a glyph in button units around the centre.
def g_chevron(direction, double=False, bar=False):
    def one(x, y, off):
        x = -x * direction - off
        return abs(abs(y) * 0.9 - (x + 2.5)) <= 1.6 and abs(y) <= 5.5

    def inside(x, y):
        if double:
            return one(x, y, -3) or one(x, y, 3)
        if bar and abs(x * direction - 5.5) <= 1.2 and abs(y) <= 5.5:
            return True
        return one(x, y, 0)

    return inside


def g_up(x, y):
    return abs(abs(x) * 0.9 - (y + 3.5)) <= 1.6 and abs(x) <= 5.5 or (abs(x) <= 1.2 and -2 <= y <= 6)


def g_reload(x, y):
    r = math.hypot(x, y)
    ang = math.atan2(y, x)
    arc = 4.0 <= r <= 6.4 and not (-1.2 < ang < -0.2)
    head = y <= -0.2 and y >= -4.6 and x >= 3.2 and x <= 8 and (x - 3.2) <= (y + 4.6) * 1.3
    return arc or head


def g_search(x, y):
    return 3.2 <= math.hypot(x + 1.5, y + 1.5) <= 5.2 or (abs((x - 3.5) - (y - 3.5)) <= 1.8 and 1.5 <= x <= 7 and 1.5 <= y <= 7)


def g_menu(x, y):
    return abs(x) <= 6.5 and any(abs(y - c) <= 1.1 for c in (-4, 0, 4))


def g_icons(x, y):
    return abs(x) <= 6.5 and abs(y) <= 6.5 and (abs(x) >= 0.9) and (abs(y) >= 0.9)


def g_list(x, y):
    return (-6.5 <= x <= -4.5 or -3 <= x <= 6.5) and any(abs(y - c) <= 1.1 for c in (-4.5, 0, 4.5))


BUTTONS = {
    "btnNaviBack": g_chevron(-1),
    "btnNaviForward": g_chevron(1),
    "btnNaviTop": g_up,
    "btnReload": g_reload,
    "btnSearch": g_search,
    "btnMenu": g_menu,
    "btnPagingFirst": g_chevron(-1, bar=True),
    "btnPagingBack": g_chevron(-1),
    "btnPagingNext": g_chevron(1),
}


def shifted(glyph, w, h):
    return lambda x, y: glyph(x - w / 2.0, y - h / 2.0)


def main():
    os.makedirs(mi.OUT, exist_ok=True)
    blue = ("5b9be6", "2e6fc0", "245a9e")
    blue_over = ("7db2ee", "3f82d4", "2a66b0")
    grey = ("e4e4e4", "cfcfcf", "b5b5b5")
    w, h = 28, 24
    for name, glyph in BUTTONS.items():
        g = shifted(glyph, w, h)
        mi.save(name, w, h, mi.button(w, h, *blue, glyph=g))
        mi.save(name + "Over", w, h, mi.button(w, h, *blue_over, glyph=g))
        mi.save(name + "Invalid", w, h, mi.button(w, h, *grey, glyph=g, glyph_colour="9a9a9a"))
    for name, glyph in (("btnDispIcon", g_icons), ("btnDispList", g_list)):
        g = shifted(glyph, w, h)
        mi.save(name, w, h, mi.button(w, h, *blue, glyph=g))
        mi.save(name + "Invalid", w, h, mi.button(w, h, *grey, glyph=g, glyph_colour="9a9a9a"))
    # The arrow between the breadcrumb's levels.
    mi.save("icnBreadcrumb", 16, 16, mi.render(16, 16, lambda x, y: mi.hex_rgb("7d8791") + (1.0,)
                                                  if g_chevron(1)(x - 8, (y - 8) * 1.0) else None))


def names():
    """Every image this script writes, for the resource file."""
    out = []
    for name in BUTTONS:
        out += [name, name + "Over", name + "Invalid"]
    out += ["btnDispIcon", "btnDispIconInvalid", "btnDispList", "btnDispListInvalid", "icnBreadcrumb"]
    return out


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--qrc":
        print('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/">')
        for n in names():
            print("    <file>images/%s.png</file>" % n)
        print("  </qresource>\n</RCC>")
    else:
        main()
