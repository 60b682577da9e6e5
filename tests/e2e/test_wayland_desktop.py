"""The real program on a Wayland desktop with no X server at all: weston's headless backend, no
DISPLAY, and nothing that names Qt's platform, as in a Wayland session without XWayland. The
window shows, a press (through the accessibility bus, as weston's headless backend has no
input devices) sounds through a private sound server, and About opens as a child of the main
window, which the compositor keeps above it. What the program asks of the compositor is read
from libwayland's own log of the program's requests (WAYLAND_DEBUG).

usage: test_wayland_desktop.py PROGRAM CLIP1.wav
"""
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

import numpy as np

import clip_match
from child_processes import ProcessGroup
from main_window import ABOUT_TITLE, TITLE
from pulse_server import PulseServer
from screen_reader import atspi_on, start_session_bus
from sound_server import exit_on_sigterm, stop_recording

PROGRAM = sys.argv.pop(1)
CLIP1 = sys.argv.pop(1)
RATE = 44100
SOCKET = "tonella-wayland"


class WaylandDesktop:
    """weston on its headless backend with a private runtime folder and session bus, in a
    process group that ends with the test."""

    def __enter__(self):
        self.group = ProcessGroup()
        self.runtime = tempfile.TemporaryDirectory(prefix="tonella_wayland_")
        try:
            os.chmod(self.runtime.name, 0o700)
            self.env = {key: value for key, value in os.environ.items()
                        if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
            self.env.update(XDG_RUNTIME_DIR=self.runtime.name, WAYLAND_DISPLAY=SOCKET)
            self.log = open(os.path.join(self.runtime.name, "weston.log"), "wb")
            self.weston = self.group.spawn(
                ["weston", "--backend=headless-backend.so", f"--socket={SOCKET}",
                 "--idle-time=0", "--no-config"],
                env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
            self._wait_for(lambda: os.path.exists(os.path.join(self.runtime.name, SOCKET)),
                           "weston's socket")
            self.env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(self.group.spawn, self.env)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        self.group.end()
        if hasattr(self, "log"):
            self.log.close()
        self.runtime.cleanup()

    def _wait_for(self, ready, what, timeout=15):
        deadline = time.monotonic() + timeout
        while not ready():
            if self.weston.poll() is not None:
                raise AssertionError(f"weston ended with {self.weston.returncode}")
            if time.monotonic() > deadline:
                raise AssertionError(f"{what} did not appear within {timeout} s")
            time.sleep(0.05)



class ProtocolLog:
    """The program's Wayland requests and events as libwayland logs them with
    WAYLAND_DEBUG=client, read for the toplevel windows it made."""

    def __init__(self, path):
        self.path = path

    def text(self):
        with open(self.path, errors="replace") as log:
            return log.read()

    def toplevel(self, title):
        """The xdg_toplevel object that got this title, or None."""
        found = re.search(r"-> (xdg_toplevel@\d+)\.set_title\(\"" + re.escape(title) + r"\"\)",
                          self.text())
        return found.group(1) if found else None

    def surface_of(self, toplevel):
        """The wl_surface behind a toplevel: get_xdg_surface names it, get_toplevel the role."""
        text = self.text()
        role = re.search(r"-> (xdg_surface@\d+)\.get_toplevel\(new id " + re.escape(toplevel)
                         + r"\)", text)
        if role is None:
            return None
        surface = re.search(r"get_xdg_surface\(new id " + re.escape(role.group(1))
                            + r", (wl_surface@\d+)\)", text)
        return surface.group(1) if surface else None

    def shown(self, toplevel):
        """Whether the toplevel's surface got a buffer and was committed with it."""
        surface = self.surface_of(toplevel)
        if surface is None:
            return False
        text = self.text()
        attach = text.find(f"-> {surface}.attach(wl_buffer@")
        return attach >= 0 and text.find(f"-> {surface}.commit()", attach) >= 0

    def parent_of(self, toplevel):
        parents = re.findall(r"-> " + re.escape(toplevel) + r"\.set_parent\((\S+)\)", self.text())
        return parents[-1] if parents else None


class ProgramOnWayland(unittest.TestCase):
    def setUp(self):
        self.desktop = WaylandDesktop().__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)
        self.server = PulseServer(rate=RATE, channels=1).__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)
        self.Atspi = atspi_on(self.desktop.env["DBUS_SESSION_BUS_ADDRESS"])

        self.protocol = ProtocolLog(os.path.join(self.desktop.runtime.name, "program.log"))
        env = dict(self.desktop.env, PULSE_SERVER=self.server.env["PULSE_SERVER"],
                   WAYLAND_DEBUG="client")
        with open(self.protocol.path, "wb") as log:
            self.program = self.desktop.group.spawn([PROGRAM], env=env, stdout=log,
                                                    stderr=subprocess.STDOUT)

    def wait_for(self, find, what, timeout=20):
        deadline = time.monotonic() + timeout
        while True:
            found = find()
            if found:
                return found
            if self.program.poll() is not None:
                self.fail(f"the program ended with {self.program.returncode} before {what}:\n"
                          + self.protocol.text()[-3000:])
            if time.monotonic() > deadline:
                self.fail(f"{what}: not within {timeout} s")
            time.sleep(0.1)

    def accessible(self, role, name):
        """The program's first accessible object of that role and name, depth first."""
        desktop = self.Atspi.get_desktop(0)
        stack = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
        stack = [app for app in stack if app is not None
                 and app.get_process_id() == self.program.pid]
        while stack:
            node = stack.pop(0)
            if node.get_role_name() == role and node.get_name() == name:
                return node
            stack[0:0] = [child for child in (node.get_child_at_index(i)
                                              for i in range(node.get_child_count()))
                          if child is not None]
        return None

    def press(self, node):
        names = [node.get_action_name(i) for i in range(node.get_n_actions())]
        self.assertIn("Press", names, f"{node.get_name()} has no press action")
        self.assertTrue(node.do_action(names.index("Press")), f"{node.get_name()} not pressed")

    def test_runs_natively_sounds_and_owns_its_about_window(self):
        main = self.wait_for(lambda: self.protocol.toplevel(TITLE),
                             "the main window as a Wayland toplevel")
        self.wait_for(lambda: self.protocol.shown(main), "the main window shown")

        path = os.path.join(self.desktop.runtime.name, "sink.f32")
        recorder = self.server.record(path)
        self.addCleanup(stop_recording, recorder)
        button = self.wait_for(lambda: self.accessible("push button", "E"),
                               "the first string's button on the accessibility bus")
        self.press(button)
        time.sleep(2.0)
        stop_recording(recorder)
        recording = np.fromfile(path, dtype="<f4").astype(np.float64)
        onsets = clip_match.clip_onsets(recording, clip_match.played_content(CLIP1), RATE)
        self.assertEqual(len(onsets), 1, "the press sounded the first string once")

        self.press(self.wait_for(lambda: self.accessible("menu item", ABOUT_TITLE),
                                 "the About command"))
        about = self.wait_for(lambda: self.protocol.toplevel(ABOUT_TITLE),
                              "About as a Wayland toplevel")
        self.wait_for(lambda: self.protocol.shown(about), "About shown")
        self.wait_for(lambda: self.protocol.parent_of(about), "About given a parent")
        self.assertEqual(self.protocol.parent_of(about), main,
                         "About belongs to the main window, which keeps it above itself")


if __name__ == "__main__":
    exit_on_sigterm()
    unittest.main(verbosity=2)
