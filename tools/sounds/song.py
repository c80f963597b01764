#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Sings the machine's closing song: a waltz from a notes file, sung note by
note by the console's voice over a small organ, and slowing down and sinking
in pitch over its last bars as the power fails.

The voice is espeak-ng with a monotone copy of the console's voice variant,
one syllable per note at that note's pitch, stretched by sox to the note's
length. The organ (melody an octave above, bass on the first beat, chord on
the other two) is computed here. Writes a 22.05 kHz mono WAVE of exactly the
given length.
"""
import argparse
import math
import os
import shutil
import struct
import subprocess
import wave

RATE = 22050
SOX = ["sox", "-R", "-D", "-V1"]
NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
CHORDS = {"C": (0, 4, 7), "F": (5, 9, 0), "G": (7, 11, 2), "G7": (7, 11, 5), "D7": (2, 6, 0)}

LEAD = 0.35            # silence before the first note
TAIL = 0.9             # the last note's ring after its beats
SUNG_OCTAVES_DOWN = 2  # the written tune sits two octaves above a low voice
FADE_FROM = 60         # beat where the power starts to fail
SLOWEST = 2.3          # beat length at the very end, against the start
SINK = 4.0             # semitones lost by the last note's start
LAST_BEND = 300        # cents the last note slides down while held


def midi(name):
    return 12 * (int(name[-1]) + 1) + NOTE_INDEX[name[0]] + (1 if "#" in name else 0)


def freq(m):
    return 440.0 * 2 ** ((m - 69) / 12)


def read_notes(path):
    notes, chords = [], []
    for line in open(path, encoding="utf-8"):
        line = line.split("#", 1)[0].split()
        if not line:
            continue
        if line[0] == "chords":
            chords = line[1:]
        else:
            notes.append((line[0], midi(line[1]), int(line[2])))
    return notes, chords


def failing(beat, total):
    """How far the power has gone at a beat: 0 until FADE_FROM, 1 at the end."""
    return max(0.0, (beat - FADE_FROM) / (total - FADE_FROM))


def beat_factor(beat, total):
    return 1 + (SLOWEST - 1) * failing(beat, total) ** 1.5


def sink(beat, total):
    return -SINK * failing(beat, total) ** 1.7


def run(cmd):
    subprocess.run(cmd, check=True)


def sox_len(path):
    return float(subprocess.run(["soxi", "-D", path], check=True, capture_output=True, text=True).stdout)


class Organ:
    """Additive tones mixed into one float buffer."""

    def __init__(self, n):
        self.buf = [0.0] * n

    def tone(self, start, length, f0, f1, amp, partials, attack, release):
        phase = 0.0
        n = len(self.buf)
        for i in range(length):
            if start + i >= n:
                break
            t = i / length
            f = f0 + (f1 - f0) * t
            phase += 2 * math.pi * f / RATE
            env = min(1.0, i / (attack * RATE)) * min(1.0, (length - i) / (release * RATE))
            env *= 1 - 0.35 * t
            self.buf[start + i] += amp * env * sum(a * math.sin(k * phase) for k, a in partials)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--espeak-path", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--notes", required=True)
    ap.add_argument("--length", type=float, required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    os.makedirs(args.work, exist_ok=True)

    notes, chords = read_notes(args.notes)
    beats = sum(b for _, _, b in notes)
    if beats != 3 * len(chords):
        raise SystemExit(f"{args.notes}: {beats} beats but {len(chords)} bars of chords")

    # Beat lengths: even until the power fails, then longer and longer, so the
    # whole song, lead and ring included, fills the length exactly.
    factors = [beat_factor(k, beats) for k in range(beats)]
    unit = (args.length - LEAD - TAIL) / sum(factors)
    beat_start = [LEAD]
    for f in factors:
        beat_start.append(beat_start[-1] + unit * f)
    total = round(args.length * RATE)

    def at(beat):
        return round(beat_start[beat] * RATE)

    # The sung voice, one syllable per note.
    variant_dir = os.path.join(args.espeak_path, "espeak-ng-data", "voices", "!v")
    base = open(os.path.join(variant_dir, "vantrel"), encoding="utf-8").read()
    base = "\n".join(l for l in base.splitlines() if not l.startswith(("pitch", "name")))
    parts = []
    beat = 0
    for i, (syllable, m, b) in enumerate(notes):
        last = i == len(notes) - 1
        f = freq(m - 12 * SUNG_OCTAVES_DOWN + sink(beat, beats))
        # espeak-ng's monotone voice sounds 9 Hz below its pitch setting; sox
        # makes up the rounding.
        setting = round(f + 9)
        cents = 1200 * math.log2(f / (setting - 9))
        with open(os.path.join(variant_dir, "vsong"), "w", encoding="utf-8") as vf:
            vf.write(f"{base}\nname vsong\npitch {setting} {setting}\n")
        raw = os.path.join(args.work, f"n{i:02d}raw.wav")
        run(["espeak-ng", f"--path={args.espeak_path}", "-v", "en-us+vsong", "-s", "90", "-w", raw, syllable])
        dry = os.path.join(args.work, f"n{i:02d}dry.wav")
        run(SOX + [raw, dry, "silence", "1", "0.01", "-45d", "reverse", "silence", "1", "0.01", "-45d", "reverse"])
        slot = ((total if last else at(beat + b)) - at(beat)) / RATE
        sung = slot - (TAIL * 0.6 if last else min(0.08, slot * 0.12))
        stretch = sox_len(dry) / sung
        note = os.path.join(args.work, f"n{i:02d}.wav")
        chain = []
        while stretch < 0.3:  # sox stretches by at most 10 at once
            chain += ["tempo", "-s", "0.5"]
            stretch *= 2
        chain += ["tempo", "-s", f"{stretch:.5f}", "pitch", f"{cents:.2f}"]
        if last:
            chain += ["bend", f"{sung * 0.25:.3f},-{LAST_BEND},{sung * 0.7:.3f}"]
        chain += ["fade", "q", "0.015", f"{sung:.4f}", f"{min(0.08, sung / 3):.4f}",
                  "rate", "-v", str(RATE), "pad", "0", f"{slot:.4f}", "trim", "0", f"{round(slot * RATE)}s"]
        run(SOX + [dry, "-r", str(RATE), note] + chain)
        parts.append(note)
        beat += b
    voice = os.path.join(args.work, "voice.wav")
    run(SOX + parts + [voice, "pad", f"{LEAD}", "0", "chorus", "0.7", "0.9", "45", "0.35", "0.25", "1.8", "-s"])

    # The organ.
    organ = Organ(total)
    flute = [(1, 1.0), (2, 0.35), (3, 0.12)]
    beat = 0
    for i, (_, m, b) in enumerate(notes):
        last = i == len(notes) - 1
        start, end = at(beat), (total if last else at(beat + b))
        f = freq(m - 12 * (SUNG_OCTAVES_DOWN - 1) + sink(beat, beats))
        f1 = f * 2 ** (-LAST_BEND / 1200) if last else f
        organ.tone(start, end - start, f, f1, 0.16, flute, 0.02, 0.08)
        beat += b
    for bar, name in enumerate(chords):
        first = bar * 3
        shift = sink(first, beats)
        root, *_ = CHORDS[name]
        organ.tone(at(first), at(first + 1) - at(first), freq(36 + root + shift), freq(36 + root + shift),
                   0.30, [(1, 1.0), (2, 0.5), (3, 0.2)], 0.01, 0.1)
        for k in (1, 2):
            s, e = at(first + k), at(first + k + 1)
            length = (e - s) * 2 // 3
            for pc in CHORDS[name]:
                m = 48 + pc + (12 if pc < 5 else 0)
                organ.tone(s, length, freq(m + shift), freq(m + shift), 0.06, [(1, 1.0), (2, 0.3)], 0.01, 0.08)
    organ_path = os.path.join(args.work, "organ.wav")
    with wave.open(organ_path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(v * 32767)))) for v in organ.buf))

    run(SOX + ["-m", "-v", "1.0", voice, "-v", "0.4", organ_path, args.out,
               "reverb", "30", "50", "50", "100", "8", "trim", "0", f"{total}s"])
    shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    main()
