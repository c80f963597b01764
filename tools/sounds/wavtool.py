#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Small RIFF WAVE fixes that ffmpeg and sox do not do for us.

  wavtool.py set-fact FILE SAMPLES   keep only fmt/fact/data chunks and make
                                     the fact chunk hold SAMPLES (the number
                                     of samples before encoding, so a player
                                     can cut the MP3 coder's delay and tail);
                                     for MPEG Layer 3 the format's codec
                                     delay field says how many decoded
                                     samples come before the first one
  wavtool.py samples FILE            print the number of sample frames of a
                                     PCM WAVE
"""
import struct
import sys

# LAME's encoder delay (576) plus the layer 3 decoder's own (529); ffmpeg
# writes a fixed 1393 in the format's codec delay field, which is not it.
MP3_DELAY = 1105


def chunks(data):
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit("not a RIFF WAVE file")
    pos = 12
    while pos + 8 <= len(data):
        cid = data[pos:pos + 4]
        size = struct.unpack_from("<I", data, pos + 4)[0]
        yield cid, data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)


def set_fact(path, samples):
    with open(path, "rb") as f:
        data = f.read()
    kept = {cid: body for cid, body in chunks(data) if cid in (b"fmt ", b"data")}
    if b"fmt " not in kept or b"data" not in kept:
        raise SystemExit(f"{path}: fmt or data chunk missing")
    fmt = bytearray(kept[b"fmt "])
    if struct.unpack_from("<H", fmt)[0] == 0x55 and len(fmt) >= 30:
        struct.pack_into("<H", fmt, 28, MP3_DELAY)
    out = b""
    for cid, body in ((b"fmt ", bytes(fmt)), (b"fact", struct.pack("<I", samples)), (b"data", kept[b"data"])):
        out += cid + struct.pack("<I", len(body)) + body + (b"\0" if len(body) & 1 else b"")
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + len(out)) + b"WAVE" + out)


def pcm_samples(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = dict(chunks(data))
    channels, bits = struct.unpack_from("<H", parts[b"fmt "], 2)[0], struct.unpack_from("<H", parts[b"fmt "], 14)[0]
    return len(parts[b"data"]) // (channels * bits // 8)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "set-fact":
        set_fact(sys.argv[2], int(sys.argv[3]))
    elif len(sys.argv) == 3 and sys.argv[1] == "samples":
        print(pcm_samples(sys.argv[2]))
    else:
        raise SystemExit(__doc__)
