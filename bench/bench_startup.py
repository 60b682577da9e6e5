"""Start-up time: from starting the process to its window being mapped on an X server, for the
program and for a bare Qt window of the same size, over several runs each.

usage: bench_startup.py PROGRAM BARE_WINDOW
"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desktop import Desktop  # noqa: E402

RUNS = 10


def time_to_window(desktop, program, title):
    started = time.monotonic()
    process = subprocess.Popen([program], env=dict(desktop.env, SDL_AUDIODRIVER="dummy"),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # xdotool's own --sync waits half a second between looks: poll instead.
    while not desktop.run("xdotool", "search", "--onlyvisible", "--name", title,
                          check=False).stdout.strip():
        time.sleep(0.002)
    elapsed = time.monotonic() - started
    process.kill()
    process.wait()
    return elapsed * 1000


def main():
    program, bare = sys.argv[1], sys.argv[2]
    with Desktop() as desktop:
        results = {}
        for name, path, title in (("bare Qt window", bare, "Bare window"),
                                  ("tonella", program, "Тонелла для гитары")):
            time_to_window(desktop, path, title)  # warm the file cache
            results[name] = [time_to_window(desktop, path, title) for _ in range(RUNS)]
    print(f"start-up to a mapped window, {RUNS} runs each (ms):")
    for name, times in results.items():
        print(f"  {name:15} median {statistics.median(times):6.1f}  min {min(times):6.1f}  "
              f"max {max(times):6.1f}")
    extra = statistics.median(results["tonella"]) - statistics.median(results["bare Qt window"])
    print(f"  the program takes {extra:+.1f} ms over the bare window")


if __name__ == "__main__":
    main()
