#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks the program's sounds against their table: format, length, loudness.

  check.py [FOLDER]      FOLDER defaults to resources/sounds

For every sound: the WAVE's format tag, channels, rate, bits, data length
and its length in seconds. PCM lengths come from the data size; MPEG Layer 3
lengths are the fact chunk's sample count, and ffmpeg decodes the data to
make sure it holds that many samples after the coder's delay. Voice lines
also get their loudness as the eye sees it: the peak of each 20 ms window,
on the 0 to 32768 scale (8000 starts the glow, 13000 is full glow).
Exits non-zero when a sound is missing, has the wrong format, or is more
than 3% off its length.
"""
import os
import struct
import subprocess
import sys

PCM, MP3 = 0x0001, 0x0055
# name: (format tag, channels, rate, bits, seconds, voice line)
TABLE = {
    "BEEP": (PCM, 1, 11025, 8, 0.6, False),
    "STARTUP": (MP3, 1, 11025, 0, 1.9, False),
    "SHUTDOWN": (MP3, 1, 11025, 0, 1.9, False),
    "SLAP": (MP3, 1, 11025, 0, 0.5, False),
    "EXPLOSION": (MP3, 1, 11025, 0, 3.7, False),
    "PLOUF": (MP3, 1, 11025, 0, 0.5, False),
    "PROCESSING": (MP3, 1, 11025, 0, 11.1, False),
    "LOCKDOOR": (PCM, 1, 22050, 8, 2.3, False),
    "SLIDEDOOR": (PCM, 2, 22050, 16, 0.6, False),
    "JUST_WHAT": (MP3, 1, 11025, 0, 2.6, True),
    "STOP_DAVE": (MP3, 1, 11025, 0, 10.4, True),
    "MY_MIND_IS_GOING": (MP3, 1, 11025, 0, 19.7, True),
    "HELLO_DAVE": (MP3, 1, 11025, 0, 3.0, True),
    "I_CANNOT_DO_THAT": (MP3, 1, 11025, 0, 3.9, True),
    "JUST_ONE_MOMENT": (MP3, 1, 11025, 0, 1.1, True),
    "INFO_COMPLETED": (MP3, 1, 11025, 0, 1.8, True),
    "GOOD_AFTERNOON": (MP3, 1, 11025, 0, 50.6, True),
    "DAISY": (MP3, 1, 11025, 0, 53.8, True),
}
# LAME's encoder delay (576) plus the layer 3 decoder's own (529), in samples.
CODER_DELAY = 1105
WINDOW = 0.020
GLOW_START, GLOW_FULL = 8000, 13000


def read_wave(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a RIFF WAVE")
    if struct.unpack_from("<I", data, 4)[0] != len(data) - 8:
        raise ValueError("RIFF size does not match the file")
    parts, order, pos = {}, [], 12
    while pos + 8 <= len(data):
        cid = data[pos:pos + 4].decode("latin-1")
        size = struct.unpack_from("<I", data, pos + 4)[0]
        parts[cid] = data[pos + 8:pos + 8 + size]
        order.append(cid)
        pos += 8 + size + (size & 1)
    return parts, order


def decode(path):
    """Mono 16-bit samples as decoded, nothing cut."""
    raw = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-acodec", "pcm_s16le", "-"],
                         check=True, capture_output=True).stdout
    return struct.unpack("<%dh" % (len(raw) // 2), raw)


def pcm_samples(parts, channels, bits):
    body = parts["data"]
    if bits == 8:
        return [b - 128 << 8 for b in body[::channels]]
    return list(struct.unpack("<%dh" % (len(body) // 2), body))[::channels]


def loudness(samples, rate):
    n = int(rate * WINDOW)
    peaks = [max(abs(v) for v in samples[i:i + n]) for i in range(0, len(samples) - n + 1, n)]
    above = lambda level: sum(p >= level for p in peaks) / len(peaks)
    return max(peaks), above(GLOW_START), above(GLOW_FULL)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "resources", "sounds")
    failures = 0
    print(f"{'sound':<17} {'tag':>6} {'ch':>2} {'rate':>5} {'bits':>4} {'data':>7} {'kbit/s':>6} "
          f"{'length':>7} {'table':>6} {'off':>6}  {'max peak':>8} {'>=8000':>6} {'>=13000':>7}")
    for name, (tag, channels, rate, bits, want, is_voice) in TABLE.items():
        path = os.path.join(folder, name + ".wav")
        problems = []
        try:
            parts, order = read_wave(path)
        except (OSError, ValueError) as e:
            print(f"{name:<17} FAILED: {e}")
            failures += 1
            continue
        fmt = parts.get("fmt ", b"")
        got_tag, got_ch, got_rate, _, align, got_bits = struct.unpack_from("<HHIIHH", fmt)
        data_len = len(parts.get("data", b""))
        if (got_tag, got_ch, got_rate) != (tag, channels, rate) or (tag == PCM and got_bits != bits):
            problems.append(f"format {got_tag:#06x}/{got_ch}/{got_rate}/{got_bits}")
        if [c for c in order if c not in ("fmt ", "fact", "data")]:
            problems.append("extra chunks " + ",".join(order))
        if tag == PCM:
            frames = data_len // align
            seconds = frames / got_rate
            samples = pcm_samples(parts, got_ch, got_bits)
        else:
            if "fact" not in parts:
                problems.append("no fact chunk")
                frames = 0
            else:
                frames = struct.unpack_from("<I", parts["fact"])[0]
            if len(fmt) < 30 or struct.unpack_from("<H", fmt, 28)[0] != CODER_DELAY:
                problems.append("codec delay field is not %d" % CODER_DELAY)
            decoded = decode(path)
            if len(decoded) < CODER_DELAY + frames:
                problems.append(f"decodes to {len(decoded)} samples, fewer than delay + fact")
            samples = decoded[CODER_DELAY:CODER_DELAY + frames]
            seconds = frames / got_rate
        kbits = data_len * 8 / seconds / 1000 if seconds else 0
        off = (seconds - want) / want
        if abs(off) > 0.03:
            problems.append("length off by more than 3%")
        peak, warm, full = loudness(samples, got_rate) if samples else (0, 0, 0)
        level = f"{peak:>8} {warm:>6.0%} {full:>7.0%}" if is_voice else f"{peak:>8}"
        print(f"{name:<17} {got_tag:#06x} {got_ch:>2} {got_rate:>5} {got_bits:>4} {data_len:>7} {kbits:>6.1f} "
              f"{seconds:>7.3f} {want:>6.1f} {off:>+6.1%}  {level}" + ("  FAILED: " + "; ".join(problems) if problems else ""))
        failures += bool(problems)
    print("all sounds match their table" if not failures else f"{failures} sound(s) do not match their table")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
