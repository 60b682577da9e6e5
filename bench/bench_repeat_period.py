"""The repeat period of the real program: box ticked, one string pressed, then 60 repeats. Each
clip start is timed in real time by when its block of sound left the program (SDL's disk
driver into a FIFO, time-stamped as it is read; see tests/e2e/disk_capture.py), to about a
millisecond.

usage: bench_repeat_period.py PROGRAM CLIP1.wav [TICKS]
Needs Xvfb, openbox and xdotool (scripts/install-deps.sh).
"""
import os
import sys
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import clip_match  # noqa: E402
from desktop import Desktop  # noqa: E402
from disk_capture import DiskCapture  # noqa: E402
from main_window import MainWindow  # noqa: E402
from targets import exit_with_verdict, verdict  # noqa: E402

STRING = 1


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


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: bench_repeat_period.py PROGRAM CLIP1.wav [TICKS]")
    program, clip_path = sys.argv[1], sys.argv[2]
    ticks = int(sys.argv[3]) if len(sys.argv) > 3 else 60
    clip = clip_match.played_content(clip_path)
    times, block_seconds = clip_start_times(program, clip, ticks)
    if len(times) != ticks + 1:
        sys.exit(f"expected the press and {ticks} repeats, found {len(times)} clip starts")

    intervals_ms = np.diff(times) * 1000
    mean = intervals_ms.mean()
    worst = np.max(np.abs(intervals_ms - 1000))
    # Tick k against k seconds after the press's sound: a period slightly off 1000 ms adds up.
    offsets_ms = (times - times[0] - np.arange(len(times))) * 1000
    drift = offsets_ms[-1]
    print(f"repeat period over {ticks} ticks (clip starts timed to the block, "
          f"one block every {block_seconds * 1000:.2f} ms)")
    print(f"  mean {mean:.3f} ms, min {intervals_ms.min():.2f} ms, max {intervals_ms.max():.2f} "
          f"ms, standard deviation {intervals_ms.std():.2f} ms")
    print(f"  worst deviation from 1000 ms: {worst:.2f} ms")
    slope = np.polyfit(np.arange(len(times)), offsets_ms, 1)[0] * 60
    print(f"  drift: tick {ticks} comes {drift:+.2f} ms from {ticks} s after the press's sound "
          f"(largest offset of any tick {np.max(np.abs(offsets_ms)):.2f} ms; "
          f"trend {slope:+.2f} ms a minute)")
    print(f"target: mean within 1 ms of 1000 ms: "
          f"{verdict('repeat mean within 1 ms', abs(mean - 1000) <= 1)}")
    print(f"target: worst deviation at most 5 ms: "
          f"{verdict('repeat worst deviation at most 5 ms', worst <= 5)}")
    # No accumulated drift: the last tick is as close to its second as a single tick must be.
    print(f"target: no accumulated drift: {verdict('no repeat drift', abs(drift) <= 5)}")
    exit_with_verdict()


if __name__ == "__main__":
    main()
