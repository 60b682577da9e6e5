"""What the real program plays when its buttons are pressed, captured through SDL's disk audio
driver at its default pace (close to real time), and what it does with no audio device.

usage: test_sound_disk.py PROGRAM CLIP1.wav ... CLIP6.wav
"""
import os
import sys
import tempfile
import time
import unittest

import numpy as np

import clip_match
from desktop import Desktop
from disk_capture import SAMPLE_RATE, DiskCapture
from main_window import MainWindow

PROGRAM = sys.argv.pop(1)
CLIP_PATHS = [sys.argv.pop(1) for _ in range(6)]
FADE = clip_match.FADE_SAMPLES
# From just before xdotool starts to the sound: xdotool's own start-up, the X server, Qt, and
# the wait for the next 11.6 ms period; on a busy machine several hundred milliseconds. A
# sanity bound only, that tells a press that sounds from one held until something else (the
# end of a clip, a second press): the press-to-sound latency itself is benchmarked.
PRESS_TO_SOUND = (0.0, 1.0)


def setUpModule():
    global CLIPS
    missing = [p for p in CLIP_PATHS if not os.path.exists(p)]
    if missing:
        raise AssertionError(f"clip files missing (written by the clip builder): {missing}")
    CLIPS = {n: clip_match.played_content(p) for n, p in enumerate(CLIP_PATHS, start=1)}


class SoundOfPresses(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop().__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)
        self.capture = DiskCapture()
        self.window = MainWindow(self.desktop, PROGRAM, self.capture.env)
        self.addCleanup(self.window.close)
        # The program opens its output once the window is up, before any press.
        self.capture.wait_opened()
        time.sleep(0.5)

    def finish(self):
        self.assertEqual(self.window.close(), 0)
        output = self.capture.finish()
        return output, clip_match.starts_of_all_clips(output, CLIPS)

    def assert_sounds_at_once(self, start, pressed):
        latency = self.capture.time_of(start) - pressed
        self.assertTrue(PRESS_TO_SOUND[0] <= latency <= PRESS_TO_SOUND[1],
                        f"the clip starts {latency * 1000:.1f} ms after the press")

    def test_g_plays_clip_3_from_its_first_sample_after_silence(self):
        pressed = self.window.press(3)
        time.sleep(2.2)
        output, starts = self.finish()

        self.assertEqual([n for _, n in starts], [3], "one start, of clip 3, and no repeat")
        start = starts[0][0]
        clip = CLIPS[3]
        self.assertGreater(start, 0)
        self.assertTrue(np.all(output[:start] == 0.0), "silence before the press")
        self.assertGreaterEqual(len(output), start + len(clip) + SAMPLE_RATE // 2)
        error = np.max(np.abs(output[start:start + len(clip)] - clip))
        self.assertLess(error, clip_match.EXACT, "the whole clip, sample for sample")
        self.assertTrue(np.all(output[start + len(clip):] == 0.0), "silence after the clip")
        self.assert_sounds_at_once(start, pressed)

    def test_b_cuts_e_without_a_click_and_starts_from_its_first_sample(self):
        gap = 0.3
        pressed = self.window.gestures().press(1).wait(gap).press(2).run()
        time.sleep(2.0)
        output, starts = self.finish()

        self.assertEqual([n for _, n in starts], [1, 2])
        (start, _), (cut, _) = starts
        first, second = CLIPS[1], CLIPS[2]
        played = cut - start
        self.assert_sounds_at_once(start, pressed)
        self.assertTrue(np.all(output[:start] == 0.0), "silence before the first press")
        before = np.max(np.abs(output[start:cut] - first[:played]))
        self.assertLess(before, clip_match.EXACT, "clip 1 from its first sample up to the cut")
        # The cut lands where the second press came, in real time, not at clip 1's end (a
        # second later). Each press waits up to a period (11.6 ms) for the next block and goes
        # through xdotool, X and Qt, which a busy machine can hold up.
        cut_after = self.capture.time_of(cut) - self.capture.time_of(start)
        self.assertAlmostEqual(cut_after, gap, delta=0.2)

        rest = output[cut:cut + len(second)]
        self.assertEqual(len(rest), len(second), "clip 2 plays to its end")
        after_fade = np.max(np.abs(rest[FADE:] - second[FADE:]))
        self.assertLess(after_fade, clip_match.EXACT,
                        "after the fade only clip 2 sounds, from its first sample")
        self.assertTrue(np.all(output[cut + len(second):] == 0.0), "silence after clip 2")

        # What is left once clip 2 is taken away is clip 1 fading out.
        faded = rest[:FADE] - second[:FADE]
        would_play = first[played:played + FADE]
        loud = np.abs(would_play) > 0.02
        gains = faded[loud] / would_play[loud]
        self.assertTrue(np.all((gains > -1e-6) & (gains < 1.0)), "clip 1 is turned down")
        self.assertTrue(np.all(np.diff(gains) <= 1e-6), "and only ever down")
        audible = np.flatnonzero(np.abs(faded) > 1e-6)
        ramp_ms = (audible[-1] + 1) / SAMPLE_RATE * 1000 if len(audible) else 0.0
        self.assertTrue(1.0 <= ramp_ms <= 5.0, f"clip 1 ramps down over {ramp_ms:.1f} ms")

        # No click: around the cut no sample-to-sample step is larger than the steps the two
        # clips make on their own there.
        normal_step = max(np.max(np.abs(np.diff(first[played - SAMPLE_RATE // 10:played + FADE]))),
                          np.max(np.abs(np.diff(second[:FADE + SAMPLE_RATE // 100]))))
        around_cut = output[cut - SAMPLE_RATE // 100:cut + FADE + SAMPLE_RATE // 100]
        largest_step = np.max(np.abs(np.diff(around_cut)))
        self.assertLessEqual(largest_step, 1.05 * normal_step,
                             f"largest step at the cut {largest_step:.4f}, "
                             f"normal step {normal_step:.4f}")


class WithoutAnAudioDevice(unittest.TestCase):
    CASES = {
        "no such audio driver asked of SDL": lambda work: {"SDL_AUDIODRIVER": "nonexistent"},
        # No sound server answers, so the program falls back to ALSA, which finds no sound
        # card here: ALSA has plenty to say about that, the program one line.
        "no sound server and no sound card": lambda work: {
            "PULSE_SERVER": f"unix:{work}/no-server", "HOME": work,
            "PULSE_CLIENTCONFIG": os.path.join(work, "client.conf")},
    }

    def test_presses_are_silent_and_say_why_once(self):
        for name, make_env in self.CASES.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as work, Desktop() as desktop:
                with open(os.path.join(work, "client.conf"), "w") as f:
                    f.write("autospawn = no\n")
                # A fallback to the disk driver would write here.
                stray = os.path.join(work, "stray.raw")
                env = dict(make_env(work), SDL_DISKAUDIOFILE=stray, XDG_RUNTIME_DIR=work)
                window = MainWindow(desktop, PROGRAM, env)
                try:
                    main_only = window.visible_windows()
                    self.assertEqual(main_only, [window.window])
                    # Every string, then repetition with the box ticked, so that timer ticks
                    # also try to play.
                    for string in range(1, 7):
                        window.press(string)
                    window.click_repeat_box()
                    window.press(4)
                    time.sleep(2.3)
                    self.assertIsNone(window.process.poll(), "the program keeps running")
                    self.assertEqual(window.visible_windows(), main_only, "no window appears")
                    self.assertEqual(len(window.listed_windows()), 1, window.listed_windows())
                    self.assertFalse(os.path.exists(stray), "no sound was written anywhere")
                    # Nine presses and ticks that cannot sound: one line says why, once.
                    self.assertEqual(window.stderr_text().splitlines(), [
                        "tonella: no sound: no sound server answers, and no sound device can "
                        "be opened"], "one line says why")
                finally:
                    code = window.close()
                self.assertEqual(code, 0, "the program still answers and ends cleanly")


if __name__ == "__main__":
    unittest.main(verbosity=2)
