"""Helpers shared by the end-to-end sound tests: clip files, reference decoding with the
mpg123 program, and pitch measurement."""

import os
import sys

import numpy as np

# Reading and independently decoding the clip files is shared with the program's end-to-end tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from clip_match import mpeg_data, played_content, reference_decode  # noqa: E402,F401


def read_f32(path):
    return np.fromfile(path, dtype="<f4").astype(np.float64)


def find_lag(signal, pattern):
    """Offset of pattern in signal at the peak of their normalised cross-correlation."""
    n = 1 << int(np.ceil(np.log2(len(signal) + len(pattern))))
    correlation = np.fft.irfft(np.fft.rfft(signal, n) * np.conj(np.fft.rfft(pattern, n)), n)
    return int(np.argmax(correlation[:len(signal)]))


def fundamental(samples, rate, lowest=60.0, highest=1000.0):
    """Fundamental frequency of a tone: the lowest strong spectral peak of which the
    strongest peak is a harmonic, refined by parabolic interpolation."""
    window = samples * np.hanning(len(samples))
    size = 1 << 20
    spectrum = np.abs(np.fft.rfft(window, size))
    freqs = np.fft.rfftfreq(size, 1.0 / rate)
    band = (freqs >= lowest) & (freqs <= highest * 6)
    peak_bin = np.flatnonzero(band)[np.argmax(spectrum[band])]
    peak_freq = freqs[peak_bin]

    def peak_near(frequency):
        width = frequency * 0.02
        near = np.flatnonzero((freqs > frequency - width) & (freqs < frequency + width))
        return near[np.argmax(spectrum[near])]

    best = peak_bin
    for harmonic in range(2, 9):
        candidate = peak_freq / harmonic
        if candidate < lowest:
            break
        candidate_bin = peak_near(candidate)
        if spectrum[candidate_bin] >= 0.1 * spectrum[peak_bin]:
            best = candidate_bin
    a, b, c = np.log(spectrum[best - 1:best + 2] + 1e-30)
    shift = 0.5 * (a - c) / (a - 2 * b + c)
    return (best + shift) * rate / size


def cents(frequency, nominal):
    return 1200.0 * np.log2(frequency / nominal)
