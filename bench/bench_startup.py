"""Start-up, memory and closing of the program and of its peer window, run by run in turn, on
an X server with openbox and a private PulseAudio server to play through:
- from starting the process to its window showing (the window manager maps its frame);
- resident set and proportional set size a second after that, once the program has connected
  to the sound server and decoded its clips, and again after 100 presses of the string
  buttons (every clip played, each cutting the one before) once the last clip has ended;
- from the window manager's close request to the end of the process.

usage: bench_startup.py PROGRAM PEER_WINDOW
"""
import sys
import time

from process_stats import memory_kib
from targets import at_most, figure, median, note, peer_times
from windows import close_window, desktop_with_sound, open_window, subjects

RUNS = 10
SETTLE_SECONDS = 1.0
PRESSES = 100
PRESS_GAP_SECONDS = 0.03
# The last clip (1.4 s at the longest) has ended and the program has corked its stream.
AFTER_PRESSES_SECONDS = 2.0
# Resident memory that stays after 100 presses beyond this counts as growth (see the note
# printed with the figures).
GROWTH_MIB = 1.0
STRINGS = 6


def press(window, first, end):
    """Presses the string buttons in turn from press number first up to end, then waits for
    the last clip to end."""
    gestures = window.gestures()
    for n in range(first, end):
        gestures.press(n % STRINGS + 1).wait(PRESS_GAP_SECONDS)
    gestures.run()
    time.sleep(AFTER_PRESSES_SECONDS)


def one_run(desktop, server, events, subject):
    started = time.monotonic()
    window = open_window(desktop, server, subject)
    pid = window.process.pid
    try:
        shown = events.shown_at(window.window, started)
        time.sleep(max(0.0, shown + SETTLE_SECONDS - time.monotonic()))
        at_start = memory_kib(pid)
        press(window, 0, STRINGS)
        after_first = memory_kib(pid)
        press(window, STRINGS, PRESSES)
        after_presses = memory_kib(pid)
        closed = close_window(events, window)
    finally:
        if window.process.poll() is None:
            window.process.kill()
            window.process.wait()
    return {"shown": (shown - started) * 1000, "closed": closed * 1000,
            "rss": at_start[0] / 1024, "pss": at_start[1] / 1024,
            "rss_after": after_presses[0] / 1024, "pss_after": after_presses[1] / 1024,
            "rss_growth": (after_presses[0] - at_start[0]) / 1024,
            "pss_growth": (after_presses[1] - at_start[1]) / 1024,
            "rss_later_growth": (after_presses[0] - after_first[0]) / 1024}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    both = subjects(sys.argv[1], sys.argv[2])
    runs = {subject.name: [] for subject in both}
    with desktop_with_sound() as (server, desktop, events):
        for subject in both:
            one_run(desktop, server, events, subject)  # warms the file cache
        # Run by run in turn, so that a change in the machine's load falls on both alike.
        for n in range(RUNS):
            for subject in both:
                run = one_run(desktop, server, events, subject)
                runs[subject.name].append(run)
                print(f"run {n + 1} {subject.name}: " + ", ".join(
                    f"{key} {value:.1f}" for key, value in run.items()), flush=True)

    def column(key):
        return [[run[key] for run in runs[subject.name]] for subject in both]

    figure("start-up", "start-up to window mapped", "ms", *column("shown"), peer_times(1.1))
    for key, name in (("rss", "resident after start-up"), ("pss", "PSS after start-up"),
                      ("rss_after", f"resident after {PRESSES} presses"),
                      ("pss_after", f"PSS after {PRESSES} presses")):
        figure("memory", name, "MiB", *column(key), peer_times(1.1))
    # Resident memory is the process's own; PSS shares pages among every process that maps
    # them, other programs on the machine included, so its difference is shown but not held
    # to the target.
    figure("memory", "resident growth over the presses", "MiB", *column("rss_growth"),
           at_most(GROWTH_MIB, "MiB"), digits=2, ratio=False)
    figure("memory", "PSS growth over the presses", "MiB", *column("pss_growth"), digits=2,
           ratio=False)
    figure("close", "close request to exit", "ms", *column("closed"))
    later = [median(values) for values in column("rss_later_growth")]
    note(f"No growth means resident memory within {GROWTH_MIB:g} MiB after {PRESSES} presses of "
         f"what it was after start-up: a press that kept its decoded clip (over 100 KiB) would "
         f"add 10 MiB, and room is left for what the first presses allocate once. From press "
         f"{STRINGS} (each clip played once) to press {PRESSES} the program grew "
         f"{later[0]:.2f} MiB, "
         f"the peer {later[1]:.2f} MiB. PSS divides shared pages among every process that "
         "maps them, other programs on the machine included, and moves with them.")


if __name__ == "__main__":
    main()
