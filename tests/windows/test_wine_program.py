"""A Windows executable under Wine, on a private X server, in the test run's Wine prefix of its
architecture (Russian locale, the fonts of fonts-wine): the PE32 under 32-bit Wine, the PE32+
under wine64. Driven by keys and clicks and read back with the platform's own calls by the
probe of the same architecture; its sound recorded from a private PulseAudio null sink, which
Wine's own PlaySoundA and MP3 codec play to.

usage: test_wine_program.py win32|win64 PREFIX_STATE PROBE BUILD CLIP_FOLDER TEST_CLASS...
  BUILD is the Windows build folder of that architecture; CLIP_FOLDER holds the Linux build's
  CLIP1.wav ... CLIP6.wav, which the program carries. The win32 cases report themselves skipped
  (exit code 77) where the kernel cannot start 32-bit programs."""
import os
import subprocess
import sys
import time
import unittest

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "clips"))
import clip_match  # noqa: E402
from child_processes import exit_on_sigterm  # noqa: E402
from clip_expectations import CLIPS  # noqa: E402
from fundamental_estimate import cents, estimate_fundamental  # noqa: E402
from pulse_server import SINK_RATE, PulseServer, stop_recording  # noqa: E402
from runs_32bit import skip_unless_32bit  # noqa: E402
from wine_desktop import (ABOUT_TITLE, MAIN_TITLE, SC_CLOSE, SC_RESTORE, WM_SYSCOMMAND,  # noqa: E402
                          StandInOpeners, WineDesktop, control)

ARCH, PREFIX_STATE, PROBE, BUILD, CLIP_FOLDER = sys.argv[1:6]
del sys.argv[1:6]
PROGRAM = os.path.join(BUILD, "tonella.exe")
THROWING = os.path.join(BUILD, "throwing_handler.exe")

CLIENT_SIZE = [493, 142]
BUTTONS = [("E", 8), ("B", 88), ("G", 168), ("D", 248), ("A", 328), ("E", 408)]
BUTTON_SIZE = 73
REPEAT_BOX = "Играть ноту без остановки"
# Each label sizes itself to its bold 8-point text: 63 pixels wide as designed, and one cell of
# MS Sans Serif at 8 points, 13 pixels, high.
LABEL_WIDTH, CELL_HEIGHT = 63, 13


def buttons_of(window):
    return sorted((c for c in window["children"] if c["class"].lower() == "button"
                   and c["rect"][2] == BUTTON_SIZE), key=lambda c: c["rect"][0])


class WineCase(unittest.TestCase):
    extra_env = {}

    def click_box(self, window):
        """Clicks the repeat check box on its square."""
        left, top, _, height = control(window, REPEAT_BOX)["rect"]
        self.desktop.click(window["client"][0] + left + 6, window["client"][1] + top + height // 2)

    def setUp(self):
        self.desktop = WineDesktop(PREFIX_STATE, PROBE, self.extra_env)
        self.desktop.__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)

    def start(self, exe=PROGRAM):
        return self.desktop.start(exe)

    def main_window(self):
        return self.desktop.window(MAIN_TITLE)


class MainWindow(WineCase):
    def test_caption_client_size_and_controls(self):
        window = self.start()
        self.assertEqual(window["class"], "TonellaForm")
        self.assertFalse(window["iconic"])
        self.assertEqual(window["client"][2:], CLIENT_SIZE)
        self.assertTrue(window["has_menu"])
        buttons = buttons_of(window)
        self.assertEqual([(b["text"], b["rect"]) for b in buttons],
                         [(text, [left, 16, BUTTON_SIZE, BUTTON_SIZE]) for text, left in BUTTONS])
        labels = sorted((c for c in window["children"] if c["class"].lower() == "static"),
                        key=lambda c: c["rect"][0])
        self.assertEqual([(c["text"], c["rect"][:2]) for c in labels],
                         [(f"{n}-я струна", [16 + 80 * (n - 1), 96]) for n in range(1, 7)])
        box = control(window, REPEAT_BOX, "button")
        self.assertEqual(box["rect"], [320, 120, 169, 17])
        self.assertFalse(box["checked"])
        for child in window["children"]:
            self.assertTrue(child["visible"] and child["enabled"], child["text"])

    def test_the_main_window_opens_in_the_show_state_it_was_launched_with(self):
        # start /min launches the program with the show command SW_SHOWMINNOACTIVE.
        window = self.desktop.start(PROGRAM, launcher=("start", "/wait", "/min", "/unix"))
        self.assertTrue(window["iconic"], "launched minimised, it opens minimised")
        self.assertFalse(self.desktop.window(ABOUT_TITLE))
        # Restored as the taskbar restores it, the first button has the focus and the keys
        # work: Shift+Tab goes back to the check box, Space ticks it.
        self.desktop.post(window, WM_SYSCOMMAND, SC_RESTORE)
        restored = self.desktop.wait_for(
            lambda: (w := self.main_window()) and not w["iconic"] and w, 15, "not restored")
        self.assertEqual(restored["focus"], buttons_of(restored)[0]["handle"])
        self.desktop.focus(MAIN_TITLE)
        self.desktop.key("shift+Tab", "space")
        self.assertTrue(control(self.main_window(), REPEAT_BOX)["checked"])
        self.assertEqual(self.desktop.end(), 0)

    def test_bold_labels_have_their_designed_size_in_the_platform_font(self):
        window = self.start()
        labels = [c for c in window["children"] if c["class"].lower() == "static"]
        self.assertEqual(len(labels), 6)
        for label in labels:
            with self.subTest(label=label["text"]):
                self.assertEqual(label["rect"][2:], [LABEL_WIDTH, CELL_HEIGHT])

    def test_tab_order_arrows_and_the_check_box_keys(self):
        self.start()
        desktop = self.desktop
        names = [f"{text}@{left}" for text, left in BUTTONS] + [REPEAT_BOX]

        def focus_name():
            w = self.main_window()
            for child in w["children"]:
                if child["handle"] == w["focus"]:
                    return (REPEAT_BOX if child["text"] == REPEAT_BOX
                            else f"{child['text']}@{child['rect'][0]}")
            return None

        self.assertEqual(focus_name(), names[0], "the first button has the focus at the start")
        seen = []
        for _ in range(len(names)):
            desktop.key("Tab")
            seen.append(focus_name())
        self.assertEqual(seen, names[1:] + names[:1], "Tab goes round in tab order")
        desktop.key("shift+Tab")
        self.assertEqual(focus_name(), names[-1])
        desktop.key("Left")
        self.assertEqual(focus_name(), names[-2], "an arrow moves back")
        desktop.key("Right")
        self.assertEqual(focus_name(), names[-1])
        # Space ticks and clears the focused check box; Enter leaves it as it is.
        desktop.key("space")
        self.assertTrue(control(self.main_window(), REPEAT_BOX)["checked"])
        desktop.key("Return")
        self.assertTrue(control(self.main_window(), REPEAT_BOX)["checked"])
        desktop.key("space")
        self.assertFalse(control(self.main_window(), REPEAT_BOX)["checked"])
        self.assertEqual(desktop.end(), 0)


CENTS_LIMIT = 10
# Wine decodes and resamples the clips itself, within float rounding of the reference decoder:
# a clip's start correlates at 0.999 with the clip's first 50 ms, later stretches of the same
# ringing string at 0.92 at most. The short pattern leaves little room for a moment Wine's output
# misses on a busy machine.
PATTERN_SECONDS = 0.05
MATCH = 0.98
FLOOR = 0.01


def clip_patterns():
    return [clip_match.at_rate(clip_match.played_content(os.path.join(CLIP_FOLDER,
                                                                     f"CLIP{n}.wav")), SINK_RATE)
            for n in range(1, 7)]


def starts_of(recording, patterns, numbers):
    """(seconds, string) of every start of the clips of those strings in the recording."""
    return sorted((start / SINK_RATE, n) for n in numbers
                  for start in clip_match.clip_onsets(recording, patterns[n - 1], SINK_RATE,
                                                      PATTERN_SECONDS, MATCH, spacing=0.1))


def band_level(segment, hz):
    """The magnitude of the segment's spectrum at a frequency, windowed."""
    spectrum = np.abs(np.fft.rfft(segment * np.hanning(len(segment)), 1 << 18))
    at = int(round(hz * (1 << 18) / SINK_RATE))
    return spectrum[at - 3:at + 4].max()


class Sound(WineCase):
    def setUp(self):
        self.server = PulseServer()
        self.server.__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)
        self.extra_env = dict(self.server.env)
        super().setUp()
        self.patterns = clip_patterns()

    def again_on_failure(self, case, runs=3):
        """Runs the case, and on a failure again with the program started afresh, up to runs
        times: on a busy machine Wine's output may miss the moment a clip starts at, which a
        later run will not; a fault of the program fails every run."""
        for run in range(1, runs + 1):
            try:
                return case()
            except AssertionError as failure:
                if run == runs:
                    raise
                sys.stderr.write(f"\n  run {run} failed ({str(failure).splitlines()[0]}), "
                                 "running again\n")
                self.desktop.prefix.end_wineserver()

    def record(self, gestures):
        """Records the sink while gestures() drives the program, and a moment after."""
        path = os.path.join(self.server.root, "recording.raw")
        recorder = self.server.record(path)
        self.addCleanup(stop_recording, recorder)
        gestures()
        time.sleep(1.5)
        stop_recording(recorder)
        return np.fromfile(path, dtype="<f4").astype(np.float64)

    def test_each_button_plays_its_string_at_its_pitch(self):
        def case():
            window = self.start()
            buttons = buttons_of(window)
            GAP = 1.6

            def press_each():
                for button in buttons:
                    self.desktop.click_control(window, button)
                    time.sleep(GAP)

            recording = self.record(press_each)
            starts = starts_of(recording, self.patterns, range(1, 7))
            print("\n  clip starts:", ", ".join(f"{n}@{t:.3f}" for t, n in starts), end="")
            self.assertEqual([n for _, n in starts], list(range(1, 7)), "each press its own clip")
            for (start, n), (following, _) in zip(starts, starts[1:]):
                self.assertAlmostEqual(following - start, GAP, delta=0.6)
            # Every string's pitch checked before the case fails, and the failure raised from
            # the case itself (not from a subtest, which would keep it from running again).
            offs = {}
            for (start, n), expected in zip(starts, CLIPS):
                at = int(start * SINK_RATE)
                heard = recording[at:at + int(1.2 * SINK_RATE)]
                offs[expected.note] = cents(estimate_fundamental(heard, SINK_RATE),
                                            expected.nominal_hz)
            print("\n  cents off:", ", ".join(f"{note} {off:+.1f}" for note, off in offs.items()),
                  end="")
            self.assertLessEqual(max(abs(off) for off in offs.values()), CENTS_LIMIT, offs)
            self.assertEqual(self.desktop.end(), 0)

        self.again_on_failure(case)

    def test_space_and_enter_press_the_focused_button_and_a_press_cuts_the_clip_before(self):
        def case():
            self.start()
            d = CLIPS[3]

            def keys():
                # The focus starts on the first string's button: D is three Tabs on, G one back.
                self.desktop.key("Tab", "Tab", "Tab", "space")
                time.sleep(0.6)
                self.desktop.key("shift+Tab", "Return")

            recording = self.record(keys)
            starts = starts_of(recording, self.patterns, range(1, 7))
            self.assertEqual([n for _, n in starts], [4, 3], "Space plays D, then Enter G")
            second = int(starts[1][0] * SINK_RATE)
            # D still rings when G starts; once cut, its fundamental is gone from what follows.
            quarter = SINK_RATE // 4
            before = band_level(recording[second - quarter:second], d.nominal_hz)
            later = second + SINK_RATE // 20
            after = band_level(recording[later:later + quarter], d.nominal_hz)
            self.assertLess(after, before / 10, "G's press cuts D's clip")
            self.assertEqual(self.desktop.end(), 0)

        self.again_on_failure(case)

    def test_a_ticked_box_repeats_one_string_every_second_until_a_press_without_it(self):
        def case():
            window = self.start()
            first = buttons_of(window)[0]

            def repeat():
                self.click_box(window)
                time.sleep(0.3)
                self.desktop.click_control(window, first)
                time.sleep(2.6)
                self.click_box(window)
                time.sleep(0.3)
                self.desktop.click_control(window, first)
                time.sleep(2.5)

            recording = self.record(repeat)
            starts = starts_of(recording, self.patterns, range(1, 7))
            times = [t - starts[0][0] for t, _ in starts]
            print("\n  clip starts:", ", ".join(f"{n}@{t:.3f}" for t, n in starts), end="")
            self.assertEqual([n for _, n in starts], [1] * 5,
                             "the press, three repeats, the press without the box")
            # The first clip may start late while Wine opens its sound device; the repeats come
            # from the timer, a second apart.
            self.assertGreater(times[1] - times[0], 0.4)
            self.assertLess(times[1] - times[0], 1.2)
            for k in (2, 3):
                self.assertAlmostEqual(times[k] - times[k - 1], 1.0, delta=0.2)
            self.assertGreater(times[4] - times[3], 0.2)
            self.assertLess(times[4] - times[3], 1.0, "the press comes before a fourth repeat")
            # Nothing after the last clip: it ran out and no timer plays it again.
            end = int((starts[4][0] + 1.6) * SINK_RATE)
            self.assertLess(np.max(np.abs(recording[end:]), initial=0.0), FLOOR)
            self.assertEqual(self.desktop.end(), 0)

        self.again_on_failure(case)


COLOURS = ["Зеленый", "Оливковый", "Белый", "Не надо..."]
# Points of the client area between the controls, where the form's own colour shows.
BACKGROUND_POINTS = [(2, 2), (84, 50), (250, 130)]


def check_marks(screen, popup):
    """For each item of a popup menu of four, whether a check mark is drawn left of its text:
    pixels of the mark's column that differ from the item's own background."""
    left, top, width, height = popup["frame"]
    row = (height - 6) // 4
    marks = []
    for item in range(4):
        y = top + 3 + row * item
        cells = screen[y + 2:y + row - 2, left + 3:left + 15].astype(int)
        background = screen[y + row // 2, left + 17].astype(int)
        marks.append(int(np.sum(np.abs(cells - background).sum(axis=2) > 120)) > 5)
    return marks


class Menus(WineCase):
    def open_colour_menu(self):
        self.desktop.key("F10", "Right", "Down")
        return self.desktop.wait_for(
            lambda: next((w for w in self.desktop.run_probe() if w["class"] == "#32768"), None),
            15, "the colour menu did not open")

    def open_about(self):
        self.desktop.key("F10", "Down", "Return")
        about = self.desktop.wait_for(lambda: self.desktop.window(ABOUT_TITLE), 15,
                                      "the About window did not open")
        self.desktop.focus(ABOUT_TITLE)
        return about

    def colour_at(self, screen, window, point):
        x, y = point
        return tuple(int(v) for v in screen[window["client"][1] + y, window["client"][0] + x])

    def test_colour_menu_repaints_the_window_and_moves_the_check_mark(self):
        window = self.start()
        face = self.colour_at(self.desktop.screen(), window, BACKGROUND_POINTS[0])
        table = [(0, (0, 128, 0)), (2, (255, 255, 255)), (1, (128, 128, 0)), (3, face)]
        for item, colour in table:
            with self.subTest(item=COLOURS[item]):
                self.open_colour_menu()
                self.desktop.key(*["Down"] * item, "Return")
                time.sleep(0.5)
                screen = self.desktop.screen()
                for point in BACKGROUND_POINTS:
                    self.assertEqual(self.colour_at(screen, window, point), colour, point)
                # The last item, which is never checked, takes the highlight off the others.
                popup = self.open_colour_menu()
                self.desktop.key("Up")
                time.sleep(0.3)
                marks = check_marks(self.desktop.screen(), popup)
                self.desktop.key("Escape", "Escape")
                self.assertEqual(marks, [i == item and item != 3 for i in range(4)])
        self.assertEqual(self.desktop.end(), 0)

    def test_about_disables_the_main_window_and_gives_it_back(self):
        window = self.start()
        about = self.open_about()
        self.assertFalse(self.main_window()["enabled"])
        self.assertEqual(about["active"], about["handle"])
        # A click on the disabled window changes nothing.
        self.click_box(window)
        time.sleep(0.5)
        self.assertFalse(control(self.main_window(), REPEAT_BOX)["checked"])
        # Enter presses the About window's button, which closes it.
        self.desktop.focus(ABOUT_TITLE)
        self.desktop.key("Return")
        self.desktop.wait_for(lambda: self.desktop.window(ABOUT_TITLE) is None, 15,
                              "the About window stayed open")
        self.assertTrue(self.main_window()["enabled"])
        self.desktop.focus(MAIN_TITLE)
        self.click_box(window)
        self.desktop.wait_for(lambda: control(self.main_window(), REPEAT_BOX)["checked"], 15,
                              "the main window takes input again")
        self.assertEqual(self.desktop.end(), 0)


class Links(WineCase):
    """The About window's links go to the shell's handler: Wine's ShellExecuteA hands them to
    winebrowser, which starts the desktop's opener; a stand-in opener records what it gets."""

    def setUp(self):
        self.openers = StandInOpeners()
        self.addCleanup(self.openers.cleanup)
        self.extra_env = self.openers.env
        super().setUp()

    def opened(self):
        return self.openers.opened()

    def test_link_labels_reach_the_shell_handler(self):
        self.start()
        Menus.open_about(self)
        about = self.desktop.window(ABOUT_TITLE)
        # winebrowser hands the opener the address in canonical form, with its root path.
        table = [("http://example.org", "xdg-open http://example.org/"),
                 ("tuner@example.org", "xdg-email mailto:tuner@example.org")]
        for text, expected in table:
            with self.subTest(link=text):
                before = len(self.opened())
                self.desktop.click_control(about, control(about, text, "static"))
                lines = self.desktop.wait_for(lambda: self.opened()[before:], 30,
                                              f"nothing opened {text}")
                self.assertEqual(lines, [expected])
                self.desktop.focus(ABOUT_TITLE)
        self.desktop.key("Return")
        self.desktop.wait_for(lambda: self.desktop.window(ABOUT_TITLE) is None, 15,
                              "the About window stayed open")
        self.assertEqual(self.desktop.end(), 0)


class Closing(WineCase):
    """The main window's close command ends the program in whatever state it is: a menu open,
    the menu bar in keyboard mode, a string repeating; the taskbar's Close ends it while About
    holds it disabled."""

    # What the keys do from the start, where the first button has the focus.
    STATES = [
        ("nothing open", ()),
        ("a menu open", ("F10", "Down")),
        ("the menu bar after Escape closed the menu", ("F10", "Down", "Escape")),
        ("the menu bar selected by F10", ("F10",)),
        ("a string repeating", ("shift+Tab", "space", "Tab", "space")),
    ]

    def test_a_close_request_ends_the_program_in_every_state(self):
        for state, keys in self.STATES:
            with self.subTest(state=state):
                self.start()
                try:
                    self.desktop.key(*keys)
                    self.desktop.close_request(MAIN_TITLE)
                    self.assertEqual(self.exit_code(), 0)
                finally:
                    # A program left running would take the next state's keys.
                    self.desktop.prefix.end_wineserver()

    def exit_code(self):
        try:
            return self.desktop.program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end")

    def test_the_taskbar_close_ends_the_program_while_about_is_open(self):
        self.start()
        Menus.open_about(self)
        main = self.main_window()
        self.assertFalse(main["enabled"])
        # The taskbar's Close is the system command SC_CLOSE, posted to the window.
        self.desktop.post(main, WM_SYSCOMMAND, SC_CLOSE)
        self.assertEqual(self.exit_code(), 0)

    def test_about_closed_by_its_close_box_gives_the_main_window_back(self):
        self.start()
        Menus.open_about(self)
        self.desktop.close_request(ABOUT_TITLE)
        self.desktop.wait_for(lambda: self.desktop.window(ABOUT_TITLE) is None, 15,
                              "the About window stayed open")
        self.assertTrue(self.main_window()["enabled"])
        self.assertEqual(self.desktop.end(), 0)


class ExceptionReport(WineCase):
    def test_a_handler_that_throws_is_reported_in_a_message_box_and_the_program_goes_on(self):
        # throwing_handler.exe is the program with the first button's handler throwing.
        window = self.start(THROWING)
        self.desktop.click_control(window, buttons_of(window)[0])
        title = "throwing_handler"  # the title the executable's name gives the application
        box = self.desktop.wait_for(lambda: self.desktop.window(title), 30, "no report appeared")
        self.assertEqual(box["class"], "#32770")
        texts = [child["text"] for child in box["children"]]
        self.assertIn("Обработчик не справился.", texts)
        self.assertFalse(self.main_window()["enabled"], "the report is modal")
        self.desktop.focus(title)
        self.desktop.key("Return")
        self.desktop.wait_for(lambda: self.desktop.window(title) is None, 15,
                              "the report stayed open")
        self.assertTrue(self.main_window()["enabled"])
        # The program goes on: its window takes input as before.
        self.desktop.focus(MAIN_TITLE)
        self.click_box(window)
        self.desktop.wait_for(lambda: control(self.main_window(), REPEAT_BOX)["checked"], 15,
                              "the window took no input after the report")
        self.assertEqual(self.desktop.end(), 0)


if __name__ == "__main__":
    if ARCH == "win32":
        skip_unless_32bit()
    exit_on_sigterm()
    unittest.main(verbosity=2)
