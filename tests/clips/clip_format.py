"""Checks a note clip's bytes: the RIFF WAVE layout field by field, and every MPEG frame header.

Each check returns a list of faults (empty when the bytes are right), so a caller can show them all.
"""

import struct

from clip_expectations import FRAME_BYTES, SAMPLES_PER_FRAME, SAMPLE_RATE, WAVE_HEADER_BYTES

# Mono MPEG-1 Layer III side info: 17 bytes after the 4-byte header.
SIDE_INFO_BYTES = 17
MAIN_DATA_BITS = (FRAME_BYTES - 4 - SIDE_INFO_BYTES) * 8


def wave_header_fields(frames):
    """(offset, struct format, field, expected value) of every header field of a clip."""
    return [
        (0, "4s", "RIFF chunk identifier", b"RIFF"),
        (4, "<I", "RIFF size", WAVE_HEADER_BYTES + frames * FRAME_BYTES - 8),
        (8, "4s", "form type", b"WAVE"),
        (12, "4s", "fmt chunk identifier", b"fmt "),
        (16, "<I", "fmt chunk size", 30),
        (20, "<H", "format tag (MPEG Layer-3)", 0x0055),
        (22, "<H", "channels", 1),
        (24, "<I", "samples per second", SAMPLE_RATE),
        (28, "<I", "average bytes per second", 8000),
        (32, "<H", "block align", 1),
        (34, "<H", "bits per sample", 0),
        (36, "<H", "extra size", 12),
        (38, "<H", "MPEG identifier", 1),
        (40, "<I", "flags (padding off)", 2),
        (44, "<H", "block size", FRAME_BYTES),
        (46, "<H", "frames per block", 1),
        (48, "<H", "codec delay", 1393),
        (50, "4s", "fact chunk identifier", b"fact"),
        (54, "<I", "fact chunk size", 4),
        (58, "<I", "fact sample count", frames * SAMPLES_PER_FRAME),
        (62, "4s", "data chunk identifier", b"data"),
        (66, "<I", "data chunk size", frames * FRAME_BYTES),
    ]


def wave_faults(data, frames, file_bytes):
    faults = []
    if len(data) != file_bytes:
        faults.append(f"file is {len(data)} bytes, not {file_bytes}")
    if len(data) < WAVE_HEADER_BYTES:
        return faults + ["file is shorter than its header"]
    for offset, layout, field, expected in wave_header_fields(frames):
        (value,) = struct.unpack_from(layout, data, offset)
        if value != expected:
            faults.append(f"{field} at offset {offset} is {value!r}, not {expected!r}")
    return faults


def _bits(data, first_bit, count):
    value = int.from_bytes(data, "big")
    return (value >> (len(data) * 8 - first_bit - count)) & ((1 << count) - 1)


def frame_faults(frame):
    """Faults of one 208-byte frame: its header, and whether its main data starts and ends in it."""
    if len(frame) != FRAME_BYTES:
        return [f"frame is {len(frame)} bytes"]
    b = frame
    faults = []
    if b[0] != 0xFF or (b[1] & 0xE0) != 0xE0:
        return ["no frame sync"]
    expectations = [
        ("MPEG version bits", (b[1] >> 3) & 3, 3),  # MPEG-1
        ("layer bits", (b[1] >> 1) & 3, 1),  # Layer III
        ("protection bit", b[1] & 1, 1),  # 1: no CRC
        ("bitrate index", b[2] >> 4, 5),  # 64 kbit/s
        ("sample rate index", (b[2] >> 2) & 3, 0),  # 44100 Hz
        ("padding bit", (b[2] >> 1) & 1, 0),
        ("channel mode", b[3] >> 6, 3),  # single channel
    ]
    for field, value, expected in expectations:
        if value != expected:
            faults.append(f"{field} is {value}, not {expected}")
    if faults:
        return faults
    side_info = bytes(b[4 : 4 + SIDE_INFO_BYTES])
    main_data_begin = _bits(side_info, 0, 9)
    if main_data_begin != 0:
        faults.append(f"main data begins {main_data_begin} bytes back in an earlier frame")
    # Each granule's side info is 59 bits after 18 bits of frame side info;
    # part2_3_length is its first 12 bits.
    main_data_bits = sum(_bits(side_info, 18 + granule * 59, 12) for granule in (0, 1))
    if main_data_bits > MAIN_DATA_BITS:
        faults.append(f"main data of {main_data_bits} bits overruns the frame ({MAIN_DATA_BITS})")
    return faults


def clip_faults(data, frames, file_bytes):
    """All faults of one clip file: header fields, size, and every frame in the data chunk."""
    faults = wave_faults(data, frames, file_bytes)
    audio = data[WAVE_HEADER_BYTES:]
    if len(audio) != frames * FRAME_BYTES:
        faults.append(f"audio is {len(audio)} bytes, not {frames} frames of {FRAME_BYTES}")
    for index in range(len(audio) // FRAME_BYTES):
        frame = audio[index * FRAME_BYTES : (index + 1) * FRAME_BYTES]
        faults += [f"frame {index}: {fault}" for fault in frame_faults(frame)]
    return faults
