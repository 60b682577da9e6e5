"""The two windows the desktop benchmarks compare: the program's main window and the peer, the
same window written directly in Qt (peer_window.cpp), title included. Both are driven through
MainWindow, as the end-to-end tests drive the program, each found among its own process's
windows, and closed as the window manager closes a window."""
import contextlib
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from child_processes import exit_on_sigterm  # noqa: E402
from desktop import Desktop  # noqa: E402
from main_window import TITLE, MainWindow  # noqa: E402
from process_stats import wait_exit  # noqa: E402
from pulse_server import PulseServer  # noqa: E402
from window_events import WindowEvents  # noqa: E402

CLOSE_SECONDS = 10


class Subject:
    def __init__(self, name, path, title):
        self.name, self.path, self.title = name, path, title


def subjects(program, peer):
    """The program first, then its peer."""
    return Subject("program", program, TITLE), Subject("peer", peer, TITLE)


@contextlib.contextmanager
def desktop_with_sound():
    """A private PulseAudio server for the windows to play through, an X desktop, and the
    desktop's window events; all of it ends with the block, a SIGTERM's included."""
    exit_on_sigterm()
    with PulseServer() as server, Desktop() as desktop, WindowEvents(desktop) as events:
        yield server, desktop, events


def open_window(desktop, server, subject):
    """Starts the subject with the sound server's environment; returns once its window is
    shown and has the focus."""
    return MainWindow(desktop, subject.path, server.env, title=subject.title, by_process=True)


def close_window(events, window):
    """Asks the window manager to close the window; returns the seconds from the request to
    the end of the process. A process that does not end, or ends with an error, fails the
    benchmark."""
    asked = events.request_close(window.window)
    ended = wait_exit(window.process, CLOSE_SECONDS)
    code = window.close()
    if ended is None or code != 0:
        name = os.path.basename(window.process.args[0])
        raise SystemExit(f"{name} did not end within {CLOSE_SECONDS} s of the close request"
                         if ended is None else f"{name} ended with {code} when closed")
    return ended - asked
