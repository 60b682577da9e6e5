"""The real program's main window on a private desktop, driven as a user drives it: by mouse
clicks on its string buttons and its repeat check box."""
import glob
import os
import shutil
import subprocess
import time

from child_processes import die_with_parent
from desktop import WindowNotShown

TITLE = "Тонелла для гитары версия 1.0b"
ABOUT_TITLE = "О программе"
CLIENT_HEIGHT = 142
BUTTON_SIZE = 73
REPEAT_BOX = (320, 120, 169, 17)
# xdotool's "click" holds the button down for 100 ms, and Qt acts on the release: press and
# release at once instead, so that the moment of the click is known.
CLICK = ("mousedown", "1", "mouseup", "1")


def button_centre(string):
    """Client coordinates of the middle of the button of string 1..6."""
    return 8 + 80 * (string - 1) + BUTTON_SIZE // 2, 16 + BUTTON_SIZE // 2


class Gestures:
    """A sequence of clicks and waits run by one xdotool process, so that the gaps between
    them are timed by xdotool's own sleeps rather than blurred by starting a process for each
    click. Records when each string press is due, counted from the start of the sequence."""

    def __init__(self, window):
        self.window = window
        self.args = []
        self.elapsed = 0.0
        self.presses = []  # (string, seconds after the start)

    def _click_at(self, x, y):
        self.args += ["mousemove", *self.window.screen_point(x, y), *CLICK]

    def press(self, string):
        self.presses.append((string, self.elapsed))
        self._click_at(*button_centre(string))
        return self

    def click_repeat_box(self):
        left, top, _, height = REPEAT_BOX
        self._click_at(left + 8, top + height // 2)
        return self

    def open_menu(self):
        """Clicks the first menu, "Программа", which opens it."""
        self.args += ["mousemove", *self.window.menu_point(), *CLICK]
        return self

    def open_about(self):
        """Chooses "О программе" from the first menu."""
        self.open_menu()
        self.args += ["sleep", "0.3", "key", "Down", "Return"]
        self.elapsed += 0.3
        return self

    def minimise(self):
        self.args += ["windowminimize", "--sync", self.window.window]
        return self

    def wait(self, seconds):
        self.args += ["sleep", f"{seconds:.3f}"]
        self.elapsed += seconds
        return self

    def run(self):
        """Performs the sequence; returns the monotonic time just before it began."""
        began = time.monotonic()
        subprocess.run(["xdotool", *self.args], env=self.window.desktop.env, check=True,
                       capture_output=True, timeout=self.elapsed + 30, preexec_fn=die_with_parent)
        return began


def _thread_states(pid, name):
    """Each thread of a process with its state and the kernel function it waits in."""
    states = []
    for task in sorted(glob.glob(f"/proc/{pid}/task/*")):
        try:
            with open(os.path.join(task, "comm")) as comm, \
                    open(os.path.join(task, "stat")) as stat, \
                    open(os.path.join(task, "wchan")) as wchan:
                state = stat.read().rsplit(")", 1)[1].split()[0]
                states.append(f"{comm.read().strip()}:{state}:{wchan.read().strip()}")
        except OSError:
            pass
    return f"{name} threads: " + ", ".join(states)


class MainWindow:
    """The window titled `title` of the program started here; another program may stand in
    for the real one if its window has the same layout (the benchmark's peer window).
    by_process: the window is looked for among the started process's own, for when another
    program shows a window of the same title beside it."""

    def __init__(self, desktop, program, extra_env, title=TITLE, by_process=False):
        self.desktop = desktop
        self.title = title
        self.process = desktop.start(program, extra_env)
        try:
            self.window = desktop.wait_window(
                title, pid=self.process.pid if by_process else None)
        except WindowNotShown:
            code = self.process.poll()
            raise AssertionError(
                f"the window never appeared; the program {'runs' if code is None else f'ended with {code}'}"
                f", its stderr: {self.stderr_text()!r}\n{self.why_not_shown()}") from None
        x, y, _, height = desktop.geometry(self.window)
        # The menu bar stands above the client area inside the window.
        self.origin = (x, y + height - CLIENT_HEIGHT)
        self.menu_bar = (x, y)

    def why_not_shown(self):
        """What the desktop and the program were doing when the window did not show: the
        program's windows and their map state, where each of its threads waits, and its
        stacks when a debugger is at hand."""
        desktop = self.desktop
        parts = []
        tree = desktop.run("xwininfo", "-root", "-tree", check=False).stdout
        parts.append("windows: " + " | ".join(
            line.strip() for line in tree.splitlines() if '"' in line))
        for window in desktop.run("xdotool", "search", "--name", self.title,
                                  check=False).stdout.split():
            state = desktop.run("xwininfo", "-id", window, check=False).stdout
            parts.append(f"window {window}: " + " ".join(
                line.strip() for line in state.splitlines() if "Map State" in line))
        parts.append("window manager " + ("runs" if desktop.wm.poll() is None
                                          else f"ended with {desktop.wm.returncode}"))
        parts.append(_thread_states(desktop.wm.pid, "window manager"))
        if self.process.poll() is None:
            parts.append(_thread_states(self.process.pid, "program"))
            if shutil.which("gdb"):
                stacks = subprocess.run(
                    ["gdb", "-p", str(self.process.pid), "-batch", "-nx",
                     "-ex", "thread apply all bt 25"], capture_output=True, text=True,
                    timeout=60, check=False, preexec_fn=die_with_parent).stdout
                parts.append("stacks:\n" + "\n".join(
                    line for line in stacks.splitlines() if line.startswith(("#", "Thread"))))
        return "\n".join(parts)

    def menu_point(self):
        """Screen point of the first menu, "Программа"; its first command is "О программе"."""
        return str(self.menu_bar[0] + 25), str(self.menu_bar[1] + 10)

    def screen_point(self, x, y):
        return str(self.origin[0] + x), str(self.origin[1] + y)

    def gestures(self):
        return Gestures(self)

    def press(self, string):
        """Presses one string's button; returns the monotonic time just before."""
        return self.gestures().press(string).run()

    def click_repeat_box(self):
        return self.gestures().click_repeat_box().run()

    def menu_open_delay(self, timeout=5):
        """Clicks the first menu and returns the seconds until it shows, then closes it."""
        before = len(self.visible_windows())
        clicked = time.monotonic()
        self.gestures().open_menu().run()
        while len(self.visible_windows()) == before:
            if time.monotonic() - clicked > timeout:
                raise AssertionError(f"the menu did not open within {timeout} s")
            time.sleep(0.005)
        delay = time.monotonic() - clicked
        self.desktop.run("xdotool", "key", "Escape")
        while len(self.visible_windows()) > before:
            time.sleep(0.005)
        return delay

    def is_viewable(self):
        return "IsViewable" in self.desktop.run("xwininfo", "-id", self.window).stdout

    def visible_windows(self):
        """The program's mapped windows."""
        found = self.desktop.run("xdotool", "search", "--onlyvisible", "--pid",
                                 str(self.process.pid), check=False).stdout.split()
        return sorted(set(found))

    def wait_listed(self, title, listed=True, timeout=5):
        """Waits until the window manager lists (or no longer lists) a window of that title."""
        deadline = time.monotonic() + timeout
        while (title in self.listed_windows()) != listed:
            if time.monotonic() > deadline:
                raise AssertionError(f"{title!r} {'never shown' if listed else 'still shown'}")
            time.sleep(0.05)

    def listed_windows(self):
        """Titles of the windows the window manager lists."""
        lines = self.desktop.run("wmctrl", "-l").stdout.splitlines()
        return [(line.split(None, 3) + [""])[3] for line in lines]

    def stderr_text(self):
        """What the program has written to its standard error so far."""
        self.desktop.stderr.seek(0)
        return self.desktop.stderr.read()

    def close(self, timeout=10):
        """Asks the window to close as the desktop does and returns the exit code, or None
        when the program had to be killed."""
        try:
            if self.process.poll() is None:
                self.desktop.run("wmctrl", "-i", "-c", self.window, check=False)
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None
        finally:
            self.desktop.stderr.close()
