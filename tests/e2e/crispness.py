#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# How blocky a picture is: the share (percent) of its rows and columns that
# repeat the one before, pixel for pixel. A picture enlarged pixel by pixel
# repeats lines in the share the enlargement adds (half of them at 2, a third
# at 1.5); one drawn at its own resolution has edges, gradients and curves
# that change from each line to the next.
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
    if width < 2 or height < 2:
        sys.exit("crispness.py: the picture is smaller than two lines")
    stride = 3 * width
    rows = [pixels[y * stride : (y + 1) * stride] for y in range(height)]
    columns = [b"".join(row[3 * x : 3 * x + 3] for row in rows) for x in range(width)]
    repeated = sum(rows[i] == rows[i - 1] for i in range(1, height))
    repeated += sum(columns[i] == columns[i - 1] for i in range(1, width))
    print(f"{100.0 * repeated / (height - 1 + width - 1):.1f}")


main()
