"""Writes a test clip: a synthetic plucked tone encoded by LAME (through ffmpeg) as
64 kbit/s mono MPEG-1 Layer III and wrapped in a RIFF WAVE file with the 0x0055 format
chunk, a fact chunk and a data chunk, laid out like the program's note clips.

usage: make_fixture_clip.py OUT.wav FREQUENCY_HZ SECONDS
"""

import struct
import subprocess
import sys

import numpy as np

RATE = 44100
SAMPLES_PER_FRAME = 1152
BITRATES_KBPS = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]


def plucked_tone(frequency, seconds):
    t = np.arange(int(seconds * RATE)) / RATE
    tone = np.zeros_like(t)
    for harmonic in range(1, 7):
        decay = 2.0 + 1.5 * harmonic
        tone += np.sin(2 * np.pi * frequency * harmonic * t) * np.exp(-decay * t) / harmonic
    onset = np.clip((t - 0.03) / 0.01, 0.0, 1.0)
    tail = np.clip((seconds - t) / 0.15, 0.0, 1.0)
    return (0.8 * tone / np.max(np.abs(tone)) * onset * tail).astype("<f4")


def encode_mp3(pcm):
    command = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "f32le", "-ar", str(RATE),
               "-ac", "1", "-i", "-", "-c:a", "libmp3lame", "-b:a", "64k", "-ac", "1",
               "-write_xing", "0", "-id3v2_version", "0", "-f", "mp3", "-"]
    return subprocess.run(command, input=pcm.tobytes(), capture_output=True, check=True).stdout


def count_frames(mp3):
    offset, frames = 0, 0
    while offset + 4 <= len(mp3):
        header = int.from_bytes(mp3[offset:offset + 4], "big")
        if header >> 21 != 0x7FF:
            raise ValueError(f"lost frame sync at byte {offset}")
        bitrate = BITRATES_KBPS[(header >> 12) & 0xF] * 1000
        padding = (header >> 9) & 1
        offset += 144 * bitrate // RATE + padding
        frames += 1
    if offset != len(mp3):
        raise ValueError("stream ends inside a frame")
    return frames


def riff_wave(mp3, frames):
    fmt = struct.pack("<HHIIHHHHIHHH", 0x0055, 1, RATE, 8000, 1, 0, 12, 1, 2, 208, 1, 1393)
    fact = struct.pack("<I", frames * SAMPLES_PER_FRAME)
    body = b"WAVE"
    for chunk_id, payload in ((b"fmt ", fmt), (b"fact", fact), (b"data", mp3)):
        body += chunk_id + struct.pack("<I", len(payload)) + payload
        if len(payload) % 2:
            body += b"\0"
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    out, frequency, seconds = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    mp3 = encode_mp3(plucked_tone(frequency, seconds))
    with open(out, "wb") as f:
        f.write(riff_wave(mp3, count_frames(mp3)))


if __name__ == "__main__":
    main()
