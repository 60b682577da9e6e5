"""Helpers shared by the end-to-end sound tests: clip files, reference decoding with the
mpg123 program, and pitch measurement."""

import struct
import subprocess
import tempfile

import numpy as np


def mpeg_data(clip_path):
    """The bytes of the data chunk of a RIFF WAVE clip."""
    with open(clip_path, "rb") as f:
        wave = f.read()
    at = 12
    while at + 8 <= len(wave):
        chunk_id, size = wave[at:at + 4], struct.unpack_from("<I", wave, at + 4)[0]
        if chunk_id == b"data":
            return wave[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    raise ValueError(f"{clip_path}: no data chunk")


def reference_decode(clip_path):
    """Decodes the clip's MPEG frames with the mpg123 program, independently of the
    service, as float samples at the stream's rate."""
    with tempfile.NamedTemporaryFile(suffix=".mp3") as mp3:
        mp3.write(mpeg_data(clip_path))
        mp3.flush()
        pcm = subprocess.run(["mpg123", "-q", "--no-gapless", "-e", "f32", "-s", mp3.name],
                             capture_output=True, check=True).stdout
    return np.frombuffer(pcm, dtype="<f4").astype(np.float64)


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
