#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the small sound fixtures of the sound tests into fixtures/.

The PCM files are computed here sample by sample, so their peaks are known
exactly (the tests state them). BURST_MP3 is a PCM burst encoded by ffmpeg
with libmp3lame into a WAVE of format 0x55; it is committed, so ffmpeg is
only needed to remake it.

  tests/sound/make_fixtures.py          remake the PCM fixtures
  tests/sound/make_fixtures.py --mp3    remake BURST_MP3 as well
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")


def chunk(cid, body):
    return cid + struct.pack("<I", len(body)) + body + (b"\0" if len(body) & 1 else b"")


def fmt_body(tag, channels, rate, bits, extra=b""):
    align = channels * bits // 8 if bits else 1
    body = struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits)
    return body + (struct.pack("<H", len(extra)) + extra if tag != 1 else b"")


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def pcm(channels, rate, bits, frames):
    """frames: list of tuples of ints, one per channel, in the file's own
    sample values (unsigned for 8 bits)."""
    code = "<" + ("B" if bits == 8 else "h") * channels
    data = b"".join(struct.pack(code, *f) for f in frames)
    return riff(chunk(b"fmt ", fmt_body(1, channels, rate, bits)), chunk(b"data", data))


def square(peak_pos, peak_neg, count):
    """A square wave of period 8 reaching +peak_pos and -peak_neg."""
    return [peak_pos if (i // 4) % 2 == 0 else -peak_neg for i in range(count)]


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# STEPS16: 16-bit mono 8 kHz, ten 40 ms segments, each a square wave with its
# own peak (+pos, -neg); a 40 ms level report sees the segment before it.
STEPS16_SEGMENTS = [(1000, 1000), (0, 32768), (0, 0), (16000, 100), (250, 0),
                    (32767, 32767), (100, 8000), (4000, 4000), (2000, 2000), (12345, 12345)]


def steps16():
    frames = []
    for pos, neg in STEPS16_SEGMENTS:
        frames += [(v,) for v in square(pos, neg, 320)]
    return pcm(1, 8000, 16, frames)


# STEREO8: 8-bit stereo 8 kHz, five 40 ms segments with (left, right) levels
# given as the byte's distance from the 128 midpoint.
STEREO8_SEGMENTS = [(-128, 0), (10, 127), (64, -64), (0, -1), (5, 3)]


def stereo8():
    frames = []
    for left, right in STEREO8_SEGMENTS:
        for i in range(320):
            sign = 1 if (i // 4) % 2 == 0 else 0  # the other half sits at the midpoint
            frames.append((128 + left * sign, 128 + right * sign))
    return pcm(2, 8000, 8, frames)


def main():
    os.makedirs(HERE, exist_ok=True)
    write("STEPS16.wav", steps16())
    write("STEREO8.wav", stereo8())
    # Lengths that fall on half milliseconds at 2 kHz: 1234.5 ms and 1235.5 ms.
    write("HALF_1234.wav", pcm(1, 2000, 8, [(128,)] * 2469))
    write("HALF_1235.wav", pcm(1, 2000, 8, [(128,)] * 2471))
    # 16-bit stereo 44.1 kHz, 1000 frames and a stray byte: 22.67 ms.
    data = riff(chunk(b"fmt ", fmt_body(1, 2, 44100, 16)), chunk(b"data", b"\0" * 4001))
    write("ODD_TAIL.wav", data)
    write("EMPTY.wav", pcm(1, 11025, 8, []))
    # Files that cannot be played.
    write("NOT_RIFF.wav", b"This is not a sound, only some text.\n")
    write("FLOAT32.wav", riff(chunk(b"fmt ", fmt_body(3, 1, 8000, 32)), chunk(b"data", b"\0" * 3200)))
    write("NO_DATA.wav", riff(chunk(b"fmt ", fmt_body(1, 1, 8000, 8))))
    mp3_fmt = fmt_body(0x55, 1, 11025, 0, struct.pack("<HIHHH", 1, 2, 576, 1, 0))
    write("MP3_GARBAGE.wav", riff(chunk(b"fmt ", mp3_fmt), chunk(b"fact", struct.pack("<I", 11025)),
                                  chunk(b"data", bytes((i * 37) & 0x7F for i in range(4000)))))
    if "--mp3" in sys.argv:
        burst_mp3()


def burst_mp3():
    """BURST_MP3: 11.025 kHz mono, 200 ms silence, 200 ms of a 441 Hz sine at
    half scale, 200 ms silence; 6615 samples before encoding."""
    rate = 11025
    frames = [(0,)] * 2205
    frames += [(int(round(16384 * math.sin(2 * math.pi * 441 * i / rate))),) for i in range(2205)]
    frames += [(0,)] * 2205
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "burst.wav")
        out = os.path.join(tmp, "burst_mp3.wav")
        with open(src, "wb") as f:
            f.write(pcm(1, rate, 16, frames))
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", src, "-c:a", "libmp3lame", "-b:a", "32k",
                        "-ar", str(rate), out], check=True)
        with open(out, "rb") as f:
            encoded = f.read()
    # Keep fmt and data, and count the samples before encoding in a fact
    # chunk so that the player can cut the coder's delay and padding.
    pos, kept = 12, {}
    while pos + 8 <= len(encoded):
        cid, size = encoded[pos:pos + 4], struct.unpack_from("<I", encoded, pos + 4)[0]
        kept[cid] = encoded[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    write("BURST_MP3.wav", riff(chunk(b"fmt ", kept[b"fmt "]), chunk(b"fact", struct.pack("<I", len(frames))),
                                chunk(b"data", kept[b"data"])))


if __name__ == "__main__":
    main()
