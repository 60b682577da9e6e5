"""Runs the RIFF WAVE reader's fuzzer for a while, seeded with a valid clip and broken
variants of it.

usage: run_fuzzer.py FUZZER VALID_CLIP WORK_DIR SECONDS [extra libFuzzer flags...]
"""

import os
import shutil
import struct
import subprocess
import sys


def broken_variants(clip):
    riff_size = struct.unpack_from("<I", clip, 4)[0]
    variants = {
        "truncated_header": clip[:40],
        "truncated_audio": clip[: len(clip) // 2],
        "riff_size_large": clip[:4] + struct.pack("<I", riff_size + 100) + clip[8:],
        "pcm_tag": clip[:20] + struct.pack("<H", 1) + clip[22:],
        "zero_channels": clip[:22] + struct.pack("<H", 0) + clip[24:],
        "data_size_large": clip[:66] + struct.pack("<I", 0xFFFFFFF0) + clip[70:],
        "no_fmt": clip[:12] + clip[50:],
    }
    body = b"WAVE" + b"LIST" + struct.pack("<I", 3) + b"abc\0" + clip[12:]
    variants["odd_list_chunk"] = b"RIFF" + struct.pack("<I", len(body)) + body
    return variants


def main():
    fuzzer, clip_path, work, seconds = sys.argv[1:5]
    seeds = os.path.join(work, "seeds")
    corpus = os.path.join(work, "corpus")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(seeds)
    os.makedirs(corpus)
    with open(clip_path, "rb") as f:
        clip = f.read()
    with open(os.path.join(seeds, "valid.wav"), "wb") as f:
        f.write(clip)
    for name, data in broken_variants(clip).items():
        with open(os.path.join(seeds, name + ".wav"), "wb") as f:
            f.write(data)
    command = [fuzzer, f"-max_total_time={seconds}", "-timeout=5", "-max_len=16384",
               f"-artifact_prefix={work}/", *sys.argv[5:], corpus, seeds]
    sys.exit(subprocess.run(command).returncode)


if __name__ == "__main__":
    main()
