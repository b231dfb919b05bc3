#!/usr/bin/env python3
"""Draws the client's own control images into resources/images/.

Plain standard-library Python (zlib + struct): every picture is drawn from
simple shapes with 4x4 supersampling and written as an RGBA PNG. Run it again
after changing a shape; the PNG files are committed."""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "images")
SS = 4  # supersampling factor


def write_png(path, width, height, pixels):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixels[y * width + x])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def render(width, height, shade):
    """shade(x, y) -> (r, g, b, a) in 0..1 for a point in image units, or None."""
    pixels = []
    for py in range(height):
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    c = shade(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    if c is None:
                        continue
                    r, g, b, a = c
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            a = acc[3] / n
            if a <= 0:
                pixels.append((0, 0, 0, 0))
                continue
            pixels.append(tuple(int(round(v / acc[3] * 255)) for v in acc[:3]) + (int(round(a * 255)),))
    return pixels


def rounded_box(x, y, w, h, radius):
    """True when the point lies inside a rounded rectangle of the given size."""
    cx = min(max(x, radius), w - radius)
    cy = min(max(y, radius), h - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def button(width, height, top, bottom, edge, glyph=None, glyph_colour="ffffff"):
    top_c, bottom_c, edge_c, glyph_c = map(hex_rgb, (top, bottom, edge, glyph_colour))
    radius = min(6.0, height / 3.0)

    def shade(x, y):
        if not rounded_box(x, y, width, height, radius):
            return None
        if not rounded_box(x - 1, y - 1, width - 2, height - 2, radius - 1):
            return edge_c + (1.0,)
        if glyph is not None and glyph(x, y):
            return glyph_c + (1.0,)
        t = y / height
        return tuple(top_c[i] * (1 - t) + bottom_c[i] * t for i in range(3)) + (1.0,)

    return render(width, height, shade)


def cross_glyph(width, height, size, thickness):
    cx, cy = width / 2.0, height / 2.0

    def inside(x, y):
        dx, dy = x - cx, y - cy
        if abs(dx) > size or abs(dy) > size:
            return False
        return abs(dx - dy) < thickness or abs(dx + dy) < thickness

    return inside


def last_page_glyph(width, height):
    cx, cy = width / 2.0, height / 2.0

    def inside(x, y):
        dx, dy = x - cx, y - cy
        # a right-pointing triangle followed by a bar
        if -5 <= dx <= 2 and abs(dy) <= (2 - dx) * 0.75:
            return True
        return 3.5 <= dx <= 5.5 and abs(dy) <= 5.5

    return inside


def csv_glyph(width, height):
    # three small rows of cells on the left of the button
    def inside(x, y):
        if not (8 <= x <= 24 and height / 2 - 7 <= y <= height / 2 + 7):
            return False
        gx = (x - 8) % 6
        gy = (y - (height / 2 - 7)) % 5
        return gx < 4.5 and gy < 3.5

    return inside


def loading():
    size = 110
    c = size / 2.0
    outer, inner = 40.0, 28.0
    dot = hex_rgb("2f7fd8")
    track = hex_rgb("dbe6f3")

    def shade(x, y):
        dx, dy = x - c, y - c
        r = math.hypot(dx, dy)
        if r > outer or r < inner:
            return None
        # the arc fades from the top, clockwise, over three quarters of the ring
        angle = (math.atan2(dx, -dy) / (2 * math.pi)) % 1.0
        if angle > 0.75:
            return track + (1.0,)
        t = angle / 0.75
        return tuple(dot[i] * (1 - t) + track[i] * t for i in range(3)) + (1.0,)

    return render(size, size, shade)


def app_icon(size, transmitting):
    """The client's icon: a white cloud on a blue rounded square; while runs
    are going, an orange badge with an up and a down arrow."""
    top, bottom = hex_rgb("4a90e2"), hex_rgb("1f5fae")
    white = hex_rgb("ffffff")
    badge = hex_rgb("f08a24")
    u = size / 32.0
    radius = 7 * u
    blobs = [(12 * u, 18 * u, 5.5 * u), (18 * u, 14 * u, 7 * u), (23.5 * u, 18.5 * u, 5 * u)]

    def in_cloud(x, y):
        if 8 * u <= x <= 26 * u and 17 * u <= y <= 23.5 * u:
            return True
        return any((x - cx) ** 2 + (y - cy) ** 2 <= r ** 2 for cx, cy, r in blobs)

    def in_badge(x, y):
        return (x - 24 * u) ** 2 + (y - 24 * u) ** 2 <= (7.5 * u) ** 2

    def in_arrows(x, y):
        # an up arrow on the left half of the badge, a down arrow on the right
        dx, dy = x - 24 * u, y - 24 * u
        up = -3.2 * u <= dx <= -0.6 * u and (abs(dx + 1.9 * u) <= 0.6 * u and -1 * u <= dy <= 4 * u or
                                              -4 * u <= dy <= -1 * u and abs(dx + 1.9 * u) <= (dy + 4 * u) * 0.55)
        down = 0.6 * u <= dx <= 3.2 * u and (abs(dx - 1.9 * u) <= 0.6 * u and -4 * u <= dy <= 1 * u or
                                              1 * u <= dy <= 4 * u and abs(dx - 1.9 * u) <= (4 * u - dy) * 0.55)
        return up or down

    def shade(x, y):
        if transmitting and in_badge(x, y):
            return (white if in_arrows(x, y) else badge) + (1.0,)
        if not rounded_box(x, y, size, size, radius):
            return None
        if in_cloud(x, y):
            return white + (1.0,)
        t = y / size
        return tuple(top[i] * (1 - t) + bottom[i] * t for i in range(3)) + (1.0,)

    return render(size, size, shade)


def round_icon(size, colour, glyph):
    """A filled circle with a white glyph; glyph(dx, dy) in units of the radius."""
    c = size / 2.0
    radius = size / 2.0 - 1.0
    fill = hex_rgb(colour)
    white = (1.0, 1.0, 1.0)

    def shade(x, y):
        dx, dy = (x - c) / radius, (y - c) / radius
        if dx * dx + dy * dy > 1.0:
            return None
        if glyph(dx, dy):
            return white + (1.0,)
        return fill + (1.0,)

    return render(size, size, shade)


def info_glyph(dx, dy):
    # a dot above a bar
    if dx * dx + (dy + 0.45) ** 2 <= 0.12 ** 2:
        return True
    return abs(dx) <= 0.1 and -0.2 <= dy <= 0.55


def batsu_glyph(dx, dy):
    if abs(dx) > 0.5 or abs(dy) > 0.5:
        return False
    return abs(dx - dy) < 0.13 or abs(dx + dy) < 0.13


def save(name, width, height, pixels):
    write_png(os.path.join(OUT, name + ".png"), width, height, pixels)


def main():
    os.makedirs(OUT, exist_ok=True)
    save("imgLoading", 110, 110, loading())

    blue = ("5b9be6", "2e6fc0", "245a9e")
    blue_over = ("7db2ee", "3f82d4", "2a66b0")
    grey = ("e4e4e4", "cfcfcf", "b5b5b5")

    w, h = 24, 24
    cross = cross_glyph(w, h, 5.5, 1.3)
    save("imgBtnClSm", w, h, button(w, h, *blue, glyph=cross))
    save("imgBtnClSmOv", w, h, button(w, h, *blue_over, glyph=cross))
    save("imgBtnClSmIvd", w, h, button(w, h, *grey, glyph=cross, glyph_colour="9a9a9a"))

    w, h = 28, 24
    last = last_page_glyph(w, h)
    save("btnPagingLast", w, h, button(w, h, *blue, glyph=last))
    save("btnPagingLastOver", w, h, button(w, h, *blue_over, glyph=last))
    save("btnPagingLastInvalid", w, h, button(w, h, *grey, glyph=last, glyph_colour="9a9a9a"))

    w, h = 120, 30
    csv = csv_glyph(w, h)
    save("imgBtnCsvOut", w, h, button(w, h, *blue, glyph=csv))
    save("imgBtnCsvOutOv", w, h, button(w, h, *blue_over, glyph=csv))
    save("imgBtnCsvOutIvd", w, h, button(w, h, *grey, glyph=csv, glyph_colour="9a9a9a"))

    # The tray icon and the application icon, plain and while runs are going.
    save("app", 32, 32, app_icon(32, False))
    save("appTransmitting", 32, 32, app_icon(32, True))
    save("QVD", 128, 128, app_icon(128, False))
    save("QVDTransmitting", 128, 128, app_icon(128, True))

    # Dialog buttons; the dialogs draw their titles over them.
    red = ("e0605a", "c23a33", "9e2a25")
    red_over = ("ea7d77", "d24c45", "ad332d")
    w, h = 120, 34
    save("btnCancel2", w, h, button(w, h, *grey))
    save("btnCancel2Over", w, h, button(w, h, "ececec", "d9d9d9", "b5b5b5"))
    save("btnDelete2", w, h, button(w, h, *red))
    save("btnDelete2Over", w, h, button(w, h, *red_over))
    w, h = 100, 30
    save("btnCancel", w, h, button(w, h, *grey))
    save("btnCancelOver", w, h, button(w, h, "ececec", "d9d9d9", "b5b5b5"))
    w, h = 133, 33
    save("btnDetailScreen", w, h, button(w, h, *blue))
    save("btnDetailScreenOver", w, h, button(w, h, *blue_over))

    # Dialog icons.
    save("imgInformation", 48, 48, round_icon(48, "2f7fd8", info_glyph))
    save("imgBatsu", 48, 48, round_icon(48, "d9423b", batsu_glyph))


if __name__ == "__main__":
    main()
