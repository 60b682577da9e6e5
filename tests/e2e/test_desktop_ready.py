"""A test's desktop is ready only once its window manager shows windows. Openbox claims the
screen (and says so on the root window) before it handles the windows mapped meanwhile, and a
window mapped in that gap is never shown: the program would seem never to open its window.

usage: test_desktop_ready.py PROGRAM
"""
import os
import signal
import sys
import threading
import unittest

from desktop import Desktop
from main_window import MainWindow

PROGRAM = sys.argv.pop(1)
# How long openbox is held up right after it claims the screen; on a busy machine its start-up
# takes as long.
HELD_UP = 1.5


class SlowWindowManagerDesktop(Desktop):
    """A desktop whose window manager is stopped for a while the moment it claims the screen."""

    def _wait_until_windows_are_managed(self, deadline):
        os.kill(self.wm.pid, signal.SIGSTOP)
        self.resume = threading.Timer(HELD_UP, os.kill, (self.wm.pid, signal.SIGCONT))
        self.resume.start()
        super()._wait_until_windows_are_managed(deadline)

    def __exit__(self, *exc):
        self.resume.join()
        super().__exit__(*exc)


class DesktopReady(unittest.TestCase):
    def test_the_program_shows_on_a_desktop_whose_window_manager_starts_slowly(self):
        with SlowWindowManagerDesktop() as desktop:
            window = MainWindow(desktop, PROGRAM, {"SDL_AUDIODRIVER": "dummy"})
            try:
                self.assertTrue(window.is_viewable())
            finally:
                window.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
