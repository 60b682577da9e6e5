"""Whether the peer window looks as the program's main window does. Each is shown alone on the
bench's desktop, where it places itself, and the screen is taken in the same states: as it
opens, with the colour menu open after green was chosen from it, and with the About window
open over it. Prints for each state how many pixels differ and the rectangle holding them, and
writes the two screens side by side, and their difference, into OUTPUT_DIR.

usage: compare_windows.py PROGRAM PEER_WINDOW OUTPUT_DIR
"""
import os
import subprocess
import sys
import time

import numpy

from windows import desktop_with_sound, open_window, subjects

# A screen counts as drawn once it stays the same this long, on a busy machine too.
STILL_SECONDS = 1.0
DRAWN_WITHIN_SECONDS = 20


def screen(desktop):
    """The whole screen as an array of rows of (r, g, b)."""
    data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=desktop.env,
                          capture_output=True, check=True, timeout=30).stdout
    _, size, _, pixels = data.split(b"\n", 3)
    width, height = map(int, size.split())
    return numpy.frombuffer(pixels, numpy.uint8).reshape(height, width, 3)


def drawn_screen(desktop):
    """The screen once what was asked of the windows has been drawn: unchanged over
    STILL_SECONDS."""
    deadline = time.monotonic() + DRAWN_WITHIN_SECONDS
    last = screen(desktop)
    while True:
        time.sleep(STILL_SECONDS)
        now = screen(desktop)
        if numpy.array_equal(now, last):
            return now
        if time.monotonic() > deadline:
            raise SystemExit(f"the screen kept changing for {DRAWN_WITHIN_SECONDS} s")
        last = now


def gesture(window, *xdotool_args):
    window.desktop.run("xdotool", *xdotool_args)
    drawn_screen(window.desktop)


def states(window):
    """Yields the name of each state once the window is in it."""
    yield "opened"
    # The colour menu is the second: from the first, Right opens it with its first item,
    # green, selected; Return chooses it. Opened again, it shows green marked.
    menu = window.menu_point()
    for keys in (["Right", "Return"], ["Right"]):
        gesture(window, "mousemove", *menu, "mousedown", "1", "mouseup", "1")
        gesture(window, "key", *keys)
    yield "green, colour menu open"
    gesture(window, "key", "Escape", "Escape", "Escape")
    window.gestures().open_about().run()
    yield "About open"


def save(path, image):
    height, width, _ = image.shape
    with open(path, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (width, height) + image.tobytes())


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    output = sys.argv[3]
    os.makedirs(output, exist_ok=True)
    shots = {}
    with desktop_with_sound() as (server, desktop, events):
        for subject in subjects(sys.argv[1], sys.argv[2]):
            window = open_window(desktop, server, subject)
            try:
                for state in states(window):
                    shots.setdefault(state, []).append(drawn_screen(desktop))
            finally:
                window.process.kill()
                window.process.wait()
                desktop.processes.remove(window.process)
    differing_states = 0
    for n, (state, (program, peer)) in enumerate(shots.items(), 1):
        differ = numpy.any(program != peer, axis=2)
        count = int(differ.sum())
        if count:
            differing_states += 1
            rows, columns = numpy.nonzero(differ)
            where = (f"in x {columns.min()}..{columns.max()}, "
                     f"y {rows.min()}..{rows.max()} of the screen")
        else:
            where = ""
        print(f"{state}: {count} pixels differ {where}".rstrip(), flush=True)
        stem = os.path.join(output, f"{n}-{state.split(',')[0].replace(' ', '-').lower()}")
        save(stem + "-side-by-side.ppm", numpy.concatenate([program, peer], axis=1))
        # What differs in red over a pale copy of the program's screen.
        shown = program // 3 + 170
        shown[differ] = (255, 0, 0)
        save(stem + "-difference.ppm", shown)
    print(f"the screens are in {output}")
    sys.exit(1 if differing_states else 0)


if __name__ == "__main__":
    main()
