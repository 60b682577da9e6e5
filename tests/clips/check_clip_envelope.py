"""Each decoded clip has the level contour of one plucked note, with both mpg123 and ffmpeg.

Definitions (all levels in dB; times from the clip's first sample):
- sample peak: the largest absolute sample value, in dBFS (full scale is 1.0).
- 10 ms level: the RMS level over 441 samples; at a time t it is the window centred on t.
- peak level: the highest 10 ms level over every window position; its time is the window centre.
Rules:
- onset: the first sample above -40 dB re the sample peak lies between 20 and 45 ms;
- full level within the first 0.2 s: the peak level is reached before 0.2 s;
- the 10 ms level at 1.0 s lies 10 to 21 dB below the peak level;
- then a faster fall: the mean fall in dB/s from 1.0 s to the clip's end beats the mean fall
  from the peak to 1.0 s, and the last 10 ms lie at least 35 dB below the peak level;
- loud and never clipped: sample peak at least -6 dBFS, and no decoded sample reaches full scale.

First the rules are run on synthetic faulty tones, each of which must be refused.

Usage: check_clip_envelope.py CLIP1.wav ... CLIP6.wav
"""

import sys

import numpy as np

from clip_decoders import DECODERS, decode
from clip_expectations import SAMPLE_RATE, clips_with_paths

WINDOW = SAMPLE_RATE // 100


def ten_ms_levels(samples):
    """10 ms level of every window position; entry i is the window starting at sample i."""
    energy = np.concatenate(([0.0], np.cumsum(samples * samples)))
    mean_square = (energy[WINDOW:] - energy[:-WINDOW]) / WINDOW
    return 10 * np.log10(np.maximum(mean_square, 1e-20))


def level_at(levels, seconds):
    return levels[int(round(seconds * SAMPLE_RATE)) - WINDOW // 2]


def measure(samples):
    levels = ten_ms_levels(samples)
    sample_peak = np.max(np.abs(samples))
    peak_level = levels.max()
    peak_seconds = (np.argmax(levels) + WINDOW // 2) / SAMPLE_RATE
    end_seconds = (len(samples) - WINDOW // 2) / SAMPLE_RATE
    drop_at_one = peak_level - level_at(levels, 1.0)
    end_drop = peak_level - levels[-1]
    return {
        "onset ms": 1000 * np.argmax(np.abs(samples) > sample_peak * 10 ** (-40 / 20))
        / SAMPLE_RATE,
        "peak level s": peak_seconds,
        "dB down at 1 s": drop_at_one,
        "dB/s to 1 s": drop_at_one / (1.0 - peak_seconds),
        "dB/s after": (end_drop - drop_at_one) / (end_seconds - 1.0),
        "dB down at end": end_drop,
        "peak dBFS": 20 * np.log10(sample_peak),
    }


def faults(m):
    rules = [
        (20 <= m["onset ms"] <= 45, "onset not between 20 and 45 ms"),
        (m["peak level s"] < 0.2, "peak level not reached within 0.2 s"),
        (10 <= m["dB down at 1 s"] <= 21, "level at 1.0 s not 10 to 21 dB below the peak level"),
        (m["dB/s after"] > m["dB/s to 1 s"], "no faster fall after 1.0 s"),
        (m["dB down at end"] >= 35, "last 10 ms less than 35 dB below the peak level"),
        (m["peak dBFS"] >= -6, "sample peak below -6 dBFS"),
        (m["peak dBFS"] < 0, "a sample reaches full scale"),
    ]
    return [message for ok, message in rules if not ok]


def pluck(seconds=1.3, onset=0.03, decay_db_per_s=15.0, level=0.7):
    t = np.arange(int(seconds * SAMPLE_RATE)) / SAMPLE_RATE
    envelope = np.where(t >= onset, 10 ** (-decay_db_per_s * (t - onset) / 20), 0.0)
    fade = np.clip((seconds - t) / (seconds - 1.05), 0, 1) ** 4
    return level * envelope * fade * np.sin(2 * np.pi * 196 * t)


FAULTY_TONES = [
    ("steady beep", lambda: 0.7 * np.sin(2 * np.pi * 196 * np.arange(57600) / SAMPLE_RATE),
     "onset not between"),
    ("pluck at the first sample", lambda: pluck(onset=0), "onset not between"),
    ("slow decay", lambda: pluck(decay_db_per_s=6), "level at 1.0 s"),
    ("no fade at the end", lambda: pluck()[: int(1.02 * SAMPLE_RATE)], "last 10 ms"),
    ("clipped", lambda: np.clip(pluck(level=1.5), -1, 1), "a sample reaches full scale"),
    ("quiet", lambda: pluck(level=0.3), "sample peak below"),
]


def rules_refuse_faulty_tones():
    refused_all = True
    for name, make, expected in FAULTY_TONES:
        found = faults(measure(make()))
        refused = any(fault.startswith(expected) for fault in found)
        print(f"faulty tone '{name}': {'refused' if refused else 'NOT REFUSED'}: {found}")
        refused_all &= refused
    return refused_all


def main(paths):
    passed = rules_refuse_faulty_tones()
    print()
    header = None
    for clip, path in clips_with_paths(paths):
        for decoder in DECODERS:
            m = measure(decode(path, decoder).samples)
            if header is None:
                header = f"{'clip':6} {'decoder':7} " + " ".join(f"{k:>14}" for k in m)
                print(header)
            found = faults(m)
            passed &= not found
            print(f"{clip.name:6} {decoder:7} " + " ".join(f"{v:14.3f}" for v in m.values()) +
                  ("" if not found else f"  FAIL: {'; '.join(found)}"))
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
