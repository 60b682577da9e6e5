"""Every RIFF field at its offset, the exact file size and every frame header of the six clips.

Usage: check_clip_format.py CLIP1.wav ... CLIP6.wav
"""

import sys
from pathlib import Path

from clip_expectations import clips_with_paths
from clip_format import clip_faults


def main(paths):
    failed = False
    for clip, path in clips_with_paths(paths):
        data = Path(path).read_bytes()
        faults = clip_faults(data, clip.frames, clip.file_bytes)
        status = "ok" if not faults else f"{len(faults)} fault(s)"
        print(f"{clip.name}: {len(data)} bytes, {clip.frames} frames: {status}")
        for fault in faults:
            print(f"    {fault}")
        failed = failed or bool(faults)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
