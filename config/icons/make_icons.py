#!/usr/bin/env python3
"""Draws the program's icons: a note page with ruled lines on a rounded teal square.

Run from anywhere; it writes the PNG files beside itself. Only the standard library is used
(zlib and struct), so the icons can be remade on any machine with Python 3.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
# Paths relative to this folder: the bundle icons, the desktop's hicolor sizes that the install
# rules place, and the two images the page shows (its logo and the editor's icon).
OUTPUTS = {"32x32.png": 32, "128x128.png": 128, "128x128@2x.png": 256, "icon.png": 512}
OUTPUTS.update({f"hicolor/{n}x{n}.png": n for n in (16, 24, 32, 48, 64, 128, 256, 512)})
OUTPUTS.update({"../../web/src/assets/corvela-logo.png": 200, "../../web/src/assets/corvela-editor-icon.png": 512})
SUPERSAMPLE = 4  # samples per axis and pixel, for smooth edges

TEAL = (31, 111, 115)
PAGE = (250, 248, 242)
FOLD = (214, 208, 194)
INK = (31, 111, 115)


def in_rounded_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def colour_at(x, y):
    """The colour at a point of the unit square, or None where the icon is transparent."""
    if not in_rounded_rect(x, y, 0.04, 0.04, 0.96, 0.96, 0.2):
        return None
    left, top, right, bottom, fold = 0.26, 0.18, 0.74, 0.82, 0.14
    if left <= x <= right and top <= y <= bottom:
        # The top right corner is folded over: the triangle beyond the diagonal is cut off,
        # the one inside it shows the back of the page.
        beyond = (x - (right - fold)) + (top + fold - y)
        if x > right - fold and y < top + fold:
            if beyond > fold:
                return TEAL
            return FOLD
        for line_y in (0.40, 0.52, 0.64):
            if abs(y - line_y) <= 0.025 and left + 0.07 <= x <= right - 0.07:
                return INK
        return PAGE
    return TEAL


def render(size):
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = bytearray([0])  # filter type None
        for px in range(size):
            r = g = b = a = 0
            for sy in range(n):
                for sx in range(n):
                    c = colour_at((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            if a:
                row += bytes((r // a, g // a, b // a, round(255 * a / (n * n))))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(size):
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(render(size), 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    for name, size in OUTPUTS.items():
        os.makedirs(os.path.dirname(os.path.join(HERE, name)), exist_ok=True)
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(png(size))
