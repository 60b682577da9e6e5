"""The clip format checker finds faults: each damaged copy of CLIP1 must be refused for the
right reason, and the undamaged file must pass.

Usage: check_clip_format_faults.py CLIP1.wav
"""

import struct
import sys
from pathlib import Path

from clip_expectations import CLIPS, FRAME_BYTES, WAVE_HEADER_BYTES
from clip_format import clip_faults


def frame_offset(index):
    return WAVE_HEADER_BYTES + index * FRAME_BYTES


def set_bits(data, offset, mask, value):
    data[offset] = (data[offset] & ~mask & 0xFF) | value


def put_u32(data, offset, value):
    struct.pack_into("<I", data, offset, value)


DAMAGES = [
    ("padding bit set in frame 7", lambda d: set_bits(d, frame_offset(7) + 2, 0x02, 0x02),
     "frame 7: padding bit"),
    ("56 kbit/s bitrate index in frame 0", lambda d: set_bits(d, frame_offset(0) + 2, 0xF0, 0x40),
     "frame 0: bitrate index"),
    ("CRC announced in the last frame", lambda d: set_bits(d, frame_offset(47) + 1, 0x01, 0x00),
     "frame 47: protection bit"),
    ("joint stereo in frame 20", lambda d: set_bits(d, frame_offset(20) + 3, 0xC0, 0x40),
     "frame 20: channel mode"),
    ("main data reaching into frame 11", lambda d: set_bits(d, frame_offset(12) + 4, 0xFF, 0x20),
     "frame 12: main data begins"),
    ("part2_3_length beyond the frame", lambda d: set_bits(d, frame_offset(5) + 6, 0x3F, 0x3F),
     "frame 5: main data of"),
    ("RIFF size one byte short", lambda d: put_u32(d, 4, len(d) - 9), "RIFF size"),
    ("fact count one frame short", lambda d: put_u32(d, 58, 47 * 1152), "fact sample count"),
    ("last frame cut off", lambda d: d.__delitem__(slice(len(d) - FRAME_BYTES, None)),
     "audio is"),
]


def main(path):
    clip = CLIPS[0]
    original = Path(path).read_bytes()
    failed = False
    untouched = clip_faults(original, clip.frames, clip.file_bytes)
    if untouched:
        print(f"undamaged {clip.name} is refused: {untouched}")
        failed = True
    for damage, apply, expected in DAMAGES:
        data = bytearray(original)
        apply(data)
        faults = clip_faults(bytes(data), clip.frames, clip.file_bytes)
        caught = any(fault.startswith(expected) for fault in faults)
        print(f"{'caught' if caught else 'MISSED'}: {damage}: {faults[:2]}")
        failed = failed or not caught
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    sys.exit(main(sys.argv[1]))
