"""The real program on a real X server with a window manager: how the window manager sees
the main window and the icon both windows carry, and every way of ending the program.

usage: test_main_window_desktop.py PROGRAM ICON_MAP"""
import os
import subprocess
import sys
import time
import unittest

from Xlib import Xatom, Xutil
from Xlib import display as xdisplay

from desktop import SHOW_SECONDS, Desktop

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
import icon_picture  # noqa: E402

PROGRAM = sys.argv.pop(1)
ICON_MAP = sys.argv.pop(1)
TITLE = "Тонелла для гитары версия 1.0b"
QUIET_AUDIO = {"SDL_AUDIODRIVER": "dummy"}


class MainWindowOnADesktop(unittest.TestCase):
    # One desktop for all the tests; each starts the program on it and ends it.
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop().__enter__()
        cls.addClassCleanup(cls.desktop.__exit__, None, None, None)

    def setUp(self):
        self.program = self.desktop.start(PROGRAM, QUIET_AUDIO)
        self.addCleanup(self.end)
        self.window = self.desktop.wait_window(TITLE)

    def end(self):
        if self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        self.desktop.processes.remove(self.program)
        self.desktop.stderr.close()
        # The next test starts on a desktop the window manager has tidied.
        if getattr(self, "window", None):
            self.desktop.wait_unmanaged(self.window)

    def assert_ends_cleanly(self):
        try:
            code = self.program.wait(timeout=SHOW_SECONDS)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end")
        self.assertEqual(code, 0)

    def open_menu(self):
        """Clicks the first menu, "Программа", once the program has handled what came before,
        and waits until the menu shows."""
        x, y, _, _ = self.desktop.wait_placed(self.window)["client"]
        self.desktop.settle(self.window)
        self.desktop.run("xdotool", "mousemove", str(x + 25), str(y + 10), "click", "1")
        self.desktop.wait_menu()

    def test_window_manager_sees_a_fixed_window_without_maximise(self):
        hints = self.desktop.run("xprop", "-id", self.window, "WM_NORMAL_HINTS", "WM_CLASS").stdout
        minimum = [l for l in hints.splitlines() if "minimum size" in l][0].split(":")[1].strip()
        maximum = [l for l in hints.splitlines() if "maximum size" in l][0].split(":")[1].strip()
        self.assertEqual(minimum, maximum)
        self.assertTrue(minimum.startswith("493 by "), minimum)
        self.assertIn('"tonella"', hints)
        # The caption is exactly the form's: the application's title is not appended.
        name = self.desktop.run("xprop", "-id", self.window, "_NET_WM_NAME").stdout
        self.assertEqual(name.split("=", 1)[1].strip(), '"%s"' % TITLE)
        # openbox drops the maximise action for a window that asked for no maximise button.
        actions = self.desktop.run("xprop", "-id", self.window, "_NET_WM_ALLOWED_ACTIONS").stdout
        self.assertNotIn("_NET_WM_ACTION_MAXIMIZE_HORZ", actions)
        self.assertIn("_NET_WM_ACTION_MINIMIZE", actions)
        self.assertIn("_NET_WM_ACTION_CLOSE", actions)
        placement = self.desktop.wait_placed(self.window)
        _, _, w, h = placement["client"]
        self.assertEqual(w, 493)
        self.assertGreater(h, 142)  # the menu bar sits above the client area
        # The frame's top-left corner stands at the designed position.
        self.assertEqual(placement["frame"][:2], (238, 163))

    def test_exit_command_by_mouse_ends_with_code_0(self):
        # "Программа" is the first menu; the last item of it is "Выход".
        self.open_menu()
        self.desktop.run("xdotool", "key", "Up", "Return")
        self.assert_ends_cleanly()

    def test_alt_f4_ends_with_code_0(self):
        self.desktop.run("xdotool", "key", "alt+F4")
        self.assert_ends_cleanly()

    def test_close_request_from_the_desktop_ends_with_code_0(self):
        self.desktop.run("wmctrl", "-i", "-c", self.window)
        self.assert_ends_cleanly()

    def open_about(self):
        self.open_menu()
        self.desktop.run("xdotool", "key", "Down", "Return")
        return self.desktop.wait_window("О программе")

    def window_icons(self, window):
        """The images of a window's _NET_WM_ICON: {(width, height): [ARGB, ...]}."""
        connection = xdisplay.Display(self.desktop.display)
        try:
            prop = connection.create_resource_object("window", int(window, 0)).get_full_property(
                connection.intern_atom("_NET_WM_ICON"), Xatom.CARDINAL)
        finally:
            connection.close()
        values = list(prop.value) if prop else []
        icons = {}
        while len(values) >= 2:
            width, height = values[:2]
            icons[(width, height)] = values[2:2 + width * height]
            values = values[2 + width * height:]
        return icons

    def test_both_windows_carry_the_icon(self):
        expected = []
        for row in icon_picture.read_map(ICON_MAP):
            for index in row:
                if index is None:
                    expected.append(None)
                else:
                    r, g, b = icon_picture.PALETTE[index]
                    expected.append(0xFF000000 | r << 16 | g << 8 | b)
        for window in (self.window, self.open_about()):
            with self.subTest(window=window):
                icons = self.window_icons(window)
                self.assertIn((32, 32), icons)
                # Transparent pixels may keep any colour, but no opacity.
                got = [None if argb >> 24 == 0 else argb for argb in icons[(32, 32)]]
                wrong = [(i % 32, i // 32, got[i], expected[i])
                         for i in range(32 * 32) if got[i] != expected[i]]
                self.assertEqual(wrong[:8], [], "(x, y, ARGB shown, ARGB of the picture)")

    def visible(self, title):
        found = self.desktop.run("xdotool", "search", "--onlyvisible", "--name", title, check=False)
        return found.stdout.split()

    def test_enter_closes_the_about_window_at_once(self):
        about = self.open_about()
        self.assertNotEqual(self.visible("О программе"), [])
        self.desktop.run("xdotool", "key", "Return")  # the About window is active, its button focused
        self.desktop.wait_unmanaged(about)
        self.assertEqual(self.visible("О программе"), [])
        deadline = time.monotonic() + SHOW_SECONDS
        while self.desktop.active_window() != self.window:
            self.assertLess(time.monotonic(), deadline, "the main window not active again")
            time.sleep(0.02)
        self.assertIsNone(self.program.poll())
        # The main window is back: its menu opens again and "Выход" ends the program.
        self.open_menu()
        self.desktop.run("xdotool", "key", "Up", "Return")
        self.assert_ends_cleanly()

    def test_desktop_close_of_the_main_window_ends_the_program_while_about_is_open(self):
        self.open_about()
        self.desktop.run("wmctrl", "-i", "-c", self.window)
        self.assert_ends_cleanly()

    def test_program_keeps_running_while_the_window_is_minimised(self):
        self.desktop.run("xdotool", "windowminimize", self.window)
        connection = xdisplay.Display(self.desktop.display)
        self.addCleanup(connection.close)
        window = connection.create_resource_object("window", int(self.window, 0))
        deadline = time.monotonic() + SHOW_SECONDS
        while getattr(window.get_wm_state(), "state", None) != Xutil.IconicState:
            self.assertLess(time.monotonic(), deadline, "the window never minimised")
            time.sleep(0.02)
        # The program has handled its minimising, and runs.
        self.desktop.settle(self.window)
        self.assertIsNone(self.program.poll())
        self.desktop.run("wmctrl", "-i", "-c", self.window)
        self.assert_ends_cleanly()


if __name__ == "__main__":
    unittest.main(verbosity=2)
