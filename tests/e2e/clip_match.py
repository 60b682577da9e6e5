"""The note clips as an independent decoder hears them, and where in a captured output each clip
starts from its first sample."""
import struct
import subprocess
import tempfile

import numpy as np

PERIOD = 512
# A start cuts the clip still sounding with a fade of about 4 ms; past this many samples only
# the new clip is in the output.
FADE_SAMPLES = 5 * 44100 // 1000
# Samples compared to call a position the start of a clip: from the end of the fade through
# the attack, which comes about 30 ms into every clip.
MATCH_SAMPLES = 4096
# The service hands its decoder's samples through unchanged but for their rounding to 16 bits,
# which played_content makes too; its decoder and the reference one may put a sample one 16-bit
# step apart, and float rounding on the way adds less than that.
EXACT = 1e-4
# Every Layer III decoder puts the encoder's and its own delay, 1105 samples of near-silence,
# before a clip's content; the program plays from the content on.
LEAD_IN = 1105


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
    """The clip's MPEG frames decoded by the mpg123 program (not by the program under test),
    every frame kept, as float samples at 44.1 kHz."""
    with tempfile.NamedTemporaryFile(suffix=".mp3") as mp3:
        mp3.write(mpeg_data(clip_path))
        mp3.flush()
        pcm = subprocess.run(["mpg123", "-q", "--no-gapless", "-e", "f32", "-s", mp3.name],
                             capture_output=True, check=True).stdout
    return np.frombuffer(pcm, dtype="<f4").astype(np.float64)


def as_16_bit(levels):
    """Levels rounded to the nearest 16-bit sample, as the program holds its clips (halves to
    even, full scale held)."""
    return np.clip(np.rint(levels * 32768.0), -32768, 32767) / 32768.0


def played_content(clip_path):
    """What the program plays of a clip: the independent decoder's output from the end of the
    lead-in on, at 16 bits."""
    return as_16_bit(reference_decode(clip_path)[LEAD_IN:])


def clip_starts(output, clip):
    """Period boundaries of the output at which the clip starts from its first sample: the
    output matches the clip sample for sample from the end of the fade through the attack."""
    span = FADE_SAMPLES + MATCH_SAMPLES
    last = (len(output) - span) // PERIOD
    if last < 0:
        return []
    candidates = np.arange(last + 1) * PERIOD
    # A cheap first pass over a short stretch around the clip's loudest early sample.
    probe = FADE_SAMPLES + int(np.argmax(np.abs(clip[FADE_SAMPLES:span])))
    probe_slice = np.arange(probe - 16, probe + 16)
    near = np.max(np.abs(output[candidates[:, None] + probe_slice] - clip[probe_slice]), axis=1)
    starts = []
    for start in candidates[near < EXACT]:
        stretch = output[start + FADE_SAMPLES:start + span]
        if np.max(np.abs(stretch - clip[FADE_SAMPLES:span])) < EXACT:
            starts.append(int(start))
    return starts


def starts_of_all_clips(output, clips):
    """Every clip start in the output, in order, as (sample, clip number)."""
    found = [(start, number) for number, clip in clips.items()
             for start in clip_starts(output, clip)]
    return sorted(found)


def at_rate(samples, rate, clip_rate=44100):
    """A clip's samples resampled (linearly) to a sound server's rate."""
    times = np.arange(int(len(samples) * rate / clip_rate)) / rate
    return np.interp(times, np.arange(len(samples)) / clip_rate, samples)


def correlation(signal, pattern):
    n = 1 << int(np.ceil(np.log2(len(signal) + len(pattern))))
    return np.fft.irfft(np.fft.rfft(signal, n) * np.conj(np.fft.rfft(pattern, n)), n)[
        :max(1, len(signal) - len(pattern) + 1)]


def clip_onsets(recording, clip, rate, pattern_seconds=0.2, threshold=0.95, spacing=0.5):
    """Where the clip starts in a recording at the given rate: the peaks of the normalised
    correlation with its first pattern_seconds (which a cut does not reach), each at least
    spacing seconds (half a second unless told) apart."""
    pattern = clip[:int(pattern_seconds * rate)]
    raw = correlation(recording, pattern)
    # The recording's energy under the pattern at each position, as a difference of running
    # sums: the same as convolving with a window of ones, in linear time.
    running = np.concatenate(([0.0], np.cumsum(recording ** 2)))
    energy = (running[len(pattern):] - running[:-len(pattern)])[:len(raw)]
    score = raw / (np.sqrt(np.maximum(energy, 1e-12)) * np.linalg.norm(pattern))
    onsets = []
    for index in np.argsort(score)[::-1]:
        if score[index] < threshold:
            break
        if all(abs(index - o) > spacing * rate for o in onsets):
            onsets.append(int(index))
    return sorted(onsets)
