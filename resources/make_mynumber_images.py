#!/usr/bin/env python3
"""Draws the images of the MyNumber screens into resources/images/.

The MyNumber menu's three large buttons (the screens draw their captions
over them), the show and hide switch and the enlarge button of a stored
image slot, and the slot's two placeholders. Uses the drawing helpers of
make_images.py; run it again after changing a shape. The PNG files are
committed."""

import math
import os
import sys

sys.dont_write_bytecode = True
from make_images import OUT, button, hex_rgb, render, rounded_box, save  # noqa: E402

BLUE = ("5b9be6", "2e6fc0", "245a9e")
BLUE_OVER = ("7db2ee", "3f82d4", "2a66b0")
GREEN = ("62c07a", "36924f", "2b7a41")
GREEN_OVER = ("82d197", "44a45f", "33874b")
ORANGE = ("f3a65a", "d9792a", "b9641f")
ORANGE_OVER = ("f7bd81", "e58b3f", "c66f27")
GREY = ("d9dce1", "c4c8cf", "b0b5bd")
RED = ("e07a7a", "c24545", "a83a3a")
RED_OVER = ("ea9a9a", "d05a5a", "b54444")


def save_button(name, w, h, colours, over, glyph=None, invalid=True):
    """A button's normal, hover ("Ov") and, unless `invalid` is false,
    disabled ("Ivd", grey with a pale glyph) pictures."""
    save(name, w, h, button(w, h, *colours, glyph=glyph))
    save(name + "Ov", w, h, button(w, h, *over, glyph=glyph))
    if invalid:
        save(name + "Ivd", w, h, button(w, h, *GREY, glyph=glyph, glyph_colour="eef0f3"))


def save_buttons(table):
    """Glyph-less buttons, one (name, width, height, colours, over) a row."""
    for name, w, h, colours, over in table:
        save_button(name, w, h, colours, over)


def save_eye_switches(w, h, names):
    """The blue show and hide switches: (name, crossed) pairs."""
    for name, crossed in names:
        save_button(name, w, h, BLUE, BLUE_OVER, glyph=eye_glyph(w, h, 10, crossed), invalid=False)


def person_glyph(height, x0):
    """A head and shoulders at the left end of a wide button."""
    cy = height / 2.0

    def inside(x, y):
        dx = x - (x0 + 10)
        if dx * dx + (y - (cy - 6)) ** 2 <= 20:
            return True
        return abs(dx) <= 9 and cy + 1 <= y <= cy + 11 and dx * dx / 81 + (y - (cy + 11)) ** 2 / 100 <= 1

    return inside


def list_glyph(height, x0):
    """Three lines of a list at the left end of a wide button."""
    cy = height / 2.0

    def inside(x, y):
        if not (x0 <= x <= x0 + 20):
            return False
        for row in (-7, 0, 7):
            if abs(y - (cy + row)) <= 1.6:
                return x <= x0 + 3.5 or x >= x0 + 6
        return False

    return inside


def envelope_glyph(height, x0):
    """An envelope at the left end of a wide button: the requests sent."""
    cy = height / 2.0

    def inside(x, y):
        dx, dy = x - x0, y - (cy - 8)
        if not (0 <= dx <= 22 and 0 <= dy <= 16):
            return False
        if dx < 1.6 or dx > 20.4 or dy < 1.6 or dy > 14.4:
            return True
        return abs(dy - dx * 8 / 11) < 1.3 or abs(dy - (22 - dx) * 8 / 11) < 1.3

    return inside


def eye_glyph(width, height, x0, crossed):
    """An eye (shown) or a crossed-out eye (hidden) at the left of a button."""
    cx, cy = x0 + 9, height / 2.0

    def inside(x, y):
        dx, dy = x - cx, y - cy
        if crossed and abs(dx + dy) < 1.2 and abs(dx) < 9:
            return True
        outline = (dx / 9) ** 2 + (dy / 5) ** 2
        if 0.72 <= outline <= 1.0:
            return True
        return dx * dx + dy * dy <= 5

    return inside


def magnifier_glyph(height, x0):
    cx, cy = x0 + 7, height / 2.0 - 2

    def inside(x, y):
        r = math.hypot(x - cx, y - cy)
        if 4.0 <= r <= 6.0:
            return True
        dx, dy = x - cx, y - cy
        return 5 <= dx <= 11 and abs(dy - dx) < 1.5

    return inside


def pencil_glyph(width, height):
    """A slanted pencil in the middle of a small button."""
    cx, cy = width / 2.0, height / 2.0

    def inside(x, y):
        dx, dy = x - cx, y - cy
        along = (dx - dy) / math.sqrt(2)
        across = (dx + dy) / math.sqrt(2)
        return abs(across) <= 1.6 and -7 <= along <= 7

    return inside


def cross_small(width, height):
    cx, cy = width / 2.0, height / 2.0

    def inside(x, y):
        dx, dy = x - cx, y - cy
        if abs(dx) > 5 or abs(dy) > 5:
            return False
        return abs(dx - dy) < 1.3 or abs(dx + dy) < 1.3

    return inside


def placeholder(width, height, crossed):
    """A light card with a mountain picture; crossed out when no image could
    be loaded."""
    paper = hex_rgb("f4f6f9") + (1.0,)
    edge = hex_rgb("c9ced6") + (1.0,)
    glyph = hex_rgb("a9b2bf") + (1.0,)
    cross = hex_rgb("d05a5a") + (1.0,)
    cx, cy = width / 2.0, height / 2.0

    def shade(x, y):
        if not rounded_box(x, y, width, height, 6.0):
            return None
        if not rounded_box(x - 1, y - 1, width - 2, height - 2, 5.0):
            return edge
        dx, dy = x - cx, y - cy
        if crossed and abs(dx) < 26 and (abs(dx - dy) < 2.2 or abs(dx + dy) < 2.2) and abs(dy) < 26:
            return cross
        if math.hypot(dx - 14, dy + 12) <= 6:
            return glyph
        if -24 <= dx <= 24 and 0 <= dy <= 18 and dy >= 18 - (18 - abs(dx + 6) * 0.9):
            return glyph
        return paper

    return render(width, height, shade)


def main():
    os.makedirs(OUT, exist_ok=True)

    w, h = 300, 48
    menu = (
        ("imgBtnEmpRgt", GREEN, GREEN_OVER, person_glyph(h, 16)),
        ("imgBtnMyNoEmpMgt", BLUE, BLUE_OVER, list_glyph(h, 16)),
        ("imgBtnMyNoCltSitMgt", ORANGE, ORANGE_OVER, envelope_glyph(h, 16)),
    )
    for name, colours, over, glyph in menu:
        save_button(name, w, h, colours, over, glyph=glyph)

    w, h = 110, 26
    save_eye_switches(w, h, (("imgBtnMyNoImgDisp", False), ("imgBtnMyNoImgHd", True)))
    save_button("imgBtnExpImg", w, h, GREEN, GREEN_OVER, glyph=magnifier_glyph(h, 12), invalid=False)

    # The employee list's buttons (captions drawn by the screen) and the
    # three small buttons of a row.
    save_buttons((
        ("imgBtnMyNoMgtMnu", 160, 26, BLUE, BLUE_OVER),
        ("imgBtnAddEmp", 152, 26, GREEN, GREEN_OVER),
        ("imgBtnMyNoCltReq", 180, 28, ORANGE, ORANGE_OVER),
        ("imgBtnMyNoCsvOut", 180, 28, BLUE, BLUE_OVER),
        ("imgBtnSrchBxOp", 150, 26, BLUE, BLUE_OVER),
        ("imgBtnSrchBxCls", 150, 26, BLUE, BLUE_OVER),
        ("imgBtnChkOnAll", 132, 26, BLUE, BLUE_OVER),
        ("imgBtnChkOffAll", 132, 26, BLUE, BLUE_OVER),
        ("imgBtnSrch", 120, 28, GREEN, GREEN_OVER),
        ("imgBtnAddLsSm", 90, 26, BLUE, BLUE_OVER),
        ("imgBtnToTpSm", 90, 26, BLUE, BLUE_OVER),
        ("imgBtnToDnSm", 90, 26, BLUE, BLUE_OVER),
    ))
    w, h = 41, 20
    row_buttons = (
        ("imgBtnDetSm", BLUE, BLUE_OVER, magnifier_glyph(h, 13)),
        ("imgBtnEdtSm", GREEN, GREEN_OVER, pencil_glyph(w, h)),
        ("imgBtnDelSm", RED, RED_OVER, cross_small(w, h)),
    )
    for name, colours, over, glyph in row_buttons:
        save_button(name, w, h, colours, over, glyph=glyph)

    # The employee input screen: its add and choice buttons
    # (captions drawn by the screen), the number's show and hide switches,
    # the reveal switch of the number entry and the slot's remove cross.
    save_buttons((
        ("imgBtnAddFamInfo", 180, 28, GREEN, GREEN_OVER),
        ("imgBtnAddIdentConfFl", 200, 26, GREEN, GREEN_OVER),
        ("imgBtnAddFlSm", 120, 26, GREEN, GREEN_OVER),
        ("imgBtnSelPcFl", 170, 26, BLUE, BLUE_OVER),
        ("imgBtnSelFrSvdFl", 170, 26, BLUE, BLUE_OVER),
    ))
    save_eye_switches(110, 26, (("imgBtnInpWhDisp", False), ("imgBtnInpWhHide", True)))
    save_button("imgBtnCls", 20, 20, RED, RED_OVER, glyph=cross_small(20, 20), invalid=False)

    # The storage pickers: register, to the folder tree, to the search, to
    # the tags and up one folder (captions drawn by the screens).
    save_buttons((
        ("imgBtnRgtSelFl", 150, 28, GREEN, GREEN_OVER),
        ("imgBtnRgtSelFlFd", 150, 28, GREEN, GREEN_OVER),
        ("imgBtnSelBkFlLs", 170, 26, BLUE, BLUE_OVER),
        ("imgBtnSelSrchBkFl", 170, 26, BLUE, BLUE_OVER),
        ("imgBtnRctPtTg", 120, 24, BLUE, BLUE_OVER),
        ("imgBtnBkToTp", 60, 24, BLUE, BLUE_OVER),
    ))

    save("imgMyNoImgRgt", 240, 164, placeholder(240, 164, False))
    save("imgMyNoImgUnSel", 240, 164, placeholder(240, 164, True))
    detail_images()
    authority_images()


def authority_images():
    """The handling-authority screens' back-to-authorities button (its
    execute button is the registration screens' one) and the request menu's two large buttons (captions drawn by the
    screens), and the confirm mode's notice icon."""
    save_button("imgBtnMyNoHngAuthMgt", 220, 32, BLUE, BLUE_OVER)
    save_button("imgBtnMyNoCltSitNew", 300, 48, GREEN, GREEN_OVER, glyph=envelope_glyph(48, 16), invalid=False)
    save("icnNotification", 24, 24, warning_sign(24))


def detail_images():
    """The employee detail, remand and registration buttons (captions drawn
    by the screens), the number switch and the warning sign."""
    save_eye_switches(100, 26, (("imgBtnMyNoDisp", False), ("imgBtnMyNoHd", True)))
    save_buttons((
        ("imgBtnApvdStat", 130, 32, GREEN, GREEN_OVER),
        ("imgBtnRem", 130, 32, ORANGE, ORANGE_OVER),
        ("imgBtnDnyStat", 130, 32, RED, RED_OVER),
        ("imgBtnEdt", 130, 32, GREEN, GREEN_OVER),
        ("imgBtnEdtMyNo", 130, 32, GREEN, GREEN_OVER),
        ("imgBtnDel", 130, 32, RED, RED_OVER),
        ("imgBtnExec", 120, 32, GREEN, GREEN_OVER),
        ("imgBtnChsFrPc", 170, 26, BLUE, BLUE_OVER),
        ("imgBtnEmpOwrRgtMnu", 200, 36, BLUE, BLUE_OVER),
        ("imgBtnShMngScrn", 200, 36, GREEN, GREEN_OVER),
        ("imgBtnContCrt", 150, 36, GREEN, GREEN_OVER),
        ("imgBtnEmpMnlRgt", 300, 48, GREEN, GREEN_OVER),
        ("imgBtnEmpCsvImp", 300, 48, BLUE, BLUE_OVER),
    ))
    save("iconWaring", 24, 24, warning_sign(24))


def warning_sign(size):
    """A yellow triangle with an exclamation mark."""
    fill = hex_rgb("f2c230") + (1.0,)
    edge = hex_rgb("b58a12") + (1.0,)
    mark = hex_rgb("3a3a3a") + (1.0,)
    cx = size / 2.0

    def shade(x, y):
        top, bottom = 2.0, size - 2.0
        if y < top or y > bottom:
            return None
        half = (y - top) / (bottom - top) * (size / 2.0 - 1)
        if abs(x - cx) > half:
            return None
        if abs(x - cx) > half - 1.4 or y > bottom - 1.4:
            return edge
        if abs(x - cx) < 1.3 and (top + 7 <= y <= bottom - 7 or bottom - 5 <= y <= bottom - 3):
            return mark
        return fill

    return render(size, size, shade)


if __name__ == "__main__":
    main()
