"""The clip builder is deterministic: a fresh run writes byte-identical clips to those of the
build.

Usage: check_clips_reproducible.py MAKE_CLIPS CLIP1.wav ... CLIP6.wav
"""

import subprocess
import sys
import tempfile
from pathlib import Path

from clip_expectations import clips_with_paths


def main(make_clips, paths):
    clips = clips_with_paths(paths)
    with tempfile.TemporaryDirectory() as directory:
        subprocess.run([make_clips, directory], check=True, stdout=subprocess.DEVNULL)
        same = True
        for clip, path in clips:
            fresh = (Path(directory) / f"{clip.name}.wav").read_bytes()
            built = Path(path).read_bytes()
            identical = fresh == built
            print(f"{clip.name}: {'identical' if identical else 'DIFFERS'}")
            same &= identical
    return 0 if same else 1


if __name__ == "__main__":
    if len(sys.argv) != 8:
        raise SystemExit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2:]))
