"""The real program under a storm of input: presses of the six buttons at random intervals down
to a millisecond, mixed with toggles of the repeat box and colour changes from the menu. It
must not crash or wedge, must answer a click afterwards, must not keep growing in memory, and
must then play one clean clip for one press.

usage: test_press_storm.py PRESSES PROGRAM CLIP1.wav ... CLIP6.wav
(make test runs a short storm; make stress runs 10,000 presses and checks memory.)
"""
import random
import sys
import tempfile
import threading
import time
import unittest

import numpy as np

import clip_match
from desktop import Desktop
from disk_capture import DiskCapture
from main_window import ABOUT_TITLE, CLICK, MainWindow, REPEAT_BOX, button_centre

PRESSES = int(sys.argv.pop(1))
PROGRAM = sys.argv.pop(1)
CLIP_PATHS = [sys.argv.pop(1) for _ in range(6)]
# Intervals between events, in seconds: mostly short, some very short.
INTERVALS = (0.001, 0.002, 0.005, 0.01, 0.02, 0.05)
EVENTS_PER_RUN = 400
# Memory may grow while caches and pools fill at first; after that, by no more than this.
SETTLE_SECONDS = 60
MOST_GROWTH_KB = 2048
# A wedged window does not answer for seconds; the benchmark measures how fast it answers.
ANSWER_LIMIT = 1.0


def setUpModule():
    global CLIPS
    CLIPS = {n: clip_match.played_content(p) for n, p in enumerate(CLIP_PATHS, start=1)}


def box_point(window):
    left, top, _, height = REPEAT_BOX
    return window.screen_point(left + 8, top + height // 2)


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS")


class MemoryWatch(threading.Thread):
    """Samples the program's resident memory twice a second."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid, self.samples, self.stop = pid, [], threading.Event()
        self.start()

    def run(self):
        began = time.monotonic()
        while not self.stop.wait(0.5):
            try:
                self.samples.append((time.monotonic() - began, resident_kb(self.pid)))
            except (FileNotFoundError, ProcessLookupError):
                return


class PressStorm(unittest.TestCase):
    def storm_arguments(self, window, rng):
        """xdotool arguments for the storm, in runs of EVENTS_PER_RUN events."""
        events = []
        for _ in range(PRESSES):
            args = ["mousemove", *window.screen_point(*button_centre(rng.randint(1, 6))), *CLICK]
            roll = rng.random()
            if roll < 0.06:
                args += ["mousemove", *box_point(window), *CLICK]
            elif roll < 0.09:
                # Opens the first menu, moves to the colour menu and chooses one of its items.
                args += ["mousemove", *window.menu_point(), *CLICK, "sleep", "0.05",
                         "key", "Right", *["key", "Down"] * rng.randint(0, 3), "key", "Return"]
            events.append(args + ["sleep", f"{rng.choice(INTERVALS):.3f}"])
        return [sum(events[i:i + EVENTS_PER_RUN], [])
                for i in range(0, len(events), EVENTS_PER_RUN)]

    def clear_the_box(self, desktop, window, capture):
        """Leaves the repeat box clear and nothing sounding. Whether the storm left the box
        ticked shows in the sound: a repeating string sounds without a break (each clip is
        longer than the second between repeats), a silent program has nothing repeating."""
        time.sleep(2.0)
        if np.any(capture.recent_samples(1.0)):
            # Cleared, the box leaves the repetition until a press.
            window.gestures().click_repeat_box().wait(0.2).press(1).run()
            print("; the storm left the box ticked", end="")
            # That press's clip plays to its end, later on a busy machine; then nothing sounds.
            time.sleep(1.0)
            deadline = time.monotonic() + 10
            while np.any(capture.recent_samples(0.5)):
                self.assertLess(time.monotonic(), deadline, "the sound goes on with the box clear")
                time.sleep(0.2)

    def test_the_program_comes_through_a_storm_of_presses(self):
        desktop = Desktop().__enter__()
        self.addCleanup(desktop.__exit__, None, None, None)
        capture = DiskCapture()
        runtime = tempfile.TemporaryDirectory(prefix="tonella_runtime_")
        self.addCleanup(runtime.cleanup)
        window = MainWindow(desktop, PROGRAM, dict(capture.env, XDG_RUNTIME_DIR=runtime.name))
        self.addCleanup(window.close)
        capture.wait_opened()
        memory = MemoryWatch(window.process.pid)
        self.addCleanup(memory.stop.set)

        rng = random.Random(20261216)
        began = time.monotonic()
        for run in self.storm_arguments(window, rng):
            desktop.run("xdotool", *run)
            self.assertIsNone(window.process.poll(), "the program ended in the storm")
        stormed = time.monotonic() - began
        memory.stop.set()
        memory.join()

        # A menu may still be open, or the About window, which a keystroke meant for the
        # colour menu opens when the menu was slower to show than the keys came.
        desktop.run("xdotool", "key", "Escape", "sleep", "0.1", "key", "Escape")
        if ABOUT_TITLE in window.listed_windows():
            desktop.run("wmctrl", "-c", ABOUT_TITLE)
            window.wait_listed(ABOUT_TITLE, listed=False)
        # The window answers: its menu opens at once.
        delay = window.menu_open_delay()
        print(f"\n  {PRESSES} presses in {stormed:.1f} s; the menu opened "
              f"{delay * 1000:.0f} ms after a click", end="")
        self.assertLess(delay, ANSWER_LIMIT)

        # With the box clear, one press is one clean clip, and the repetition (if any) ends.
        self.clear_the_box(desktop, window, capture)
        pressed = window.press(3)
        time.sleep(2.0)
        # SDL's disk driver announces itself; nothing else may have been reported.
        reported = [line for line in window.stderr_text().splitlines()
                    if "disk i/o audio driver" not in line and "Writing to file" not in line]
        self.assertEqual(reported, [], "nothing was reported")
        self.assertEqual(window.close(), 0)
        output = capture.finish()
        after = next(i for i in range(0, len(output), 512) if capture.time_of(i) >= pressed - 0.1)
        starts = clip_match.starts_of_all_clips(output[after:], CLIPS)
        self.assertEqual([n for _, n in starts], [3], "one press, one start of its clip")
        start = after + starts[0][0]
        clip = CLIPS[3]
        self.assertTrue(np.all(output[after:start] == 0.0), "silence before the press")
        self.assertLess(np.max(np.abs(output[start:start + len(clip)] - clip)), clip_match.EXACT,
                        "the whole clip, sample for sample")
        self.assertTrue(np.all(output[start + len(clip):] == 0.0), "silence after the clip")

        if stormed > SETTLE_SECONDS + 30:
            settled = [kb for t, kb in memory.samples if t >= SETTLE_SECONDS]
            growth = settled[-1] - settled[0]
            print(f"; resident memory {memory.samples[0][1]} kB at first, {settled[0]} kB after "
                  f"{SETTLE_SECONDS} s, {settled[-1]} kB at the end", end="")
            self.assertLess(growth, MOST_GROWTH_KB, "memory grows after the first minute")


if __name__ == "__main__":
    unittest.main(verbosity=2)
