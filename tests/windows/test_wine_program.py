"""The 64-bit Windows executable under wine64, on a private X server, in the test run's Wine
prefix (Russian locale, the fonts of fonts-wine), driven by keys and clicks and read back with
the platform's own calls by wine_probe.exe; its sound recorded from a private PulseAudio null
sink, which Wine's own PlaySoundA and MP3 codec play to.

usage: test_wine_program.py PREFIX_STATE PROBE WIN64_BUILD TEST_CLASS..."""
import os
import stat
import sys
import tempfile
import time
import unittest

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "clips"))
from child_processes import exit_on_sigterm  # noqa: E402
from clip_expectations import CLIPS  # noqa: E402
from fundamental_estimate import cents, estimate_fundamental  # noqa: E402
from pulse_server import SINK_RATE, PulseServer, stop_recording  # noqa: E402
from wine_desktop import ABOUT_TITLE, MAIN_TITLE, WineDesktop, control, focused  # noqa: E402

PREFIX_STATE, PROBE, WIN64_BUILD = sys.argv[1:4]
del sys.argv[1:4]
PROGRAM = os.path.join(WIN64_BUILD, "tonella.exe")
THROWING = os.path.join(WIN64_BUILD, "throwing_handler.exe")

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

    def test_bold_labels_have_their_designed_size_in_the_platform_font(self):
        window = self.start()
        labels = [c for c in window["children"] if c["class"].lower() == "static"]
        self.assertEqual(len(labels), 6)
        for label in labels:
            with self.subTest(label=label["text"]):
                self.assertEqual(label["rect"][2:], [LABEL_WIDTH, CELL_HEIGHT])

    def test_tab_order_arrows_and_the_check_box_keys(self):
        window = self.start()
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


if __name__ == "__main__":
    exit_on_sigterm()
    unittest.main(verbosity=2)
