"""The real program through a real sound server, started privately: PulseAudio, or PipeWire
with pipewire-pulse and wireplumber, each with a 48 kHz null sink recorded by parec, so the
server resamples the clips as a desktop does. Each button must sound its own string at its
pitch, repeat play must keep its rule, and a frozen server must not freeze the window.

usage: test_program_on_sound_servers.py pulseaudio|pipewire PROGRAM CLIP1.wav ... CLIP6.wav [CLASS ...]
"""
import os
import re
import sys
import tempfile
import time
import unittest

import numpy as np

import clip_match
from desktop import Desktop
from main_window import MainWindow
from pipewire_server import PipeWireServer
from pulse_server import PulseServer
from sound_server import exit_on_sigterm, stop_recording

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "clips"))
from clip_expectations import CLIPS as EXPECTED  # noqa: E402
from fundamental_estimate import cents, estimate_fundamental  # noqa: E402

SERVER = {"pulseaudio": PulseServer, "pipewire": PipeWireServer}[sys.argv.pop(1)]
PROGRAM = sys.argv.pop(1)
CLIP_PATHS = [sys.argv.pop(1) for _ in range(6)]
SINK_RATE = 48000
# Longer than the longest clip (1.41 s), so each clip sounds whole.
GAP = 1.7
CENTS_LIMIT = 10


def setUpModule():
    global CLIPS
    CLIPS = {n: clip_match.at_rate(clip_match.played_content(p), SINK_RATE)
             for n, p in enumerate(CLIP_PATHS, 1)}


def clip_onsets(recording, clip):
    return clip_match.clip_onsets(recording, clip, SINK_RATE)


class ProgramOnServer(unittest.TestCase):
    # The tests of a class share one desktop, each program on it closed at the test's end, and
    # one server, put back as it was before each (see SoundServer.reset); a class whose tests
    # freeze, kill or restart the server gets a fresh one for each test instead.
    FRESH_SERVER = False

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop().__enter__()
        cls.addClassCleanup(cls.desktop.__exit__, None, None, None)
        cls.shared = None
        if not cls.FRESH_SERVER:
            cls.shared = SERVER().__enter__()
            cls.addClassCleanup(cls.shared.__exit__, None, None, None)
            cls.server_modules = cls.shared.modules()

    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="program_on_server_")
        self.addCleanup(self.work.cleanup)
        if self.shared is None:
            self.server = SERVER().__enter__()
            self.addCleanup(self.server.__exit__, None, None, None)
        else:
            self.server = self.shared
            type(self).server_modules = self.server.reset(self.server_modules)

    def unless_the_server_drops_audio(self, attempt, check):
        """Plays and records with attempt(), then checks what it returns with check(). The
        program's stream must not have run dry meanwhile but at a clip's end, where it drains:
        a report of an underrun of it fails at once, as the program's fault. A failed check
        is tried again, twice at most, when the server reported meanwhile that it missed a
        cycle of its graph (PipeWire on a busy machine whose virtual processors stall its
        real-time threads): the audio lost then is the server's loss, not the program's."""
        for tries in range(3):
            missed = self.server.xruns()
            underruns = len(self.server.underruns())
            result = attempt()
            report = self.server.underrun_report(underruns)
            if report is not None:
                self.fail(report)
            try:
                return check(result)
            except AssertionError:
                if self.server.xruns() == missed or tries == 2:
                    raise
                print("\n  the server missed a cycle: once more", end="")

    def start_program(self):
        # The desktop is shared: the window is looked for among this program's own.
        window = MainWindow(self.desktop, PROGRAM, self.server.env, by_process=True)
        self.addCleanup(window.close)
        return window

    def wait_for_stream(self, timeout=10):
        """The program connects once its window is up: its stream shows at the server."""
        deadline = time.monotonic() + timeout
        while not self.server.pactl("list", "short", "sink-inputs").stdout.strip():
            if time.monotonic() > deadline:
                raise AssertionError("the program's stream never appeared at the server")
            time.sleep(0.05)

    def record(self, gestures):
        path = os.path.join(self.work.name, "sink.f32")
        recorder = self.server.record(path)
        self.addCleanup(stop_recording, recorder)
        gestures.run()
        time.sleep(0.3)
        stop_recording(recorder)
        return np.fromfile(path, dtype="<f4").astype(np.float64)

    def assert_menu_opens_at_once(self, window, limit=1.0):
        delays = [window.menu_open_delay() for _ in range(3)]
        print("\n  menu opened after", ", ".join(f"{d * 1000:.0f} ms" for d in delays), end="")
        # A window that waits for the server stays frozen for 30 s or more; a second tells
        # that apart on a busy machine (the benchmark times the menu precisely).
        self.assertLess(max(delays), limit)


class ProgramPlays(ProgramOnServer):
    def test_each_button_sounds_its_string_at_its_pitch(self):
        def press_each():
            window = self.start_program()
            self.wait_for_stream()
            # With a sound server there, the fallback output and SDL are never loaded.
            with open(f"/proc/{window.process.pid}/maps") as maps:
                loaded = maps.read()
            for library in ("libtonella_fallback_output", "libSDL2"):
                self.assertNotIn(library, loaded)
            gestures = window.gestures()
            for string in range(1, 7):
                gestures.press(string).wait(GAP)
            recording = self.record(gestures)
            self.assertEqual(window.close(), 0)
            return recording

        def check(recording):
            previous = None
            for expected in EXPECTED:
                clip = CLIPS[expected.number]
                onsets = clip_onsets(recording, clip)
                label = f"string {expected.number} ({expected.note})"
                self.assertEqual(len(onsets), 1, f"{label} sounds once")
                onset = onsets[0]
                if previous is not None:
                    spacing = (onset - previous) / SINK_RATE
                    # Presses come GAP apart; on a busy machine one may be held up by a
                    # quarter second, which is still far from its neighbours.
                    self.assertAlmostEqual(spacing, GAP, delta=0.5,
                                           msg=f"{label} sounds at its own press")
                heard = recording[onset:onset + len(clip)]
                self.assertEqual(len(heard), len(clip), f"{label} was recorded whole")
                frequency = estimate_fundamental(heard, SINK_RATE)
                off = cents(frequency, expected.nominal_hz)
                print(f"\n  {label}: {frequency:.2f} Hz, {off:+.2f} cents", end="")
                self.assertLessEqual(abs(off), CENTS_LIMIT, label)
                previous = onset

        self.unless_the_server_drops_audio(press_each, check)

    def test_repeat_play_keeps_its_rule(self):
        # Box ticked, E repeats every second; G takes over and repeats from its own press; a
        # press of D with the box cleared sounds once and ends the repetition.
        def repeat():
            window = self.start_program()
            self.wait_for_stream()
            gestures = (window.gestures().click_repeat_box().wait(0.3)
                        .press(1).wait(2.5).press(3).wait(2.5).click_repeat_box().wait(0.2)
                        .press(4).wait(2.0))
            recording = self.record(gestures)
            self.assertEqual(window.close(), 0)
            return recording

        def check(recording):
            starts = sorted((onset / SINK_RATE, n) for n in (1, 3, 4)
                            for onset in clip_onsets(recording, CLIPS[n]))
            print("\n  clip starts:", ", ".join(f"{n}@{t - starts[0][0]:.3f}" for t, n in starts))
            self.assertEqual([n for _, n in starts], [1, 1, 1, 3, 3, 3, 4])
            times = [t - starts[0][0] for t, _ in starts]
            # A repeat comes a second after the last; 0.2 s tells that from the 1.3 s or more a
            # clip would take to end by itself, or a repeat timed from the wrong press, and
            # leaves room for a tick held up on a loaded machine (0.12 s has been seen).
            for k in (1, 2, 4, 5):
                self.assertAlmostEqual(times[k] - times[k - 1], 1.0, delta=0.2)
            # G sounds at its press, half a second after E's last repeat, not at E's next tick
            # a second after it. Counted from that repeat rather than from E's first clip: on a
            # busy machine the first press after start may be handled late, which moves E's
            # whole schedule but not G's press.
            self.assertLess(times[3] - times[2], 0.8, "G sounds at its press")
            self.assertAlmostEqual(times[6] - times[3], 2.7, delta=0.1, msg="D sounds at its press")
            # Nothing sounds after D's clip: the repetition has ended.
            d_end = int((starts[6][0] + len(CLIPS[4]) / SINK_RATE) * SINK_RATE)
            self.assertEqual(np.max(np.abs(recording[d_end + SINK_RATE // 10:]), initial=0.0), 0.0)

        self.unless_the_server_drops_audio(repeat, check)


class ProgramThroughServerTrouble(ProgramOnServer):
    FRESH_SERVER = True

    def test_a_repeating_string_comes_back_by_itself_after_server_trouble(self):
        window = self.start_program()
        self.wait_for_stream()
        window.gestures().click_repeat_box().wait(0.3).press(1).run()
        time.sleep(1.5)

        def assert_repeats(after):
            recording = self.record(window.gestures().wait(3.3))
            onsets = clip_onsets(recording, CLIPS[1])
            print(f"\n  after {after}: E at", ", ".join(f"{o / SINK_RATE:.2f} s" for o in onsets),
                  end="")
            # A start written while the server hung is played when it goes on, out of time
            # once; from then on the string keeps its second.
            self.assertGreaterEqual(len(onsets), 2, f"E repeats again after {after}")
            # On a busy machine one start may come a couple of hundred milliseconds late;
            # a string that does not repeat, or repeats at the wrong rate, is seconds off.
            self.assertAlmostEqual((onsets[-1] - onsets[-2]) / SINK_RATE, 1.0, delta=0.25)

        # A server that hangs for a while: the ticks meanwhile hold nothing up, and once it
        # goes on, so does the repetition.
        # The server stays frozen until the menu has opened three times: a window that waited
        # for it would not open the menu at all. With ticks going out to the hung server on a
        # busy machine, one opening has been seen to take 1.6 s.
        self.server.freeze()
        self.assert_menu_opens_at_once(window, limit=3.0)
        time.sleep(1.0)
        self.server.thaw()
        assert_repeats("a hang")
        # A server that dies and is started again: no press is needed either.
        self.server.kill()
        time.sleep(1.5)
        self.server.start()
        assert_repeats("a restart")
        self.assertEqual(window.close(), 0)

    def test_a_frozen_server_does_not_freeze_the_window(self):
        self.server.freeze()
        window = self.start_program()
        # The program asks the server for its stream once the window is painted; the menu
        # must open at once all the same, every time.
        self.assert_menu_opens_at_once(window)
        window.press(2)
        self.assertIsNone(window.process.poll())

        # What a server started again gets is the next case's: here, on a loaded machine, the
        # menu's checks may keep the server frozen past the first connection's time limit,
        # after which the program rightly gives up on it for the fallback.
        self.server.kill()
        self.assertEqual(window.close(), 0)

    def test_a_server_killed_while_it_hung_is_looked_for_again(self):
        # The server hangs as the program first connects, and is killed: it was there, so the
        # refusal that a press meets while it is down is no sign that there is none. Started
        # again, the server gets the next press, on the program's own stream.
        self.server.freeze()
        window = self.start_program()
        wait_until(lambda: self.server.waiting_connections() > 0, 10,
                   "the program never knocked at the hung server")
        self.server.kill()
        window.press(2)
        wait_until(lambda: "Connection refused" in window.stderr_text(), 10,
                   f"the press met no refusal: {window.stderr_text()!r}")
        self.server.start()
        # On a loaded machine the new connection may take longer than a press waits for one,
        # and the press is dropped as stale: it has connected all the same, and the press after
        # it sounds.
        recording = self.record(window.gestures().press(5).wait(GAP))
        if not clip_onsets(recording, CLIPS[5]):
            self.wait_for_stream()
            recording = self.record(window.gestures().press(5).wait(GAP))
        self.assertEqual(len(clip_onsets(recording, CLIPS[5])), 1,
                         f"the press sounded; the program said: {window.stderr_text()!r}")
        # A fallback that reached the server by another way would show a stream of its own,
        # without the program's role.
        self.assertEqual(stream_roles(self.server), ["production"])
        self.assertEqual(window.close(), 0)


def wait_until(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(what)
        time.sleep(0.05)


def stream_roles(server):
    """The media role of each playback stream at the server, None for one without."""
    listed = server.pactl("list", "sink-inputs").stdout
    roles = []
    for entry in listed.split("Sink Input #")[1:]:
        found = re.search(r'media\.role = "([^"]*)"', entry)
        roles.append(found.group(1) if found else None)
    return roles


if __name__ == "__main__":
    exit_on_sigterm()
    unittest.main(verbosity=2)
