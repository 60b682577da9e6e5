"""The real program's texts on a real X server under a desktop theme: with qt6ct's platform
theme loading its "darker" scheme, or a white-on-black high-contrast one, every label, the
check box's caption and the About window's texts and links read at 4.5:1 or more on what they
stand on, in each colour of the main window; without a theme (Qt's light palette) the window
shows the designed black on the designed colours.

Contrast is the WCAG 2 ratio of rendered pixels: in each text's rectangle of a screenshot the
colour most pixels show is the background, the colour most of the rest show is the ink (the
bitmap faces draw no anti-aliased edges).

usage: test_readable_text_desktop.py PROGRAM HIGH_CONTRAST_SCHEME"""
import collections
import os
import subprocess
import sys
import tempfile
import time
import unittest

from desktop import Desktop
from main_window import ABOUT_TITLE, CLIENT_HEIGHT, TITLE

PROGRAM = sys.argv.pop(1)
SCHEMES = {"dark": "/usr/share/qt6ct/colors/darker.conf", "high-contrast": sys.argv.pop(1)}
READABLE = 4.5

# (name, left, top, width, height) in the main window's client area.
MAIN_TEXTS = [(f"Label{k + 1}", 16 + 80 * k, 96, 63, 13) for k in range(6)] + [
    ("CheckBox1", 338, 120, 151, 17)]  # the caption, after the box
# The About window's labels, in its client area (its group box stands at 8, 0).
ABOUT_TEXTS = [(name, 8 + left, top, width, 13) for name, left, top, width in [
    ("Label1", 8, 16, 310), ("Label2", 80, 32, 144), ("Label3", 24, 56, 289),
    ("Label4", 24, 72, 296), ("Label5", 32, 88, 275), ("Label6", 48, 104, 242),
    ("Label7", 16, 128, 313), ("Label8", 24, 144, 300), ("Label10", 24, 168, 189),
    ("Label11", 216, 168, 99), ("Label9", 16, 200, 179), ("Label12", 208, 200, 112)]]
LINKS = ("Label11", "Label12")
# The colour menu's items from the start: none, then green, olive and white.
STATES = [("start", None, None), ("green", 0, (0, 128, 0)), ("olive", 1, (128, 128, 0)),
          ("white", 2, (255, 255, 255))]


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def screenshot(desktop, window):
    """The window's pixels as rows of (r, g, b), with its size."""
    data = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], env=desktop.env,
                          capture_output=True, check=True, timeout=30).stdout
    magic, size, _, pixels = data.split(b"\n", 3)
    width, height = map(int, size.split())
    return [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


def ink(rows, top, box):
    """Background and ink of a text's rectangle, and the number of ink pixels."""
    _, left, y, width, height = box
    counts = collections.Counter(p for row in rows[top + y:top + y + height]
                                 for p in row[left:left + width])
    (background, _), *rest = counts.most_common()
    text, pixels = rest[0] if rest else (background, 0)
    return background, text, pixels


class ReadableTextOnADesktop(unittest.TestCase):
    def start(self, theme):
        desktop = Desktop().__enter__()
        self.addCleanup(desktop.__exit__, None, None, None)
        env = {"SDL_AUDIODRIVER": "dummy", "QT_QPA_PLATFORMTHEME": ""}
        if theme != "light":
            config = tempfile.TemporaryDirectory(prefix="tonella_theme_")
            self.addCleanup(config.cleanup)
            os.makedirs(os.path.join(config.name, "qt6ct"))
            with open(os.path.join(config.name, "qt6ct", "qt6ct.conf"), "w") as f:
                f.write(f"[Appearance]\ncolor_scheme_path={SCHEMES[theme]}\n"
                        "custom_palette=true\nstyle=Fusion\n")
            env.update(QT_QPA_PLATFORMTHEME="qt6ct", XDG_CONFIG_HOME=config.name)
        program = desktop.start(PROGRAM, env)
        self.addCleanup(desktop.stderr.close)
        self.addCleanup(lambda: program.poll() is None and (program.kill(), program.wait()))
        return desktop, desktop.wait_window(TITLE)

    def key(self, desktop, *keys):
        desktop.run("xdotool", "key", "--delay", "60", *keys)
        time.sleep(0.4)

    def measure(self, desktop, window, height, texts):
        rows = screenshot(desktop, window)
        top = len(rows) - height
        return {box[0]: ink(rows, top, box) for box in texts}

    def check_theme(self, theme):
        desktop, window = self.start(theme)
        time.sleep(0.5)
        report = []
        for state, item, designed in STATES:
            if item is not None:
                # F10 selects the menu bar, Right and Enter open "Цвет" on its first item.
                self.key(desktop, "F10", "Right", "Return")
                self.key(desktop, *["Down"] * item, "Return")
            for name, (background, text, pixels) in self.measure(
                    desktop, window, CLIENT_HEIGHT, MAIN_TEXTS).items():
                report.append((state, name, background, text, contrast(background, text), pixels))
        self.key(desktop, "F10", "Return")
        self.key(desktop, "Return")
        about = desktop.wait_window(ABOUT_TITLE)
        time.sleep(0.3)
        for name, (background, text, pixels) in self.measure(
                desktop, about, 269, ABOUT_TEXTS).items():
            report.append(("about", name, background, text, contrast(background, text), pixels))
        print()
        for state, name, background, text, ratio, _ in report:
            print("  %-13s %-6s %-9s #%02x%02x%02x on #%02x%02x%02x %6.2f:1"
                  % (theme, state, name, *text, *background, ratio))
        for state, name, background, text, ratio, pixels in report:
            with self.subTest(state=state, text=name):
                self.assertGreaterEqual(pixels, 10, "no text drawn")
                # Every theme shows the menu's colours as they are.
                designed = dict((s, d) for s, _, d in STATES).get(state)
                if designed:
                    self.assertEqual(background, designed, "the chosen colour")
                if theme == "light":
                    # The designed look: black text, the links' blue.
                    self.assertEqual(text, (0, 0, 255) if name in LINKS else (0, 0, 0))
                else:
                    self.assertGreaterEqual(ratio, READABLE)

    def test_dark_theme(self):
        self.check_theme("dark")

    def test_high_contrast_theme(self):
        self.check_theme("high-contrast")

    def test_light_palette_shows_the_design(self):
        self.check_theme("light")


if __name__ == "__main__":
    unittest.main(verbosity=2)
