"""Runs the definition reader's fuzzer for a while. The seeds (files, or folders of them) are
copied into WORK_DIR, which the fuzzer then works in, so the seed files stay as they are.

usage: run_definition_fuzzer.py FUZZER WORK_DIR SECONDS SEED... [-libFuzzer flag...]
"""

import os
import shutil
import subprocess
import sys


def main():
    fuzzer, work, seconds = sys.argv[1:4]
    seed_paths = [a for a in sys.argv[4:] if not a.startswith("-")]
    flags = [a for a in sys.argv[4:] if a.startswith("-")]
    seeds = os.path.join(work, "seeds")
    corpus = os.path.join(work, "corpus")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(seeds)
    os.makedirs(corpus)
    for path in seed_paths:
        files = ([os.path.join(path, name) for name in sorted(os.listdir(path))]
                 if os.path.isdir(path) else [path])
        for file in files:
            shutil.copyfile(file, os.path.join(seeds, os.path.basename(file)))
    command = [fuzzer, f"-max_total_time={seconds}", "-timeout=5", "-max_len=16384",
               f"-artifact_prefix={work}/", *flags, corpus, seeds]
    sys.exit(subprocess.run(command).returncode)


if __name__ == "__main__":
    main()
