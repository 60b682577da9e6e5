"""The real program through a real sound server: a private PulseAudio daemon whose null sink
runs at 48 kHz, recorded by parec. Each of the six buttons must sound its own string's clip,
whole, at its press, and at the string's pitch.

usage: test_sound_pulse.py PROGRAM CLIP1.wav ... CLIP6.wav
"""
import os
import sys
import tempfile
import time
import unittest

import numpy as np

import clip_match
from desktop import Desktop
from main_window import MainWindow
from pulse_server import SINK_RATE, PulseServer, stop_recording

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "clips"))
from clip_expectations import CLIPS as EXPECTED  # noqa: E402
from fundamental_estimate import cents, estimate_fundamental  # noqa: E402

PROGRAM = sys.argv.pop(1)
CLIP_PATHS = [sys.argv.pop(1) for _ in range(6)]
CLIP_RATE = 44100
# Longer than the longest clip (1.41 s), so each clip sounds whole.
GAP = 1.7
CENTS_LIMIT = 10


def at_sink_rate(samples):
    times = np.arange(int(len(samples) * SINK_RATE / CLIP_RATE)) / SINK_RATE
    return np.interp(times, np.arange(len(samples)) / CLIP_RATE, samples)


def find_lag(signal, pattern):
    """Offset of pattern in signal at the peak of their cross-correlation."""
    n = 1 << int(np.ceil(np.log2(len(signal) + len(pattern))))
    correlation = np.fft.irfft(np.fft.rfft(signal, n) * np.conj(np.fft.rfft(pattern, n)), n)
    return int(np.argmax(correlation[:max(1, len(signal) - len(pattern) + 1)]))


class SixStringsThroughPulseAudio(unittest.TestCase):
    def test_each_button_sounds_its_string_at_its_pitch(self):
        for path in CLIP_PATHS:
            self.assertTrue(os.path.exists(path), f"{path} missing (written by the clip builder)")
        with tempfile.TemporaryDirectory() as work, PulseServer() as server, Desktop() as desktop:
            recording_path = os.path.join(work, "sink.f32")
            recorder = server.record(recording_path)
            try:
                window = MainWindow(desktop, PROGRAM,
                                    dict(server.env, SDL_AUDIODRIVER="pulseaudio"))
                # The program connects to the server once its window is up.
                time.sleep(1.0)
                gestures = window.gestures()
                for string in range(1, 7):
                    gestures.press(string).wait(GAP)
                gestures.run()
                self.assertEqual(window.close(), 0)
            except BaseException:
                sys.stderr.write(server.log_tail())
                raise
            finally:
                stop_recording(recorder)
            recording = np.fromfile(recording_path, dtype="<f4").astype(np.float64)

        self.assertGreater(len(recording), 6 * GAP * SINK_RATE)
        search_from = 0
        previous_lag = None
        for expected, path in zip(EXPECTED, CLIP_PATHS):
            with self.subTest(string=expected.number, note=expected.note):
                reference = at_sink_rate(clip_match.played_content(path))
                # Clip n comes after clip n-1, one gap later.
                lag = search_from + find_lag(recording[search_from:], reference)
                heard = recording[lag:lag + len(reference)]
                self.assertEqual(len(heard), len(reference), "the whole clip was recorded")
                if previous_lag is not None:
                    spacing = (lag - previous_lag) / SINK_RATE
                    self.assertAlmostEqual(spacing, GAP, delta=0.1,
                                           msg="the clip sounds at its own press")
                # The whole clip at the right level (a hiccup of the machine may drop a few
                # milliseconds, so sample-exact likeness is not asked of a sound server).
                energy = np.sum(heard ** 2) / np.sum(reference ** 2)
                self.assertTrue(0.85 <= energy <= 1.15, f"energy {energy:.3f} of the clip's")
                frequency = estimate_fundamental(heard, SINK_RATE)
                off = cents(frequency, expected.nominal_hz)
                print(f"\n  string {expected.number} ({expected.note}): {frequency:.2f} Hz, "
                      f"{off:+.2f} cents, energy {energy:.3f}", end="")
                self.assertLessEqual(abs(off), CENTS_LIMIT)
                previous_lag = lag
                search_from = lag + int(GAP / 2 * SINK_RATE)


if __name__ == "__main__":
    unittest.main(verbosity=2)
