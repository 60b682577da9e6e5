"""Bold text of the real program on a real X server at three densities, measured by its ink:
a string label leaves clearly more ink per column than the regular caption of the check box
in the same face and size, and its text spans its designed 63 pixels. (The scaled layout
tests draw the labels and the button letters both ways in one process and compare.)

usage: test_bold_text_desktop.py PROGRAM"""
import subprocess
import sys
import time
import unittest

from desktop import Desktop
from main_window import CLIENT_HEIGHT, TITLE

PROGRAM = sys.argv.pop(1)
SCALES = (1, 1.5, 2)
DARK = 100  # grey level below which a pixel is ink


def grey_client(desktop, window, scale):
    """The client area as rows of grey levels, in device pixels."""
    data = subprocess.run(["import", "-window", window, "-colorspace", "gray", "-depth", "8", "pgm:-"],
                          env=desktop.env, capture_output=True, check=True, timeout=30).stdout
    magic, size, _, pixels = data.split(b"\n", 3)
    width, height = map(int, size.split())
    top = height - round(CLIENT_HEIGHT * scale)
    return [pixels[(top + y) * width:(top + y + 1) * width]
            for y in range(round(CLIENT_HEIGHT * scale))]


def ink_per_column(rows, scale, left, top, width, height):
    """The ink of a text (how much darker than the lightest pixel around it, summed) for each
    column its ink spans, in a box of the client area given in logical pixels; and the span
    in logical pixels."""
    box = [row[round(left * scale):round((left + width) * scale)]
           for row in rows[round(top * scale):round((top + height) * scale)]]
    lightest = max(max(row) for row in box)
    ink = sum(lightest - grey for row in box for grey in row)
    columns = [x for row in box for x, grey in enumerate(row) if grey < DARK]
    if not columns:
        return 0, 0
    span = max(columns) - min(columns) + 1
    return ink / span / scale, span / scale


class BoldText(unittest.TestCase):
    def measure(self, scale):
        with Desktop(1280, 1024) as desktop:
            program = desktop.start(PROGRAM, {"SDL_AUDIODRIVER": "dummy",
                                              "QT_SCALE_FACTOR": str(scale)})
            try:
                window = desktop.wait_window(TITLE)
                time.sleep(0.5)
                rows = grey_client(desktop, window, scale)
            finally:
                program.terminate()
                program.wait()
                desktop.stderr.close()
        # Label1 (16, 96, 63 x 13) in bold; the check box's caption (after its box, in
        # 320, 120, 169 x 17) in the same face and size, regular.
        bold, span = ink_per_column(rows, scale, 16, 96, 63, 13)
        regular, _ = ink_per_column(rows, scale, 338, 120, 151, 17)
        return bold / regular, span

    def test_bold_keeps_its_weight_at_every_density(self):
        found = {scale: self.measure(scale) for scale in SCALES}
        for scale, (ratio, span) in found.items():
            with self.subTest(scale=scale):
                # Regular against regular would be about 1; bold leaves about 1.4 times the ink.
                self.assertGreaterEqual(ratio, 1.2, found)
                self.assertLessEqual(abs(span - 63), 3, found)


if __name__ == "__main__":
    unittest.main(verbosity=2)
