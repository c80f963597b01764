#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# How blocky a picture is: the share (percent) of its 2x2 blocks, aligned on
# its even pixels, whose four pixels are all the same colour. A picture
# doubled pixel by pixel is all such blocks; one drawn at its own resolution
# has edges, gradients and lines that cut through them.
#   convert PICTURE ppm:- | crispness.py
import sys


def read_ppm(data):
    # P6, width, height, maxval, one whitespace, then the pixels.
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at : at + 1].isspace():
            at += 1
        if data[at : at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end : end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or int(fields[3]) > 255:
        sys.exit("crispness.py: wants an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1 : at + 1 + 3 * width * height]


def main():
    width, height, pixels = read_ppm(sys.stdin.buffer.read())
    stride = 3 * width
    blocks = same = 0
    for y in range(0, height - 1, 2):
        top = y * stride
        bottom = top + stride
        for x in range(0, 3 * (width - 1), 6):
            a = pixels[top + x : top + x + 3]
            blocks += 1
            if (
                a == pixels[top + x + 3 : top + x + 6]
                and a == pixels[bottom + x : bottom + x + 3]
                and a == pixels[bottom + x + 3 : bottom + x + 6]
            ):
                same += 1
    if blocks == 0:
        sys.exit("crispness.py: the picture is smaller than a block")
    print(f"{100.0 * same / blocks:.1f}")


main()
