"""The repeat period of the real program: box ticked, one string pressed, then 60 repeats, in
each of three runs. Each clip start is timed in real time by when its block of sound left the
program (SDL's disk driver into a FIFO, time-stamped as it is read; see
tests/e2e/disk_capture.py), to about a millisecond.

usage: bench_repeat_period.py PROGRAM CLIP1.wav [TICKS]
Needs Xvfb, openbox and xdotool (scripts/install-deps.sh).
"""
import os
import sys
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import clip_match  # noqa: E402
from child_processes import exit_on_sigterm  # noqa: E402
from desktop import Desktop  # noqa: E402
from disk_capture import DiskCapture  # noqa: E402
from main_window import MainWindow  # noqa: E402
from targets import at_most, figure, within  # noqa: E402

STRING = 1
# Each run is a minute of repeats; the figures are medians over the runs.
RUNS = 3


def clip_start_times(program, clip, ticks):
    with Desktop() as desktop:
        capture = DiskCapture(delay_ms=1)
        window = MainWindow(desktop, program, capture.env)
        try:
            capture.wait_opened()
            time.sleep(0.3)
            window.gestures().click_repeat_box().wait(0.3).press(STRING).run()
            # Half a period past the last tick, so that it is in and no other follows.
            time.sleep(ticks + 0.5)
        finally:
            code = window.close()
        if code != 0:
            sys.exit(f"the program ended with {code}")
        output = capture.finish()
        starts = clip_match.clip_starts(output, clip)
        return np.array([capture.time_of(s) for s in starts]), capture.period_seconds()


def one_run(program, clip, ticks):
    """The mean interval, the worst deviation of an interval from 1000 ms, and the drift: how
    far tick `ticks` comes from `ticks` seconds after the press's sound (a period slightly off
    1000 ms adds up), in ms."""
    times, block_seconds = clip_start_times(program, clip, ticks)
    if len(times) != ticks + 1:
        sys.exit(f"expected the press and {ticks} repeats, found {len(times)} clip starts")
    intervals_ms = np.diff(times) * 1000
    offsets_ms = (times - times[0] - np.arange(len(times))) * 1000
    slope = np.polyfit(np.arange(len(times)), offsets_ms, 1)[0] * 60
    print(f"{ticks} ticks, one block every {block_seconds * 1000:.2f} ms: mean "
          f"{intervals_ms.mean():.3f} ms, min {intervals_ms.min():.2f}, max "
          f"{intervals_ms.max():.2f}, standard deviation {intervals_ms.std():.2f}; drift "
          f"{offsets_ms[-1]:+.2f} ms (largest offset of any tick "
          f"{np.max(np.abs(offsets_ms)):.2f} ms, trend {slope:+.2f} ms a minute)", flush=True)
    return intervals_ms.mean(), np.max(np.abs(intervals_ms - 1000)), offsets_ms[-1]


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: bench_repeat_period.py PROGRAM CLIP1.wav [TICKS]")
    exit_on_sigterm()
    program, clip_path = sys.argv[1], sys.argv[2]
    ticks = int(sys.argv[3]) if len(sys.argv) > 3 else 60
    clip = clip_match.played_content(clip_path)
    means, worst, drift = zip(*(one_run(program, clip, ticks) for _ in range(RUNS)))
    figure("repeat", f"repeat period, mean of {ticks} ticks", "ms", list(means),
           target=within(1000, 1, "ms"), digits=2)
    figure("repeat", "repeat period, worst deviation from 1000 ms", "ms", list(worst),
           target=at_most(5, "ms"), digits=2)
    # No accumulated drift: the last tick is as close to its second as a single tick must be.
    figure("repeat", f"drift after {ticks} ticks (size)", "ms", [abs(d) for d in drift],
           target=at_most(5, "ms"), digits=2)


if __name__ == "__main__":
    main()
