#!/usr/bin/env python3
"""Draws the file-list, folder-tree and run-state images into resources/images/.

File and folder icons in two sizes (70 x 70 for the icon view, "...Small"
20 x 20 for the list and the trees), the badges of the list and icon view
(20 points per symbol), the tree's loading animation frames and the run-state
icons of the backup and restore lists (19 x 16). Shapes are drawn in unit
coordinates, so one design serves both sizes. Uses the PNG writer and the
supersampling of make_images.py; run it again after changing a shape."""

import math
import os

from make_images import hex_rgb, render, rounded_box, save

# ---- shape helpers (unit square, y down) -----------------------------------


def in_round_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    return rounded_box(x - left, y - top, right - left, bottom - top, radius)


def in_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_ring(x, y, cx, cy, r, width):
    d = math.hypot(x - cx, y - cy)
    return r - width <= d <= r


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (x - q[0]) * (p[1] - q[1]) - (p[0] - q[0]) * (y - q[1])

    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    neg = d1 < 0 or d2 < 0 or d3 < 0
    pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (neg and pos)


def near_segment(x, y, a, b, width):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width / 2


def shade_of(colour, alpha=1.0):
    return hex_rgb(colour) + (alpha,)


def darker(colour, factor=0.75):
    r, g, b = hex_rgb(colour)
    return "%02x%02x%02x" % (int(r * 255 * factor), int(g * 255 * factor), int(b * 255 * factor))


def draw(size_w, size_h, layers):
    """layers: list of (inside(u, v) -> bool, colour) from bottom to top, in unit coordinates."""

    def shade(px, py):
        u, v = px / size_w, py / size_h
        for inside, colour in reversed(layers):
            if inside(u, v):
                return colour
        return None

    return render(size_w, size_h, shade)


# ---- emblems (white marks placed on a folder's body) --------------------------

def emblem(kind):
    cx, cy = 0.5, 0.62  # centre of the folder body

    def person(x, y, ox=0.0, scale=1.0):
        return in_circle(x, y, cx + ox, cy - 0.08 * scale, 0.065 * scale) or (
            y >= cy + 0.0 and in_circle(x, y, cx + ox, cy + 0.13 * scale, 0.12 * scale) and y <= cy + 0.13 * scale)

    shapes = {
        "my": lambda x, y: person(x, y),
        "group": lambda x, y: person(x, y, -0.1, 0.85) or person(x, y, 0.1, 0.85),
        "sync": lambda x, y: in_ring(x, y, cx, cy, 0.14, 0.045) and not (abs(x - cx) < 0.05 and y < cy)
        or in_triangle(x, y, (cx + 0.02, cy - 0.2), (cx + 0.02, cy - 0.06), (cx + 0.11, cy - 0.13)),
        "sync_owner": lambda x, y: in_ring(x, y, cx, cy, 0.14, 0.045) or in_circle(x, y, cx, cy, 0.05),
        "sync_member": lambda x, y: in_ring(x, y, cx, cy, 0.14, 0.045) or near_segment(x, y, (cx - 0.06, cy),
                                                                                        (cx + 0.06, cy), 0.04),
        "clock": lambda x, y: in_ring(x, y, cx, cy, 0.15, 0.04) or near_segment(x, y, (cx, cy), (cx, cy - 0.09), 0.04)
        or near_segment(x, y, (cx, cy), (cx + 0.07, cy), 0.04),
        "device": lambda x, y: (in_round_rect(x, y, cx - 0.15, cy - 0.12, cx + 0.15, cy + 0.07, 0.02)
                                and not in_round_rect(x, y, cx - 0.11, cy - 0.08, cx + 0.11, cy + 0.03, 0.0))
        or in_round_rect(x, y, cx - 0.08, cy + 0.1, cx + 0.08, cy + 0.13, 0.0),
        "mail": lambda x, y: (in_round_rect(x, y, cx - 0.15, cy - 0.1, cx + 0.15, cy + 0.1, 0.01)
                              and not near_segment(x, y, (cx - 0.15, cy - 0.1), (cx, cy + 0.02), 0.035)
                              and not near_segment(x, y, (cx + 0.15, cy - 0.1), (cx, cy + 0.02), 0.035)),
        "phone": lambda x, y: in_round_rect(x, y, cx - 0.08, cy - 0.15, cx + 0.08, cy + 0.15, 0.03)
        and not in_round_rect(x, y, cx - 0.05, cy - 0.11, cx + 0.05, cy + 0.08, 0.0),
        "notice": lambda x, y: in_triangle(x, y, (cx, cy - 0.15), (cx - 0.13, cy + 0.09), (cx + 0.13, cy + 0.09))
        or in_circle(x, y, cx, cy + 0.12, 0.035),
        "transfer": lambda x, y: near_segment(x, y, (cx - 0.14, cy), (cx + 0.04, cy), 0.06)
        or in_triangle(x, y, (cx + 0.02, cy - 0.1), (cx + 0.02, cy + 0.1), (cx + 0.15, cy)),
        "upload": lambda x, y: near_segment(x, y, (cx, cy + 0.14), (cx, cy - 0.02), 0.06)
        or in_triangle(x, y, (cx - 0.1, cy), (cx + 0.1, cy), (cx, cy - 0.14)),
        "manual_user": lambda x, y: person(x, y) or in_round_rect(x, y, cx + 0.1, cy + 0.04, cx + 0.18, cy + 0.12, 0),
        "auto_user": lambda x, y: person(x, y) or in_ring(x, y, cx + 0.14, cy + 0.08, 0.06, 0.025),
    }
    return shapes[kind]


def folder(colour, emblem_kind=None):
    body = shade_of(colour)
    back = shade_of(darker(colour, 0.82))
    edge = shade_of(darker(colour, 0.6))
    layers = [
        (lambda x, y: in_round_rect(x, y, 0.06, 0.16, 0.46, 0.36, 0.05), edge),
        (lambda x, y: in_round_rect(x, y, 0.075, 0.175, 0.445, 0.345, 0.04), back),
        (lambda x, y: in_round_rect(x, y, 0.04, 0.26, 0.96, 0.88, 0.06), edge),
        (lambda x, y: in_round_rect(x, y, 0.055, 0.275, 0.945, 0.865, 0.05), body),
    ]
    if emblem_kind is not None:
        layers.append((emblem(emblem_kind), shade_of("ffffff")))
    return layers


def page(band_colour, mark=None):
    paper = shade_of("fbfbfb")
    edge = shade_of("8f9aa6")
    fold = shade_of("d4dae1")

    def sheet(x, y):
        return 0.16 <= x <= 0.84 and 0.06 <= y <= 0.94 and (x - 0.62) <= (y - 0.06)

    def sheet_inner(x, y):
        return 0.18 <= x <= 0.82 and 0.08 <= y <= 0.92 and (x - 0.62) <= (y - 0.06) - 0.03

    layers = [
        (sheet, edge),
        (sheet_inner, paper),
        (lambda x, y: in_triangle(x, y, (0.62, 0.06), (0.62, 0.28), (0.84, 0.28)), fold),
    ]
    if band_colour is not None:
        layers.append((lambda x, y: 0.18 <= x <= 0.82 and 0.56 <= y <= 0.8, shade_of(band_colour)))
        # three light text lines above the band
        for row in (0.36, 0.43, 0.5):
            layers.append((lambda x, y, row=row: 0.26 <= x <= 0.74 and row <= y <= row + 0.03, shade_of("c3cad3")))
    if mark is not None:
        layers.append((mark, shade_of("ffffff")))
    return layers


def cloud():
    blue = shade_of("3d8fe0")
    edge = shade_of("2a6db3")

    def body(x, y, grow=0.0):
        return (in_circle(x, y, 0.36, 0.55, 0.2 + grow) or in_circle(x, y, 0.58, 0.45, 0.25 + grow)
                or in_circle(x, y, 0.78, 0.6, 0.15 + grow)
                or in_round_rect(x, y, 0.16 - grow, 0.55, 0.9 + grow, 0.75 + grow, 0.1))

    return [(lambda x, y: body(x, y, 0.02), edge), (body, blue)]


def shield():
    green = shade_of("2f9a6a")
    edge = shade_of("1f6f4b")

    def outline(x, y, inset=0.0):
        top, bottom = 0.08 + inset, 0.94 - inset
        if y < top or y > bottom:
            return False
        half = 0.38 - inset if y < 0.55 else (0.38 - inset) * (bottom - y) / (bottom - 0.55)
        return abs(x - 0.5) <= half

    return [(outline, edge), (lambda x, y: outline(x, y, 0.04), green),
            (lambda x, y: in_circle(x, y, 0.5, 0.42, 0.1) or in_round_rect(x, y, 0.46, 0.42, 0.54, 0.68, 0), shade_of("ffffff"))]


def file_mark(kind):
    def letter_box(x, y):
        return 0.3 <= x <= 0.7 and 0.58 <= y <= 0.78

    marks = {
        "word": lambda x, y: letter_box(x, y) and (near_segment(x, y, (0.34, 0.61), (0.42, 0.75), 0.04)
                                                   or near_segment(x, y, (0.42, 0.75), (0.5, 0.63), 0.04)
                                                   or near_segment(x, y, (0.5, 0.63), (0.58, 0.75), 0.04)
                                                   or near_segment(x, y, (0.58, 0.75), (0.66, 0.61), 0.04)),
        "excel": lambda x, y: near_segment(x, y, (0.38, 0.61), (0.62, 0.76), 0.05)
        or near_segment(x, y, (0.62, 0.61), (0.38, 0.76), 0.05),
        "powerpoint": lambda x, y: near_segment(x, y, (0.42, 0.6), (0.42, 0.77), 0.05)
        or (in_ring(x, y, 0.47, 0.65, 0.07, 0.04) and x >= 0.44),
        "pdf": lambda x, y: in_ring(x, y, 0.5, 0.68, 0.08, 0.035),
        "image": lambda x, y: in_triangle(x, y, (0.3, 0.78), (0.45, 0.6), (0.58, 0.78))
        or in_triangle(x, y, (0.48, 0.78), (0.6, 0.66), (0.72, 0.78)) or in_circle(x, y, 0.64, 0.62, 0.03),
        "movie": lambda x, y: in_triangle(x, y, (0.43, 0.6), (0.43, 0.77), (0.6, 0.685)),
        "sound": lambda x, y: in_circle(x, y, 0.45, 0.74, 0.04) or near_segment(x, y, (0.48, 0.74), (0.48, 0.6), 0.03)
        or near_segment(x, y, (0.48, 0.6), (0.58, 0.64), 0.03),
    }
    return marks.get(kind)


def spinner(step):
    """A ring of eight dots, the brightest moving one place per frame."""
    def layers():
        result = []
        for i in range(8):
            angle = 2 * math.pi * i / 8
            cx, cy = 0.5 + 0.32 * math.sin(angle), 0.5 - 0.32 * math.cos(angle)
            age = (step - i) % 8
            level = 0.25 + 0.75 * (1 - age / 8.0)
            colour = tuple(0.35 + (1 - level) * 0.6 for _ in range(3)) + (1.0,)
            result.append((lambda x, y, cx=cx, cy=cy: in_circle(x, y, cx, cy, 0.1), colour))
        return result

    return layers()


# ---- badges --------------------------------------------------------------------

BADGE_SYMBOLS = {
    "Share": ("2f9a4f", lambda x, y: in_circle(x, y, 0.3, 0.5, 0.1) or in_circle(x, y, 0.7, 0.28, 0.1)
              or in_circle(x, y, 0.7, 0.72, 0.1) or near_segment(x, y, (0.3, 0.5), (0.7, 0.28), 0.07)
              or near_segment(x, y, (0.3, 0.5), (0.7, 0.72), 0.07)),
    "Attach": ("3a78c8", lambda x, y: (in_ring(x, y, 0.5, 0.36, 0.17, 0.07) and y <= 0.36)
               or (in_ring(x, y, 0.5, 0.62, 0.17, 0.07) and y >= 0.62)
               or (abs(x - 0.365) <= 0.035 and 0.36 <= y <= 0.62) or (abs(x - 0.635) <= 0.035 and 0.36 <= y <= 0.62)
               or (abs(x - 0.5) <= 0.03 and 0.34 <= y <= 0.66)),
    "AutoDelete": ("d9483b", lambda x, y: in_ring(x, y, 0.5, 0.52, 0.3, 0.08)
                   or near_segment(x, y, (0.5, 0.52), (0.5, 0.33), 0.08)
                   or near_segment(x, y, (0.5, 0.52), (0.64, 0.6), 0.08)),
    "ViewOnly": ("6b7785", lambda x, y: (in_circle(x, y, 0.5, 0.82, 0.42) and in_circle(x, y, 0.5, 0.18, 0.42)
                                         and not (in_circle(x, y, 0.5, 0.86, 0.36) and in_circle(x, y, 0.5, 0.14, 0.36)))
                 or in_circle(x, y, 0.5, 0.5, 0.12)),
    "Update": ("f08a1c", lambda x, y: in_triangle(x, y, (0.5, 0.18), (0.25, 0.5), (0.75, 0.5))
               or (abs(x - 0.5) <= 0.09 and 0.45 <= y <= 0.8)),
}


def badge(symbols):
    width = 20 * len(symbols)

    def shade(px, py):
        slot = int(px // 20)
        if slot >= len(symbols):
            return None
        x, y = (px - slot * 20) / 20.0, py / 20.0
        colour, mark = BADGE_SYMBOLS[symbols[slot]]
        if not in_round_rect(x, y, 0.06, 0.06, 0.94, 0.94, 0.2):
            return None
        if mark(x, y):
            return shade_of("ffffff")
        if not in_round_rect(x, y, 0.1, 0.1, 0.9, 0.9, 0.17):
            return shade_of(darker(colour, 0.7))
        return shade_of(colour)

    return width, render(width, 20, shade)


# ---- run states ------------------------------------------------------------------

def state_icon(colour, mark):
    def shade(px, py):
        # 19 x 16: a 14-point disc centred vertically at the left
        x, y = (px - 2.5) / 14.0, (py - 1.0) / 14.0
        if not in_circle(x, y, 0.5, 0.5, 0.5):
            return None
        if mark(x, y):
            return shade_of("ffffff")
        if not in_circle(x, y, 0.5, 0.5, 0.44):
            return shade_of(darker(colour, 0.72))
        return shade_of(colour)

    return render(19, 16, shade)


STATES = {
    "icnRunning": ("52a934", lambda x, y: in_triangle(x, y, (0.38, 0.26), (0.38, 0.74), (0.74, 0.5))),
    "icnComplete": ("ff6f0d", lambda x, y: near_segment(x, y, (0.27, 0.52), (0.44, 0.7), 0.13)
                    or near_segment(x, y, (0.44, 0.7), (0.74, 0.33), 0.13)),
    "icnIncomplete": ("147ca5", lambda x, y: (abs(x - 0.5) <= 0.07 and 0.22 <= y <= 0.58)
                      or in_circle(x, y, 0.5, 0.74, 0.08)),
    "icnWait": ("147ca5", lambda x, y: in_ring(x, y, 0.5, 0.5, 0.3, 0.09)
                or near_segment(x, y, (0.5, 0.5), (0.5, 0.3), 0.09) or near_segment(x, y, (0.5, 0.5), (0.64, 0.5), 0.09)),
    "icnExcluded": ("147ca5", lambda x, y: near_segment(x, y, (0.3, 0.3), (0.7, 0.7), 0.13)
                    or near_segment(x, y, (0.7, 0.3), (0.3, 0.7), 0.13)),
    "icnNodifference": ("ff6f0d", lambda x, y: (0.26 <= x <= 0.74) and (0.33 <= y <= 0.44 or 0.56 <= y <= 0.67)),
    "icnUnexecuted": ("999999", lambda x, y: 0.26 <= x <= 0.74 and 0.43 <= y <= 0.57),
}


# ---- the tables ------------------------------------------------------------------

FOLDERS = {
    "icnFolder": ("f2c14e", None),
    "icnAutoBackupFolder": ("5b9be6", "clock"),
    "icnManualBackupFolder": ("5b9be6", "device"),
    "icnFtpUploadFolder": ("8c7ae6", "upload"),
    "icnGroupFolder": ("4fb07a", "group"),
    "icnNoticeFolder": ("e6a23c", "notice"),
    "icnMailUploadFolder": ("8c7ae6", "mail"),
    "icnMyFolder": ("f2a33a", "my"),
    "icnSmartPhoneFolder": ("5bb3c4", "phone"),
    "icnTransferFolder": ("5bb3c4", "transfer"),
    "icnSyncFolderRoot": ("3fa7a0", "sync"),
    "icnSyncFolderAuth": ("3fa7a0", "sync_owner"),
    "icnSyncFolderPart": ("3fa7a0", "sync_member"),
    "icnManualUserFolder": ("7d93b0", "manual_user"),
    "icnAutoUserFolder": ("7d93b0", "auto_user"),
}

FILES = {
    "icnThumbDefault": (None, None),
    "icnFile": ("9aa5b1", None),
    "icnWord": ("2b5fb4", "word"),
    "icnExcel": ("1f7a45", "excel"),
    "icnPowerpoint": ("d0502a", "powerpoint"),
    "icnPdf": ("c8302c", "pdf"),
    "icnImage": ("8a56c2", "image"),
    "icnMovie": ("3b3f4a", "movie"),
    "icnSound": ("1f8f94", "sound"),
}


def main():
    icons = {}
    for name, (colour, kind) in FOLDERS.items():
        icons[name] = folder(colour, kind)
    for name, (colour, kind) in FILES.items():
        icons[name] = page(colour, file_mark(kind) if kind else None)
    icons["icnOnlineStorage"] = cloud()
    icons["icnSecurityArea"] = shield()

    for name, layers in icons.items():
        save(name, 70, 70, draw(70, 70, layers))
        save(name + "Small", 20, 20, draw(20, 20, layers))
    # The storage pickers' top rows ask for the two area pictures as "...Large".
    for name in ("icnOnlineStorage", "icnSecurityArea"):
        save(name + "Large", 70, 70, draw(70, 70, icons[name]))

    for step, suffix in enumerate([""] + ["_%d" % i for i in range(1, 7)]):
        save("icnRunning2" + suffix, 20, 20, draw(20, 20, spinner(step)))

    singles = ["Share", "Attach", "AutoDelete", "ViewOnly"]
    for symbol in singles + ["Update"]:
        width, pixels = badge([symbol])
        save("icn%sBadge" % symbol, width, 20, pixels)
    # every combination of two or more, symbols in the fixed order
    for mask in range(1, 16):
        chosen = [s for i, s in enumerate(singles) if mask & (1 << i)]
        if len(chosen) < 2:
            continue
        width, pixels = badge(chosen)
        save("icnBadge" + "".join(chosen), width, 20, pixels)

    for name, (colour, mark) in STATES.items():
        save(name, 19, 16, state_icon(colour, mark))


if __name__ == "__main__":
    os.chdir(os.path.dirname(os.path.abspath(__file__)))
    main()
