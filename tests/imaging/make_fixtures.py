#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the small PNG files the imaging tests load from the test resources.

Run from anywhere: python3 tests/imaging/make_fixtures.py
The pixel values are the ones the tests expect; change both together.
"""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, color_type, rows, extra=(), plte=None, trns=None, row_filter=0):
    """rows: a list of bytes per row, already in the colour type's layout."""
    head = b"\x89PNG\r\n\x1a\n"
    ihdr = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    out = head + chunk(b"IHDR", ihdr)
    for kind, data in extra:
        out += chunk(kind, data)
    if plte is not None:
        out += chunk(b"PLTE", plte)
    if trns is not None:
        out += chunk(b"tRNS", trns)
    raw = b""
    bpp = {2: 3, 3: 1, 6: 4}[color_type]
    for row in rows:
        if row_filter == 1:  # Sub: each byte minus the byte one pixel to the left
            row = bytes((row[i] - (row[i - bpp] if i >= bpp else 0)) & 255 for i in range(len(row)))
        raw += bytes([row_filter]) + row
    out += chunk(b"IDAT", zlib.compress(raw, 9))
    out += chunk(b"IEND", b"")
    return out


def rgba(pixels):
    return b"".join(bytes(p) for p in pixels)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# (R, G, B, A) as stored; the tests list the premultiplied bytes they expect.
SHADES = [
    (200, 200, 200, 128), (200, 200, 200, 255), (100, 100, 100, 1), (10, 20, 30, 0),
    (250, 100, 50, 255), (255, 255, 255, 254), (255, 128, 1, 2), (90, 180, 45, 200),
]


def main():
    os.makedirs(HERE, exist_ok=True)
    shades = png(4, 2, 6, [rgba(SHADES[:4]), rgba(SHADES[4:])])
    write("SHADES.png", shades)

    # Every colour value against every alpha: red = x, green = 255 - x,
    # blue = 7x mod 256, alpha = y.
    write("ALL_ALPHAS.png", png(256, 256, 6, [
        rgba([(x, 255 - x, (7 * x) & 255, y) for x in range(256)]) for y in range(256)], row_filter=1))

    # No alpha channel: loads opaque.
    write("OPAQUE_RGB.png", png(2, 1, 2, [bytes([250, 100, 50, 0, 0, 0])]))

    # Palette with a translucent entry.
    write("PALETTE.png", png(2, 1, 3, [bytes([0, 1])],
                             plte=bytes([200, 200, 200, 250, 100, 50]), trns=bytes([128])))

    # Gamma 1.0 with wide-gamut primaries: a converting decoder would change
    # every mid value. The colours must load as stored.
    gama = struct.pack(">I", 100000)
    chrm = struct.pack(">8I", 31270, 32900, 73470, 26530, 11590, 84400, 15660, 1770)
    write("GAMMA_ONE.png", png(4, 2, 6, [rgba(SHADES[:4]), rgba(SHADES[4:])],
                               extra=[(b"gAMA", gama), (b"cHRM", chrm)]))

    # Found by any case: "Fixture_Big".
    write("FIXTURE_BIG.png", png(200, 200, 6, [rgba([(0, 160, 0, 255)] * 200)] * 200))

    # Damaged resources.
    write("NOT_PNG.png", b"this is not an image\n")
    write("EMPTY.png", b"")
    write("TRUNCATED.png", shades[: shades.index(b"IDAT") + 12])
    idat = shades.index(b"IDAT")
    length = struct.unpack(">I", shades[idat - 4: idat])[0]
    crc_at = idat + 4 + length
    write("BAD_CRC.png", shades[:crc_at] + bytes([shades[crc_at] ^ 0xFF]) + shades[crc_at + 1:])
    big = png(200, 200, 6, [rgba([(x & 255, 0, 0, 255) for x in range(200)])] * 200)
    write("SHORT_DATA.png", big[: len(big) // 2])


if __name__ == "__main__":
    main()
