"""Repeat play of the real program, timed in real time: with the box ticked a press repeats its
string's clip every second until another press moves or ends the repetition.

What the program plays is captured through SDL's disk driver at 1 ms a period, so the file
runs about ten times fast; every clip start is placed in real time by the moment its period
reached the capture (see disk_capture.py), to about a millisecond. That mapping is checked in
every run against a known real interval: the presses come from one xdotool run whose sleeps set
their spacing, and each press must sound at once at its planned time after the first.

usage: test_repeat_timing.py PROGRAM CLIP1.wav ... CLIP6.wav
"""
import os
import sys
import time
import unittest

import clip_match
from desktop import Desktop
from disk_capture import DiskCapture
from main_window import ABOUT_TITLE, MainWindow

PROGRAM = sys.argv.pop(1)
CLIP_PATHS = [sys.argv.pop(1) for _ in range(6)]
# A repeat comes every 1000 ms, counted from the sound of the press that set the schedule: most
# repeats within 0.1 s of their second, and none more than 0.1 s early or 0.5 s late (on a
# busy machine a tick may be held up by a third of a second). That tells the schedule from one
# restarted by a later press (most repeats 0.3 s late or more), a repeat that waits for the
# clip to end (1.3 s or more), or a drift of tens of milliseconds a second; how close to the
# millisecond the repeats come is measured by `make bench`, not here.
TICK_TOLERANCE = 0.1
LATE_TICK = 0.5
# A later press sounds at its planned time after the first press's sound, not at the next
# repeat: every planned press here lies 0.7 s or more before the next tick of the schedule.
# Each press goes through xdotool's own timing, the X server and Qt, which on a busy machine
# can hold it up by half a second. The first press sets the clock here, and when that one was
# held up the later ones seem early by as much.
AT_ONCE = (-0.5, 0.5)


def setUpModule():
    global CLIPS
    missing = [p for p in CLIP_PATHS if not os.path.exists(p)]
    if missing:
        raise AssertionError(f"clip files missing (written by the clip builder): {missing}")
    CLIPS = {n: clip_match.played_content(p) for n, p in enumerate(CLIP_PATHS, start=1)}


class Session:
    """The program on a fresh desktop with its sound captured, started with all timers
    stopped and the box clear."""

    def __init__(self, test):
        self.test = test
        self.desktop = Desktop().__enter__()
        test.addCleanup(self.desktop.__exit__, None, None, None)
        self.capture = DiskCapture(delay_ms=1)
        self.window = MainWindow(self.desktop, PROGRAM, self.capture.env)
        test.addCleanup(self.window.close)
        self.capture.wait_opened()
        time.sleep(0.3)

    def play(self, gestures, then_wait, meanwhile=lambda: None):
        """Performs the gestures, lets the program run on (calling meanwhile), ends it and
        returns every clip start as (seconds after the first press's sound, clip number), with
        the planned presses as (string, seconds after the first press)."""
        gestures.run()
        meanwhile()
        time.sleep(then_wait)
        self.test.assertEqual(self.window.close(), 0)
        output = self.capture.finish()
        starts = [(self.capture.time_of(sample), clip)
                  for sample, clip in clip_match.starts_of_all_clips(output, CLIPS)]
        self.test.assertTrue(starts, "nothing sounded")
        first = starts[0][0]
        starts = [(t - first, clip) for t, clip in starts]
        print("\n  clip starts (ms after the first):",
              ", ".join(f"{clip}@{t * 1000:.1f}" for t, clip in starts))
        first_press = gestures.presses[0][1]
        return starts, [(string, t - first_press) for string, t in gestures.presses]


class RepeatTiming(unittest.TestCase):
    def assert_at_once(self, sounded, planned, what):
        late = sounded - planned
        self.assertTrue(AT_ONCE[0] <= late <= AT_ONCE[1],
                        f"{what} sounds {late * 1000:+.1f} ms from its press")

    def assert_every_second(self, times, what):
        """times[0] is the sound of the press; times[k] must come k seconds later."""
        offsets = [t - times[0] - k for k, t in enumerate(times[1:], start=1)]
        for k, off in enumerate(offsets, start=1):
            self.assertTrue(-TICK_TOLERANCE <= off <= LATE_TICK,
                            f"{what}: repeat {k} is {off * 1000:+.1f} ms off its second")
        on_time = sum(1 for off in offsets if abs(off) <= TICK_TOLERANCE)
        self.assertGreaterEqual(2 * on_time, len(offsets),
                                f"{what}: most repeats on their second: "
                                + ", ".join(f"{off * 1000:+.1f} ms" for off in offsets))

    @staticmethod
    def times_of(starts, clip):
        return [t for t, c in starts if c == clip]

    def test_a_press_repeats_every_second_until_another_string_takes_over(self):
        session = Session(self)
        gestures = (session.window.gestures().click_repeat_box().wait(0.3)
                    .press(1).wait(5.3).press(3))
        starts, presses = session.play(gestures, then_wait=3.7)

        g_pressed = presses[1][1]
        e_times, g_times = self.times_of(starts, 1), self.times_of(starts, 3)
        self.assertEqual({c for _, c in starts}, {1, 3}, "only the two pressed strings sound")
        # E repeats on every tick until G sounds, and then no more (a tick that falls with
        # G's press may go either way).
        self.assertGreaterEqual(len(e_times), 1 + int(g_times[0] - e_times[0] - TICK_TOLERANCE),
                                "clip 1 at the press and at every second until G")
        self.assert_every_second(e_times, "E")
        # The program runs on for 3.7 s after G's press, longer on a busy machine.
        self.assertGreaterEqual(len(g_times), 4, "clip 3 at the press and three repeats")
        self.assert_at_once(g_times[0], g_pressed, "G")
        self.assert_every_second(g_times, "G")
        self.assertLess(e_times[-1], g_times[0], "clip 1 repeats no more once G is pressed")

    def test_pressing_the_repeating_string_restarts_it_and_keeps_the_schedule(self):
        session = Session(self)
        gestures = (session.window.gestures().click_repeat_box().wait(0.3)
                    .press(2).wait(0.3).press(2))
        starts, presses = session.play(gestures, then_wait=2.5)

        self.assertEqual({c for _, c in starts}, {2})
        times = self.times_of(starts, 2)
        self.assertGreaterEqual(len(times), 4, "two presses and the repeats at 1 s and 2 s")
        self.assert_at_once(times[1], presses[1][1], "the second press of B")
        # The repeats keep the first press's schedule; a fresh period would put them at 1.3 s.
        self.assert_every_second([times[0]] + times[2:], "B")

    def test_clearing_the_box_leaves_the_repetition_until_a_press_with_the_box_clear(self):
        # The press with the box clear: another string, and the repeating string itself.
        for repeating, pressed in ((5, 4), (1, 1)):
            with self.subTest(repeating=repeating, pressed=pressed):
                session = Session(self)
                gestures = (session.window.gestures().click_repeat_box().wait(0.3)
                            .press(repeating).wait(1.4).click_repeat_box().wait(0.8)
                            .press(pressed))
                starts, presses = session.play(gestures, then_wait=2.9)

                self.assertEqual([c for _, c in starts], [repeating] * 3 + [pressed],
                                 "two repeats after the box is cleared, then the press sounds "
                                 "once and nothing more")
                self.assert_every_second([t for t, _ in starts[:3]], "cleared box")
                self.assert_at_once(starts[3][0], presses[1][1], "the press with the box clear")
                self.doCleanups()

    def test_repetition_goes_on_while_the_window_is_minimised(self):
        session = Session(self)
        gestures = (session.window.gestures().click_repeat_box().wait(0.3)
                    .press(6).wait(0.5).minimise())
        starts, _ = session.play(gestures, then_wait=3.6, meanwhile=lambda: self.assertFalse(
            session.window.is_viewable(), "the window is minimised"))

        self.assertEqual({c for _, c in starts}, {6})
        times = self.times_of(starts, 6)
        self.assertGreaterEqual(len(times), 5,
                                "the press and four repeats, all but one minimised")
        self.assert_every_second(times, "low E, minimised")

    def test_repetition_goes_on_while_the_about_window_is_open_and_after(self):
        session = Session(self)
        gestures = (session.window.gestures().click_repeat_box().wait(0.3)
                    .press(4).wait(0.5).open_about())

        def about_open_then_closed():
            window = session.window
            window.wait_listed(ABOUT_TITLE)
            time.sleep(1.2)
            # Enter closes it: its button holds the focus.
            window.desktop.run("xdotool", "key", "Return")
            window.wait_listed(ABOUT_TITLE, listed=False)

        starts, _ = session.play(gestures, then_wait=1.5, meanwhile=about_open_then_closed)

        self.assertEqual({c for _, c in starts}, {4})
        times = self.times_of(starts, 4)
        self.assertGreaterEqual(len(times), 4, "the press and repeats before, during and after")
        self.assert_every_second(times, "D, About opened and closed")


if __name__ == "__main__":
    unittest.main(verbosity=2)
