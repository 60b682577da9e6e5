"""Fundamental frequency of a plucked-string recording, precise to a small fraction of a cent.

A rough period comes from the autocorrelation (the shortest lag whose peak nearly matches the
highest one, so a weak fundamental is not mistaken for its octave); then the fundamental is the
strongest spectral peak within a quarter tone of it, read from a heavily zero-padded Hann-window
spectrum and refined by a parabola through the log magnitudes of the top three bins. The window
spans the ringing string, from just after the attack to before the fade-out. A decaying partial
has a spectral peak that is symmetric about its frequency, so the decay does not bias the result.
"""

import numpy as np

LOWEST_HZ = 60.0
HIGHEST_HZ = 500.0
WINDOW_START_SECONDS = 0.06
WINDOW_END_SECONDS = 1.0
FFT_SIZE = 1 << 21
OCTAVE_GUARD = 0.8
SEARCH_CENTS = 50


def rough_fundamental(segment, rate):
    spectrum = np.fft.rfft(segment, 2 * len(segment))
    correlation = np.fft.irfft(np.abs(spectrum) ** 2)[: len(segment)]
    correlation /= correlation[0]
    shortest, longest = int(rate / HIGHEST_HZ), int(rate / LOWEST_HZ) + 1
    lags = np.arange(shortest, longest)
    values = correlation[shortest:longest]
    peaks = [i for i in range(1, len(values) - 1)
             if values[i] >= values[i - 1] and values[i] > values[i + 1]]
    if not peaks:
        raise ValueError("no periodicity between 60 and 500 Hz")
    best = max(values[i] for i in peaks)
    first = next(i for i in peaks if values[i] >= OCTAVE_GUARD * best)
    return rate / lags[first]


def estimate_fundamental(samples, rate):
    segment = samples[int(WINDOW_START_SECONDS * rate) : int(WINDOW_END_SECONDS * rate)]
    segment = segment - segment.mean()
    rough = rough_fundamental(segment, rate)
    magnitude = np.abs(np.fft.rfft(segment * np.hanning(len(segment)), FFT_SIZE))
    bin_hz = rate / FFT_SIZE
    low = int(rough * 2 ** (-SEARCH_CENTS / 1200) / bin_hz)
    high = int(rough * 2 ** (SEARCH_CENTS / 1200) / bin_hz) + 1
    peak = low + int(np.argmax(magnitude[low:high]))
    if peak in (low, high - 1):
        raise ValueError(f"no spectral peak near {rough:.2f} Hz")
    left, centre, right = np.log(magnitude[peak - 1 : peak + 2])
    offset = 0.5 * (left - right) / (left - 2 * centre + right)
    return (peak + offset) * bin_hz


def cents(measured_hz, nominal_hz):
    return 1200 * np.log2(measured_hz / nominal_hz)
