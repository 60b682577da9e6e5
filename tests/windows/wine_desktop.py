"""The program under Wine for the Windows group: a private X server (Xvfb, no window manager:
Wine places and activates its windows itself), the test run's Wine prefix, and helpers that read
the program's windows with the platform's own calls (wine_probe.exe), send keys and clicks with
xdotool and read the screen's pixels. Every process, Wine's wineserver and services included, is
ended when the block ends."""
import json
import os
import stat
import subprocess
import sys
import tempfile
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from child_processes import ProcessGroup, die_with_parent, start_xvfb  # noqa: E402
from wine_prefix import Prefix  # noqa: E402

SCREEN = (1024, 768)
START_SECONDS = 60
MAIN_TITLE = "Тонелла для гитары версия 1.0b"
WM_SYSCOMMAND, SC_CLOSE, SC_RESTORE = 0x0112, 0xF060, 0xF120
ABOUT_TITLE = "О программе"


class WineDesktop:
    def __init__(self, prefix_state, probe, extra_env=None, screen=SCREEN):
        self.prefix = Prefix.read(prefix_state)
        self.probe_exe = probe
        self.extra_env = extra_env or {}
        self.screen_size = screen
        self.group = ProcessGroup()

    def __enter__(self):
        try:
            self._start_x()
        except BaseException:
            self.__exit__()
            raise
        return self

    def _spawn(self, args, **popen_args):
        return self.group.spawn(args, **popen_args)

    def _start_x(self):
        self.display = start_xvfb(self.group, self.screen_size)
        self.env = dict(self.prefix.env(), DISPLAY=self.display, **self.extra_env)

    def __exit__(self, *exc):
        # Wine's processes (the program, wineserver, its services) first, then the X server.
        self.prefix.end_wineserver()
        self.group.end()
        if getattr(self, "stderr", None) is not None:
            self.stderr.close()

    def start(self, exe, title=MAIN_TITLE, launcher=()):
        """Starts a Windows executable under the prefix's Wine and waits for its window of that title;
        launcher is a Windows command that starts it, such as start /min."""
        if getattr(self, "stderr", None) is not None:
            self.stderr.close()
        self.stderr = tempfile.TemporaryFile(mode="w+")
        self.program = self._spawn([self.prefix.wine, *launcher, exe], env=self.env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=self.stderr)
        window = self.wait_for(lambda: self.window(title), START_SECONDS,
                               f"the window '{title}' did not appear")
        self.focus(title)
        return window

    def focus(self, title):
        """Gives the X input focus to the window of that title, as a window manager does for
        the window the user works in; with none running, keys would go where the pointer is."""
        self.xdotool("search", "--sync", "--name", f"^{title}$", "windowfocus", "--sync")
        time.sleep(0.3)

    def _probe(self, *args):
        # Into a file, not a pipe: a wineserver the probe starts would hold a pipe open.
        with tempfile.TemporaryFile() as out:
            subprocess.run([self.prefix.wine, self.probe_exe, *args], env=self.env,
                           stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL,
                           timeout=60, preexec_fn=die_with_parent, check=bool(args))
            out.seek(0)
            return out.read().decode("utf-8")

    def _read(self):
        """What the probe reads. It only reads, so a run that printed nothing (Wine failing to
        start it on a busy machine) is run again."""
        for _ in range(3):
            text = self._probe()
            if text.strip():
                return json.loads(text)
        raise AssertionError("the window probe printed nothing, three times")

    def run_probe(self):
        """The visible top-level windows, as the probe reads them."""
        return self._read()["windows"]

    def screen_dpi(self):
        """The screen's density as the programs of the prefix see it."""
        return self._read()["dpi"]

    def change(self, sizes=None, hide=(), show=()):
        """Gives controls, by handle, another (width, height) where they stand, and hides or
        shows others."""
        self._probe("change", *(f"size:{handle}:{width}:{height}"
                                for handle, (width, height) in (sizes or {}).items()),
                    *(f"hide:{handle}" for handle in hide), *(f"show:{handle}" for handle in show))

    def window(self, title):
        """The visible top-level window of that title, as the probe reads it, or None."""
        for window in self.run_probe():
            if window["text"] == title:
                return window
        return None

    def wait_for(self, condition, timeout, what):
        deadline = time.monotonic() + timeout
        while True:
            if self.program.poll() is not None:
                raise AssertionError(f"the program ended with {self.program.returncode}")
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(what)
            time.sleep(0.2)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=30,
                       stdin=subprocess.DEVNULL, capture_output=True, preexec_fn=die_with_parent)

    def key(self, *keys):
        for key in keys:
            self.xdotool("key", "--delay", "60", key)
            time.sleep(0.15)

    def move_pointer(self, x, y):
        """Moves the pointer and waits until X has it there. xdotool's wait would run its whole
        time-out (15 s) for a pointer already at the point, so that move is left out."""
        where = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self.env,
                               check=True, timeout=30, stdin=subprocess.DEVNULL,
                               capture_output=True, text=True, preexec_fn=die_with_parent).stdout
        position = dict(line.split("=", 1) for line in where.split())
        if (int(position["X"]), int(position["Y"])) != (x, y):
            self.xdotool("mousemove", "--sync", str(x), str(y))

    def click(self, x, y):
        self.move_pointer(x, y)
        time.sleep(0.1)
        self.xdotool("click", "1")

    def click_control(self, window, control):
        """Clicks the middle of a control of the window."""
        left, top, width, height = control["rect"]
        self.click(window["client"][0] + left + width // 2, window["client"][1] + top + height // 2)

    def post(self, window, message, w_param=0, l_param=0):
        """Posts a message to a window of the program, as another program (the taskbar) does."""
        subprocess.run([self.prefix.wine, self.probe_exe, "post", str(window["handle"]),
                        str(message), str(w_param), str(l_param)], env=self.env, check=True,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                       preexec_fn=die_with_parent)

    def close_request(self, title):
        """Asks the window of that title to close with the system command its close box, its
        system menu and the taskbar's Close give, SC_CLOSE. (A window manager's X request to
        close would reach the program as that same command, through Wine; sent from here with
        no window manager running, Wine may leave it unread while it waits for one.)"""
        window = self.window(title)
        if window is None:
            raise AssertionError(f"no window '{title}'")
        self.post(window, WM_SYSCOMMAND, SC_CLOSE)

    def screen(self):
        """The screen as an array of rows of RGB pixels."""
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=self.env,
                             capture_output=True, check=True, timeout=60,
                             preexec_fn=die_with_parent).stdout
        width, height = self.screen_size
        return np.frombuffer(raw, dtype=np.uint8).reshape(height, width, 3)

    def end(self):
        """Ends the program with the close request of its main window."""
        self.focus(MAIN_TITLE)
        self.key("alt+F4")
        try:
            return self.program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            return None


class StandInOpeners:
    """The desktop's openers, xdg-open for the web and xdg-email for mail, which Wine's
    ShellExecuteA reaches through winebrowser, replaced by scripts that write down what they
    get. env is what the desktop's processes need to find them."""

    def __init__(self):
        self.folder = tempfile.TemporaryDirectory(prefix="tonella_opener_")
        self.log = os.path.join(self.folder.name, "opened")
        for name in ("xdg-open", "xdg-email"):
            path = os.path.join(self.folder.name, name)
            with open(path, "w") as f:
                f.write(f'#!/bin/sh\nprintf "%s %s\\n" {name} "$*" >> "{self.log}"\n')
            os.chmod(path, os.stat(path).st_mode | stat.S_IEXEC)
        self.env = {"PATH": f"{self.folder.name}:{os.environ['PATH']}", "BROWSER": ""}

    def opened(self):
        """Each opener's name and arguments, a line a call, in order."""
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return f.read().splitlines()

    def cleanup(self):
        self.folder.cleanup()


def control(window, text, cls=None):
    for child in window["children"]:
        if child["text"] == text and (cls is None or child["class"].lower() == cls.lower()):
            return child
    raise AssertionError(f"no control '{text}' in {window['text']}")


def focused(window):
    for child in window["children"]:
        if child["handle"] == window["focus"]:
            return child["text"]
    return None
