"""mpg123 and ffmpeg decode every clip without a warning or error, to exactly frames x 1152
samples; and both report the damaged fixture, so a clean report means something.

Usage: check_clip_decoding.py CLIP1.wav ... CLIP6.wav
"""

import sys
import tempfile
from pathlib import Path

from clip_decoders import DECODERS, decode
from clip_expectations import FRAME_BYTES, WAVE_HEADER_BYTES, clips_with_paths


def check_clean(clip, path, decoder):
    decoded = decode(path, decoder)
    faults = [f"stderr: {line}" for line in decoded.complaints]
    if decoded.returncode != 0:
        faults.append(f"exit status {decoded.returncode}")
    if len(decoded.samples) != clip.samples:
        faults.append(f"{len(decoded.samples)} samples, not {clip.samples}")
    print(f"{clip.name} {decoder:6}: {len(decoded.samples)} samples: "
          f"{'ok' if not faults else faults}")
    return not faults


def check_damage_is_reported(path, decoder, directory):
    """A frame with its sync destroyed must make the decoder say so."""
    data = bytearray(Path(path).read_bytes())
    data[WAVE_HEADER_BYTES + 10 * FRAME_BYTES] = 0
    damaged = Path(directory) / "damaged.wav"
    damaged.write_bytes(data)
    complaints = decode(damaged, decoder).complaints
    print(f"damaged copy {decoder:6}: {'reported' if complaints else 'NOT REPORTED'}: "
          f"{complaints[:1]}")
    return bool(complaints)


def main(paths):
    clips = clips_with_paths(paths)
    passed = all([check_clean(clip, path, decoder)
                  for clip, path in clips for decoder in DECODERS])
    with tempfile.TemporaryDirectory() as directory:
        passed &= all([check_damage_is_reported(clips[0][1], decoder, directory)
                       for decoder in DECODERS])
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
