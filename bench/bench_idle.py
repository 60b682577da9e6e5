"""What the program costs the machine when nobody touches it: CPU time and wake-ups (voluntary
context switches of all its threads) a second, over 30 s idle beside its peer window idle over
the same 30 s, then over 30 s of repeat play of one string, on an X server with openbox and a
private PulseAudio server.

usage: bench_idle.py PROGRAM PEER_WINDOW
"""
import sys
import time

from process_stats import activity
from targets import figure, no_more_than_peer
from windows import close_window, desktop_with_sound, open_window, subjects

RUNS = 3
SECONDS = 30.0
# After the windows show: the program connects to the sound server and decodes its clips.
SETTLE_SECONDS = 2.0
STRING = 1


def playing(server):
    """True while the server has a stream that is not corked: the program corks its stream
    once a clip has ended, so with repeat play on it never is."""
    return "Corked: no" in server.pactl("list", "sink-inputs").stdout


def one_run(desktop, server, events, program, peer):
    # Side by side over the same 30 s, so that the machine's load falls on both alike.
    windows = [open_window(desktop, server, subject) for subject in (program, peer)]
    time.sleep(SETTLE_SECONDS)
    idle = activity([window.process.pid for window in windows], SECONDS)
    # The peer is closed first: the window manager may have put it over the program's.
    close_window(events, windows[1])
    windows[0].gestures().click_repeat_box().wait(0.3).press(STRING).run()
    time.sleep(1.0)
    [repeating] = activity([windows[0].process.pid], SECONDS)
    if not playing(server):
        raise SystemExit("the program did not play repeatedly: its stream is corked")
    close_window(events, windows[0])
    return idle + [repeating]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, peer = subjects(sys.argv[1], sys.argv[2])
    runs = []
    with desktop_with_sound() as (server, desktop, events):
        for n in range(RUNS):
            runs.append(one_run(desktop, server, events, program, peer))
            print(f"run {n + 1}: " + "; ".join(
                f"{name} {cpu:.3f} ms/s CPU, {woke:.3f} wake-ups/s" for name, (cpu, woke) in
                zip(("program idle", "peer idle", "program repeating"), runs[-1])), flush=True)
    idle, peer_idle, repeating = ([run[i] for run in runs] for i in range(3))

    def cpu(values):
        return [cpu for cpu, _ in values]

    def woke(values):
        return [woke for _, woke in values]

    seconds = f"{SECONDS:.0f} s"
    figure("idle", f"CPU time, idle {seconds}", "ms/s", cpu(idle), cpu(peer_idle), digits=2)
    figure("idle", f"wake-ups, idle {seconds}", "/s", woke(idle), woke(peer_idle),
           no_more_than_peer(), digits=2)
    figure("idle", f"CPU time, repeating {seconds}", "ms/s", cpu(repeating), digits=2)
    figure("idle", f"wake-ups, repeating {seconds}", "/s", woke(repeating), digits=2)


if __name__ == "__main__":
    main()
