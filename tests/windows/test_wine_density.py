"""A Windows executable under Wine at the screen densities of 96, 120, 144 and 192 dpi, in a Wine
prefix of its own, so that no other group sees a density but 96 (the prefix goes at the end of
the run, whatever way this test ends). Wine reads the density (HKCU\\Control Panel\\Desktop,
LogPixels) as each of its processes starts: the test sets it while none runs. Each density is
checked on the main window and the About window, against their designed 96-dpi layout: the
client areas and the controls scaled by dpi / 96, every text whole inside its control, the
bold labels still bold, and the string letters as tall and heavy as a 32-pixel bold capital.

usage: test_wine_density.py win32|win64 PREFIX_STATE PROBE BUILD
  PREFIX_STATE names the prefix of this test; BUILD is the Windows build folder of that
  architecture. The win32 case reports itself skipped (exit code 77) where the kernel cannot
  start 32-bit programs."""
import os
import sys
import time
import unittest

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from child_processes import exit_on_sigterm  # noqa: E402
from runs_32bit import skip_unless_32bit  # noqa: E402
from wine_desktop import ABOUT_TITLE, MAIN_TITLE, WineDesktop  # noqa: E402
from wine_prefix import Prefix  # noqa: E402

ARCH, PREFIX_STATE, PROBE, BUILD = sys.argv[1:5]
del sys.argv[1:5]
PROGRAM = os.path.join(BUILD, "tonella.exe")

DENSITIES = (96, 120, 144, 192)
# Room for the main window at 192 dpi: 986 x 284 client pixels at 238, 163, kept where it was
# designed to stand.
SCREEN = (1600, 1000)

# The forms as designed at 96 dpi: client sizes, and rectangles (left, top, width, height) in
# the client area; the About window's button and labels sit in a group box at 8, 0.
MAIN_CLIENT = (493, 142)
LETTER_BUTTONS = [(8 + 80 * n, 16, 73, 73) for n in range(6)]
REPEAT_BOX = (320, 120, 169, 17)
REPEAT_CAPTION = "Играть ноту без остановки"
STRING_LABELS = [(16 + 80 * n, 96) for n in range(6)]
ABOUT_CLIENT = (353, 269)
ABOUT_GROUP = (8, 0, 337, 265)
ABOUT_BUTTON = (16, 232, 321, 25)
ABOUT_LABELS = sorted((8 + left, top) for left, top in (
    (8, 16), (80, 32), (24, 56), (24, 72), (32, 88), (48, 104), (16, 128), (24, 144),
    (16, 200), (24, 168), (216, 168), (208, 200)))

# The letters' font asks for a character height of 32 pixels at 96 dpi; a capital is about
# 23 of them (MS Sans Serif's 24-point strike, or Tahoma's capitals at that height), where the
# 16-pixel strike of a bitmap face that lacks the size draws 12.
LETTER_HEIGHT = 32
CAPITAL_SHARE = (0.66, 0.80)
# A bold capital's stems are over 0.15 of its height; a regular one's, 0.10 to 0.13.
BOLD_STEM_SHARE = 0.15
# Bold text's strokes run longer across than those of regular text of the same face and size.
BOLD_RUN_RATIO = 1.3
# How far a text control grows, in 96-dpi pixels, for what it draws past its edges to show.
GROWTH = 8
# A pixel of text: off the background by more than anti-aliasing's faintest steps; a dark one:
# the body of a black stroke.
INK_STEP = 60
DARK = 110


def scaled(designed, dpi):
    return designed * dpi / 96


def screen_box(window, rect):
    """A rectangle of a window's client area as rows and columns of the screen."""
    left, top, width, height = rect
    x, y = window["client"][0] + left, window["client"][1] + top
    return slice(y, y + height), slice(x, x + width)


def ink(pixels):
    """Which pixels of a region are text: unlike its commonest colour, its background."""
    flat = pixels.reshape(-1, 3).astype(int)
    colours, counts = np.unique(flat, axis=0, return_counts=True)
    background = colours[counts.argmax()]
    return np.abs(pixels.astype(int) - background).sum(axis=2) > INK_STEP


def dark(pixels):
    return pixels.astype(int).mean(axis=2) < DARK


def settled_screen(desktop):
    """The screen once two looks a moment apart agree: the windows have drawn what they were
    told to."""
    deadline = time.monotonic() + 20
    previous = desktop.screen()
    while True:
        time.sleep(0.3)
        screen = desktop.screen()
        if np.array_equal(screen, previous) or time.monotonic() > deadline:
            return screen
        previous = screen


def extent(mask):
    """(first row, last row, first column, last column) of a mask's pixels, or None."""
    rows, columns = np.nonzero(mask)
    if not len(rows):
        return None
    return rows.min(), rows.max(), columns.min(), columns.max()


def runs(mask):
    """The lengths of the runs of set pixels along the rows of a mask."""
    lengths = []
    for row in mask.astype(int):
        edges = np.diff(np.concatenate(([0], row, [0])))
        lengths.extend(np.nonzero(edges == -1)[0] - np.nonzero(edges == 1)[0])
    return np.array(lengths)


def overlaps(a, b):
    """Whether two rectangles (left, top, width, height) share a pixel."""
    return (a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and
            a[1] < b[1] + b[3] and b[1] < a[1] + a[3])


def growth_passes(texts, siblings, grown):
    """The text controls in passes of their own, each with the siblings to hide meanwhile:
    those a control of the pass grows over. A control hidden for another is grown in a later
    pass."""
    passes, left = [], list(texts)
    while left:
        batch, hidden = [], set()
        for control in left:
            over = {s["handle"] for s in siblings[control["handle"]]
                    if s is not control and overlaps(grown[control["handle"]], s["rect"])}
            if control["handle"] not in hidden and not over & {c["handle"] for c in batch}:
                batch.append(control)
                hidden |= over
        passes.append((batch, hidden))
        left = [c for c in left if c not in batch]
    return passes


def set_density(prefix, dpi):
    """Sets the prefix's screen density; the next Wine process to start reads it."""
    prefix.run("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
               "REG_DWORD", "/d", str(dpi), "/f")
    prefix.end_wineserver()


class Density(unittest.TestCase):
    def assert_scaled(self, rect, designed, dpi, what):
        """The rectangle's edges are the designed ones scaled, each to the nearest pixel, give
        or take the rounding of the place it is measured from."""
        left, top, width, height = designed
        edges = (rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3])
        for edge, design in zip(edges, (left, top, left + width, top + height)):
            self.assertLessEqual(abs(edge - scaled(design, dpi)), 1.01,
                                 f"{what}: {rect} is not {designed} at {dpi} dpi")

    def assert_texts_whole(self, desktop, window, dpi, containers, across, down):
        """Each text control, grown into the room beside it (those of across) and then below
        it (those of down, with their text at the top), draws nothing there: its text fits its
        own rectangle. A control clips what it draws at its edges, so a text cut off shows only
        once the control is larger. containers: the edges (left, top, right, bottom) of the
        area each parent window gives its controls."""
        extra = round(scaled(GROWTH, dpi))
        for texts, across in ((across, True), (down, False)):
            grown, siblings = {}, {}
            for control in texts:
                handle, (left, top, width, height) = control["handle"], control["rect"]
                edges = containers[control["parent"]]
                # As far as the area that holds the control lets it.
                more = min(extra, edges[2] - left - width if across else edges[3] - top - height)
                self.assertGreaterEqual(more, 2, f"no room to grow '{control['text']}' into")
                grown[handle] = ((left, top, width + more, height) if across else
                                 (left, top, width, height + more))
                siblings[handle] = [c for c in window["children"]
                                    if c["parent"] == control["parent"]]
            for batch, hidden in growth_passes(texts, siblings, grown):
                desktop.change({c["handle"]: grown[c["handle"]][2:] for c in batch}, hide=hidden)
                screen = settled_screen(desktop)
                desktop.change({c["handle"]: c["rect"][2:] for c in batch}, show=hidden)
                for control in batch:
                    found = extent(ink(screen[screen_box(window, grown[control["handle"]])]))
                    with self.subTest(text=control["text"], across=across):
                        self.assertIsNotNone(found, "no text drawn")
                        width, height = control["rect"][2:]
                        reach = found[3] + 1 if across else found[1] + 1
                        self.assertLessEqual(reach, width if across else height,
                                             f"the text reaches past the edge of "
                                             f"{control['rect']}")

    def check_main_window(self, desktop, window, dpi):
        self.assert_scaled([0, 0, *window["client"][2:]], (0, 0, *MAIN_CLIENT), dpi,
                           "client area")
        children = window["children"]
        box = next(c for c in children if c["text"] == REPEAT_CAPTION)
        buttons = sorted((c for c in children if c["class"].lower() == "button" and c is not box),
                         key=lambda c: c["rect"][0])
        labels = sorted((c for c in children if c["class"].lower() == "static"),
                        key=lambda c: c["rect"][0])
        self.assertEqual(len(buttons), 6)
        self.assertEqual(len(labels), 6)
        for button, designed in zip(buttons, LETTER_BUTTONS):
            self.assert_scaled(button["rect"], designed, dpi, button["text"])
        self.assert_scaled(box["rect"], REPEAT_BOX, dpi, box["text"])
        for label, (left, top) in zip(labels, STRING_LABELS):
            self.assert_scaled([*label["rect"][:2], 0, 0], (left, top, 0, 0), dpi, label["text"])

        screen = settled_screen(desktop)
        strokes, heights = [], []
        for button in buttons:
            with self.subTest(letter=button["text"], left=button["rect"][0]):
                # Inside the frame and the focus rectangle.
                margin = round(scaled(8, dpi))
                left, top, width, height = button["rect"]
                inner = (left + margin, top + margin, width - 2 * margin, height - 2 * margin)
                letter = dark(screen[screen_box(window, inner)])
                found = extent(letter)
                self.assertIsNotNone(found, "no letter drawn")
                first_row, last_row, first_column, last_column = found
                self.assertTrue(first_row > 0 and first_column > 0 and
                                last_row < inner[3] - 1 and last_column < inner[2] - 1,
                                "the letter reaches the button's frame")
                tall = last_row - first_row + 1
                low, high = (scaled(LETTER_HEIGHT * share, dpi) for share in CAPITAL_SHARE)
                self.assertTrue(low <= tall <= high,
                                f"the capital is {tall} pixels tall, not {low:.0f} to {high:.0f}")
                strokes.append(runs(letter))
                heights.append(tall)
        # Across the rows of the six letters most runs of ink cross a stem.
        stem, tall = np.median(np.concatenate(strokes)), np.median(heights)
        self.assertGreater(stem / tall, BOLD_STEM_SHARE,
                           f"strokes of {stem} pixels in capitals of {tall}: not bold")

        # The labels' bold against the regular caption of the check box, in the same face and
        # size; the box's caption starts past its square and the gap after it.
        bold = np.concatenate([runs(dark(screen[screen_box(window, label["rect"])]))
                               for label in labels])
        left, top, width, height = box["rect"]
        skip = round(scaled(20, dpi))
        regular = runs(dark(screen[screen_box(window, (left + skip, top, width - skip, height))]))
        self.assertGreater(bold.mean(), BOLD_RUN_RATIO * regular.mean(),
                           f"bold strokes {bold.mean():.2f} pixels across, "
                           f"regular ones {regular.mean():.2f}")
        print(f"\n  {dpi} dpi: capitals {tall:.0f} pixels tall with strokes of {stem:.0f}; "
              f"bold strokes {bold.mean():.2f} pixels across, regular ones {regular.mean():.2f}",
              end="")

        # The box's caption is centred in its height: it is whole there if it keeps off the
        # top and bottom rows.
        rows = extent(ink(screen[screen_box(window, (left + skip, top, width - skip, height))]))
        self.assertTrue(rows and rows[0] > 0 and rows[1] < height - 1,
                        "the check box's caption reaches its top or bottom edge")
        self.assert_texts_whole(desktop, window, dpi,
                                {window["handle"]: (0, 0, *window["client"][2:])},
                                labels + [box], labels)

    def check_about_window(self, desktop, about, dpi):
        self.assert_scaled([0, 0, *about["client"][2:]], (0, 0, *ABOUT_CLIENT), dpi,
                           "client area")
        children = about["children"]
        group = next(c for c in children if c["parent"] == about["handle"])
        self.assert_scaled(group["rect"], ABOUT_GROUP, dpi, "group box")
        button = next(c for c in children if c["class"].lower() == "button" and c is not group)
        self.assert_scaled(button["rect"], ABOUT_BUTTON, dpi, button["text"])
        labels = sorted((c for c in children if c["class"].lower() == "static"),
                        key=lambda c: (c["rect"][1], c["rect"][0]))
        self.assertEqual(len(labels), len(ABOUT_LABELS))
        for label, (left, top) in zip(labels, sorted(ABOUT_LABELS, key=lambda p: (p[1], p[0]))):
            self.assert_scaled([*label["rect"][:2], 0, 0], (left, top, 0, 0), dpi, label["text"])
        left, top, width, height = group["rect"]
        self.assert_texts_whole(desktop, about, dpi,
                                {group["handle"]: (left, top, left + width, top + height)},
                                labels, labels)

    def test_layout_and_text_at_each_density(self):
        prefix = Prefix.read(PREFIX_STATE)
        for dpi in DENSITIES:
            with self.subTest(dpi=dpi):
                set_density(prefix, dpi)
                with WineDesktop(PREFIX_STATE, PROBE, screen=SCREEN) as desktop:
                    window = desktop.start(PROGRAM)
                    self.assertEqual(desktop.screen_dpi(), dpi, "Wine took another density")
                    self.check_main_window(desktop, window, dpi)
                    desktop.focus(MAIN_TITLE)
                    desktop.key("F10", "Down", "Return")
                    about = desktop.wait_for(lambda: desktop.window(ABOUT_TITLE), 15,
                                             "the About window did not open")
                    self.check_about_window(desktop, about, dpi)
                    desktop.focus(ABOUT_TITLE)
                    desktop.key("Return")
                    desktop.wait_for(lambda: desktop.window(ABOUT_TITLE) is None, 15,
                                     "the About window stayed open")
                    self.assertEqual(desktop.end(), 0)


if __name__ == "__main__":
    if ARCH == "win32":
        skip_unless_32bit()
    exit_on_sigterm()
    unittest.main(verbosity=2)
