"""The fundamental of each decoded clip lies within 10 cents of its string's nominal pitch
(equal temperament, A4 = 440 Hz); the clips are built for 1 cent. Both mpg123 and ffmpeg
decode each clip; the table shows the measured fundamentals and their deviations.

First the estimator itself is checked on synthetic strings with known, deliberately detuned
fundamentals, so a clean table cannot come from an estimator that only echoes the nominal pitch.

Usage: check_clip_pitch.py CLIP1.wav ... CLIP6.wav
"""

import sys

import numpy as np

from clip_decoders import DECODERS, decode
from clip_expectations import SAMPLE_RATE, clips_with_paths
from fundamental_estimate import cents, estimate_fundamental

TOLERANCE_CENTS = 10.0
TARGET_CENTS = 1.0
ESTIMATOR_TOLERANCE_CENTS = 0.05

# (fundamental Hz, stiffness B, level of the fundamental re partial 2 in dB)
SYNTHETIC_STRINGS = [
    (82.4069 * 2 ** (-7 / 1200), 0.0002, -12.0),
    (110.0 * 2 ** (3 / 1200), 0.0, 0.0),
    (196.0 * 2 ** (-0.5 / 1200), 0.0001, -6.0),
    (329.6276 * 2 ** (12 / 1200), 0.00005, 0.0),
    (440.0 * 2 ** (-30 / 1200), 0.0001, 0.0),
]


def synthetic_string(f0, stiffness, fundamental_db, seconds=1.3):
    t = np.arange(int(seconds * SAMPLE_RATE)) / SAMPLE_RATE
    rng = np.random.default_rng(7)
    signal = rng.normal(0, 1e-3, len(t))
    for k in range(1, 30):
        hz = k * f0 * np.sqrt((1 + stiffness * k * k) / (1 + stiffness))
        if hz > 10000:
            break
        amplitude = (10 ** (fundamental_db / 20) * 0.5) if k == 1 else 1 / k
        signal += amplitude * np.exp(-(1.5 + 0.0005 * hz) * t) * np.sin(2 * np.pi * hz * t + k)
    return signal


def estimator_is_sound():
    sound = True
    for f0, stiffness, fundamental_db in SYNTHETIC_STRINGS:
        measured = estimate_fundamental(synthetic_string(f0, stiffness, fundamental_db),
                                        SAMPLE_RATE)
        error = cents(measured, f0)
        ok = abs(error) <= ESTIMATOR_TOLERANCE_CENTS
        print(f"estimator on a {f0:9.4f} Hz string: {measured:9.4f} Hz, error {error:+.4f} cents"
              f" {'ok' if ok else 'WRONG'}")
        sound &= ok
    return sound


def main(paths):
    if not estimator_is_sound():
        return 1
    print()
    print(f"{'clip':6} {'note':4} {'nominal Hz':>10} " +
          " ".join(f"{decoder + ' Hz':>10} {'cents':>7}" for decoder in DECODERS))
    passed = True
    for clip, path in clips_with_paths(paths):
        row = f"{clip.name:6} {clip.note:4} {clip.nominal_hz:10.4f} "
        for decoder in DECODERS:
            measured = estimate_fundamental(decode(path, decoder).samples, SAMPLE_RATE)
            off = cents(measured, clip.nominal_hz)
            passed &= abs(off) <= TOLERANCE_CENTS
            row += f"{measured:10.4f} {off:+7.3f} "
            if abs(off) > TARGET_CENTS:
                row += "(beyond the 1-cent target) "
        print(row)
    print(f"\nrequired: |cents| <= {TOLERANCE_CENTS:g}; {'pass' if passed else 'FAIL'}")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
