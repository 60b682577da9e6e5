"""Start-up, memory and closing, for the program and for a bare Qt window of the same size,
over several runs each, on an X server and with a private PulseAudio server to play through:
- from starting the process to its window being mapped;
- resident memory a second after that, once the program has connected to the sound server
  and decoded its clips;
- from the desktop's close request to the end of the process.

usage: bench_startup.py PROGRAM BARE_WINDOW
"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desktop import Desktop  # noqa: E402
from pulse_server import PulseServer  # noqa: E402

RUNS = 10
SETTLE_SECONDS = 1.0


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def one_run(desktop, server, program, title):
    """Milliseconds to a mapped window, KiB resident after settling, milliseconds to close."""
    started = time.monotonic()
    process = subprocess.Popen([program], env=dict(desktop.env, **server.env),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        # xdotool's own --sync waits half a second between looks: poll instead.
        while True:
            found = desktop.run("xdotool", "search", "--onlyvisible", "--name", title,
                                check=False).stdout.split()
            if found:
                break
            time.sleep(0.002)
        mapped = time.monotonic() - started
        time.sleep(SETTLE_SECONDS)
        memory = resident_kib(process.pid)
        asked = time.monotonic()
        desktop.run("wmctrl", "-i", "-c", found[0], check=False)
        process.wait(timeout=10)
        closed = time.monotonic() - asked
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return mapped * 1000, memory, closed * 1000


def main():
    program, bare = sys.argv[1], sys.argv[2]
    with PulseServer() as server, Desktop() as desktop:
        results = {}
        for name, path, title in (("bare Qt window", bare, "Bare window"),
                                  ("tonella", program, "Тонелла для гитары")):
            one_run(desktop, server, path, title)  # warm the file cache
            results[name] = [one_run(desktop, server, path, title) for _ in range(RUNS)]
    print(f"start-up, memory and closing, {RUNS} runs each, with a PulseAudio server:")
    for name, runs in results.items():
        mapped, memory, closed = zip(*runs)
        print(f"  {name:15} to a mapped window: median {statistics.median(mapped):6.1f} ms "
              f"(min {min(mapped):6.1f}, max {max(mapped):6.1f}); resident "
              f"{statistics.median(memory) / 1024:5.1f} MiB; close to exit: median "
              f"{statistics.median(closed):5.1f} ms (max {max(closed):5.1f})")
    medians = {name: [statistics.median(column) for column in zip(*runs)]
               for name, runs in results.items()}
    extra = [t - b for t, b in zip(medians["tonella"], medians["bare Qt window"])]
    print(f"  the program over the bare window: {extra[0]:+.1f} ms to its window, "
          f"{extra[1] / 1024:+.1f} MiB resident, {extra[2]:+.1f} ms to close")


if __name__ == "__main__":
    main()
