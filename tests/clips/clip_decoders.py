"""Decodes a clip with the mpg123 or ffmpeg command-line decoder (never with the clip builder's
own signal) into float samples, and collects what each decoder reports on stderr."""

import re
import subprocess
from dataclasses import dataclass

import numpy as np

# mpg123 without -q: -q would also silence libmpg123's warnings and errors, so the
# informational lines are allowed one by one instead and anything else counts as a complaint.
_MPG123_INFO_LINES = [
    r"High Performance MPEG 1\.0/2\.0/2\.5 Audio Player for Layers 1, 2 and 3",
    r"\tversion [\d.]+; written and copyright by Michael Hipp and others",
    r"\tfree software \(LGPL\) without any warranty but with best wishes",
    r"Directory: .*",
    r"Playing MPEG stream 1 of 1: .* \.\.\.",
    r"MPEG 1\.0 L III cbr64 44100 mono",
    r"\[\d+:\d\d\] Decoding of .* finished\.",
    r"",
]


@dataclass
class Decoded:
    decoder: str
    samples: np.ndarray  # float32, full scale is +-1, not clipped
    complaints: list  # stderr lines that are not plain progress information
    returncode: int


def _mpg123(path):
    run = subprocess.run(["mpg123", "--float", "-s", str(path)], capture_output=True)
    lines = run.stderr.decode(errors="replace").splitlines()
    complaints = [line for line in lines
                  if not any(re.fullmatch(info, line) for info in _MPG123_INFO_LINES)]
    return run.stdout, complaints, run.returncode


def _ffmpeg(path):
    run = subprocess.run(
        ["ffmpeg", "-nostdin", "-hide_banner", "-v", "warning", "-i", str(path),
         "-f", "f32le", "-acodec", "pcm_f32le", "-"],
        capture_output=True)
    return run.stdout, run.stderr.decode(errors="replace").splitlines(), run.returncode


DECODERS = {"mpg123": _mpg123, "ffmpeg": _ffmpeg}


def decode(path, decoder):
    raw, complaints, returncode = DECODERS[decoder](path)
    samples = np.frombuffer(raw[: len(raw) // 4 * 4], dtype="<f4").astype(np.float64)
    return Decoded(decoder, samples, complaints, returncode)
