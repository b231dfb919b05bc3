#!/usr/bin/env python3
"""Draws the storage browser's own images into resources/images/: the file
and folder icons (large and "Small"), the tree's loading frames, the item
badges and the header and paging buttons. Uses the drawing helpers of
make_images.py; run it again after changing a shape and commit the PNGs."""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_images as mi  # noqa: E402

LARGE = 64
SMALL = 20


def mix(a, b, t):
    return tuple(a[i] * (1 - t) + b[i] * t for i in range(3))


def folder_shape(size, colour, glyph=None, glyph_colour="ffffff"):
    body = mi.hex_rgb(colour)
    dark = mix(body, (0, 0, 0), 0.25)
    light = mix(body, (1, 1, 1), 0.35)
    gc = mi.hex_rgb(glyph_colour)
    s = size / 64.0

    def shade(x, y):
        u, v = x / s, y / s
        tab = 6 <= u <= 28 and 10 <= v <= 20 and mi.rounded_box(u - 6, v - 10, 22, 14, 3)
        main = mi.rounded_box(u - 4, v - 16, 56, 40, 4) and 4 <= u <= 60 and 16 <= v <= 56
        if not (tab or main):
            return None
        if glyph is not None and main and glyph(u - 32, v - 37):
            return gc + (1.0,)
        if main and v < 22:
            return light + (1.0,)
        if main and (u < 5.5 or u > 58.5 or v > 54.5):
            return dark + (1.0,)
        return (body if main else dark) + (1.0,)

    return mi.render(size, size, shade)


def page_shape(size, colour, glyph=None, glyph_colour=None):
    band = mi.hex_rgb(colour)
    paper = mi.hex_rgb("fbfbfb")
    edge = mi.hex_rgb("9aa3ad")
    gc = mi.hex_rgb(glyph_colour) if glyph_colour else band
    s = size / 64.0

    def shade(x, y):
        u, v = x / s, y / s
        if not (12 <= u <= 52 and 4 <= v <= 60):
            return None
        # the folded corner
        if u - 40 > v - 4:
            return None
        if u - 40 > v - 4 - 2.5:
            return edge + (1.0,)
        if u < 13.5 or u > 50.5 or v < 5.5 or v > 58.5:
            return edge + (1.0,)
        if glyph is not None and glyph(u - 32, v - 36):
            return gc + (1.0,)
        if 46 <= v <= 55:
            return band + (1.0,)
        return paper + (1.0,)

    return mi.render(size, size, shade)


# Glyphs: centred shapes in a 64-unit box, tested relative to the centre.
def g_circle(r):
    return lambda x, y: x * x + y * y <= r * r


def g_ring(r, w):
    return lambda x, y: (r - w) ** 2 <= x * x + y * y <= r * r


def g_two_circles(r, d):
    return lambda x, y: (x - d) ** 2 + y * y <= r * r or (x + d) ** 2 + y * y <= r * r


def g_play(r):
    return lambda x, y: -r * 0.6 <= x <= r and abs(y) <= (r - x) * 0.6


def g_bars(n, w, h):
    def inside(x, y):
        if abs(y) > h:
            return False
        for i in range(n):
            cx = (i - (n - 1) / 2.0) * (w * 2)
            if abs(x - cx) <= w / 2.0:
                return True
        return False

    return inside


def g_mountain(r):
    return lambda x, y: y <= r * 0.6 and y >= -r * 0.6 + abs(x) * 1.1 or (x - r * 0.5) ** 2 + (y + r * 0.6) ** 2 <= 9


def g_arrow_up(r):
    return lambda x, y: (abs(x) <= r * 0.3 and -r * 0.2 <= y <= r) or (y < 0 and y >= -r and abs(x) <= (y + r) * 0.9)


def g_note(r):
    return lambda x, y: ((x + r * 0.3) ** 2 + (y - r * 0.5) ** 2 <= (r * 0.35) ** 2) or (
        0 <= x + r * 0.05 <= r * 0.2 and -r <= y <= r * 0.5) or (0 <= x <= r * 0.6 and -r <= y <= -r * 0.7)


def g_envelope(r):
    return lambda x, y: abs(x) <= r and abs(y) <= r * 0.65 and (
        abs(abs(x) * 0.65 - (y + r * 0.65)) < 2.2 or abs(abs(x) - r) < 2.2 or abs(abs(y) - r * 0.65) < 2.2)


def g_phone(r):
    return lambda x, y: mi.rounded_box(x + r * 0.5, y + r, r, r * 2, 3) and not (
        abs(x) <= r * 0.35 and -r * 0.75 <= y <= r * 0.55)


def g_letter_i(r):
    return lambda x, y: (abs(x) <= r * 0.2 and -r * 0.2 <= y <= r) or (x * x + (y + r * 0.6) ** 2 <= (r * 0.25) ** 2)


def g_person(r):
    return lambda x, y: x * x + (y + r * 0.45) ** 2 <= (r * 0.4) ** 2 or (
        y >= r * 0.1 and x * x + (y - r) ** 2 <= (r * 0.8) ** 2 and y <= r)


def g_sync(r):
    ring = g_ring(r, r * 0.32)

    def inside(x, y):
        if not ring(x, y):
            # the two arrow heads
            return (abs(x - r * 0.85) + abs(y + r * 0.15) <= r * 0.35 and y <= 0) or (
                abs(x + r * 0.85) + abs(y - r * 0.15) <= r * 0.35 and y >= 0)
        return not (abs(y) < r * 0.18 and abs(x) > r * 0.4)

    return inside


def g_clock(r):
    ring = g_ring(r, r * 0.28)
    return lambda x, y: ring(x, y) or (abs(x) <= 1.4 and -r * 0.6 <= y <= 0) or (0 <= x <= r * 0.5 and abs(y) <= 1.4)


def g_lock(r):
    return lambda x, y: (abs(x) <= r * 0.8 and 0 <= y <= r * 0.9) or (
        y < 0 and (r * 0.3) ** 2 <= x * x + y * y <= (r * 0.6) ** 2)


def cloud(size):
    blue = mi.hex_rgb("3d8fe0")
    s = size / 64.0

    def shade(x, y):
        u, v = x / s, y / s
        inside = ((u - 24) ** 2 + (v - 36) ** 2 <= 13 ** 2 or (u - 38) ** 2 + (v - 30) ** 2 <= 16 ** 2 or
                  (u - 50) ** 2 + (v - 40) ** 2 <= 10 ** 2 or (14 <= u <= 52 and 36 <= v <= 50))
        if not inside:
            return None
        return mix(blue, (1, 1, 1), max(0.0, (40 - v) / 40)) + (1.0,)

    return mi.render(size, size, shade)


def shield(size):
    green = mi.hex_rgb("2f9e6b")
    s = size / 64.0
    lock = g_lock(9)

    def shade(x, y):
        u, v = x / s, y / s
        if not (10 <= u <= 54 and 6 <= v <= 60):
            return None
        half = abs(u - 32)
        limit = 22 if v < 36 else 22 * max(0.0, 1 - (v - 36) / 24.0) ** 0.7
        if half > limit:
            return None
        if lock(u - 32, v - 32):
            return (1, 1, 1, 1.0)
        return mix(green, (1, 1, 1), max(0.0, (30 - v) / 60)) + (1.0,)

    return mi.render(size, size, shade)


FOLDERS = {
    "icnFolder": ("f2c14e", None),
    "icnAutoBackupFolder": ("6aa5e8", g_clock(9)),
    "icnManualBackupFolder": ("5cc28f", g_arrow_up(9)),
    "icnFtpUploadFolder": ("b08ad8", g_arrow_up(9)),
    "icnGroupFolder": ("f0a84e", g_two_circles(5, 7)),
    "icnNoticeFolder": ("e8865c", g_letter_i(10)),
    "icnMailUploadFolder": ("d67fb3", g_envelope(11)),
    "icnMyFolder": ("f2c14e", g_person(10)),
    "icnSmartPhoneFolder": ("7fb8c9", g_phone(10)),
    "icnTransferFolder": ("9aa9c4", g_bars(3, 3, 8)),
    "icnSyncFolderRoot": ("4fb3c4", g_sync(10)),
    "icnSyncFolderAuth": ("3a97c9", g_sync(10)),
    "icnSyncFolderPart": ("7cc7d6", g_sync(10)),
    "icnManualUserFolder": ("46a97a", g_person(10)),
    "icnAutoUserFolder": ("4a86c8", g_person(10)),
}

PAGES = {
    "icnThumbDefault": ("d5d9de", None, None),
    "icnFile": ("9aa3ad", None, None),
    "icnExcel": ("1f8f4e", g_bars(3, 3, 8), None),
    "icnWord": ("2b62c0", g_bars(3, 3, 8), None),
    "icnPowerpoint": ("d2572b", g_circle(9), None),
    "icnPdf": ("c8302f", g_letter_i(9), None),
    "icnImage": ("6aa84f", g_mountain(10), None),
    "icnMovie": ("7b58c2", g_play(9), None),
    "icnSound": ("e0a020", g_note(10), None),
}


def running_frame(size, step):
    """A ring of six dots; the dot at `step` is dark, the others fade behind it."""
    c = size / 2.0
    dark = mi.hex_rgb("2f6fb8")
    light = mi.hex_rgb("c9d9ec")

    def shade(x, y):
        for i in range(6):
            a = i * math.pi / 3
            dx, dy = c + math.sin(a) * size * 0.32, c - math.cos(a) * size * 0.32
            if (x - dx) ** 2 + (y - dy) ** 2 <= (size * 0.12) ** 2:
                age = (step - i) % 6
                return mix(dark, light, age / 5.0) + (1.0,)
        return None

    return mi.render(size, size, shade)


SYMBOLS = {
    "Share": ("2f7fd8", g_two_circles(3.2, 3.5)),
    "Attach": ("7d8791", g_ring(5.5, 1.8)),
    "AutoDelete": ("d9463b", g_clock(5.8)),
    "ViewOnly": ("2f9e6b", lambda x, y: (x / 7.0) ** 2 + (y / 4.0) ** 2 <= 1 and not (
        1.4 ** 2 <= x * x + y * y <= 2.6 ** 2)),
    "Update": ("f08c1a", g_arrow_up(6)),
}


def badge(symbols):
    width = 20 * len(symbols)

    def shade(x, y):
        i = int(x // 20)
        colour, glyph = SYMBOLS[symbols[i]]
        cx, cy = i * 20 + 10, 10
        if (x - cx) ** 2 + (y - cy) ** 2 > 8.6 ** 2:
            return None
        if glyph(x - cx, y - cy):
            return (1, 1, 1, 1.0)
        return mi.hex_rgb(colour) + (1.0,)

    return width, mi.render(width, 20, shade)


BADGES = {
    "icnShareBadge": ["Share"],
    "icnAttachBadge": ["Attach"],
    "icnAutoDeleteBadge": ["AutoDelete"],
    "icnViewOnlyBadge": ["ViewOnly"],
    "icnUpdateBadge": ["Update"],
    "icnBadgeShareAttach": ["Share", "Attach"],
    "icnBadgeShareAutoDelete": ["Share", "AutoDelete"],
    "icnBadgeShareViewOnly": ["Share", "ViewOnly"],
    "icnBadgeAutoDeleteViewOnly": ["AutoDelete", "ViewOnly"],
    "icnBadgeAttachViewOnly": ["Attach", "ViewOnly"],
    "icnBadgeAttachAutoDelete": ["Attach", "AutoDelete"],
    "icnBadgeShareAttachAutoDelete": ["Share", "Attach", "AutoDelete"],
    "icnBadgeShareAttachViewOnly": ["Share", "Attach", "ViewOnly"],
    "icnBadgeShareAutoDeleteViewOnly": ["Share", "AutoDelete", "ViewOnly"],
    "icnBadgeAttachAutoDeleteViewOnly": ["Attach", "AutoDelete", "ViewOnly"],
    "icnBadgeShareAttachAutoDeleteViewOnly": ["Share", "Attach", "AutoDelete", "ViewOnly"],
}


# Header and paging buttons: 28 x 24, a glyph in button units around the centre.
def g_chevron(direction, double=False, bar=False):
    def one(x, y, off):
        x = x * direction - off
        return abs(abs(y) * 0.9 - (x + 2.5)) <= 1.6 and abs(y) <= 5.5

    def inside(x, y):
        if double:
            return one(x, y, -3) or one(x, y, 3)
        if bar and abs(x * direction + 5.5) <= 1.2 and abs(y) <= 5.5:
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
    for name, (colour, glyph) in FOLDERS.items():
        for size, suffix in ((LARGE, ""), (SMALL, "Small")):
            mi.save(name + suffix, size, size, folder_shape(size, colour, glyph))
    for name, (colour, glyph, glyph_colour) in PAGES.items():
        for size, suffix in ((LARGE, ""), (SMALL, "Small")):
            mi.save(name + suffix, size, size, page_shape(size, colour, glyph, glyph_colour))
    for size, suffix in ((LARGE, ""), (SMALL, "Small")):
        mi.save("icnOnlineStorage" + suffix, size, size, cloud(size))
        mi.save("icnSecurityArea" + suffix, size, size, shield(size))
    mi.save("icnRunning2", SMALL, SMALL, running_frame(SMALL, 0))
    for step in range(1, 7):
        mi.save("icnRunning2_%d" % step, SMALL, SMALL, running_frame(SMALL, step - 1))
    for name, symbols in BADGES.items():
        width, pixels = badge(symbols)
        mi.save(name, width, 20, pixels)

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
    for name in list(FOLDERS) + list(PAGES) + ["icnOnlineStorage", "icnSecurityArea"]:
        out += [name, name + "Small"]
    out += ["icnRunning2"] + ["icnRunning2_%d" % i for i in range(1, 7)]
    out += list(BADGES)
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
