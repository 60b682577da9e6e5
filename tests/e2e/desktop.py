"""A private X desktop for end-to-end tests: Xvfb with the openbox window manager, and
helpers to start the program on it and drive it with xdotool. Xvfb, the window manager and the
program run in one process group of their own, die with the test, and are ended with it."""
import os
import subprocess
import tempfile
import time

from child_processes import ProcessGroup, die_with_parent, start_xvfb

START_SECONDS = 15
PROBE_NAME = "tonella_wm_probe"


class Desktop:
    def __init__(self, width=1024, height=768):
        self.size = (width, height)

    def __enter__(self):
        self.group = ProcessGroup()
        # The processes running on this desktop; a test that ends one itself takes it out.
        self.processes = self.group.processes
        try:
            self.display = start_xvfb(self.group, self.size)
            self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
            self.env.pop("WAYLAND_DISPLAY", None)
            # Openbox keeps its log and cache under XDG_CACHE_HOME: a folder of its own, so
            # that desktops started side by side do not share them.
            self.wm_home = tempfile.TemporaryDirectory(prefix="tonella_openbox_")
            self.wm = self._spawn(["openbox", "--sm-disable"],
                                  env=dict(self.env, XDG_CACHE_HOME=self.wm_home.name),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self._wait_for_window_manager()
        except BaseException:
            self.__exit__()
            raise
        return self

    def _spawn(self, args, **popen_args):
        return self.group.spawn(args, **popen_args)

    def _check_window_manager_runs(self):
        if self.wm.poll() is not None:
            log = os.path.join(self.wm_home.name, "openbox", "openbox.log")
            text = open(log, errors="replace").read() if os.path.exists(log) else ""
            raise AssertionError(f"openbox exited with {self.wm.returncode} at start:\n{text}")

    def _wait_for_window_manager(self):
        # A window manager that runs sets _NET_SUPPORTING_WM_CHECK on the root window.
        deadline = time.monotonic() + START_SECONDS
        while True:
            self._check_window_manager_runs()
            check = self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
            if "window id #" in check.stdout:
                break
            if time.monotonic() > deadline:
                raise AssertionError("openbox did not take over the screen")
            time.sleep(0.02)
        self._wait_until_windows_are_managed(deadline)

    def _wait_until_windows_are_managed(self, deadline):
        """Openbox claims the screen well before it handles windows: a window mapped in
        between is dropped and never shows. A probe window is mapped, and mapped again until
        openbox shows it; the desktop is ready then."""
        probe = self._spawn(["xmessage", "-name", PROBE_NAME, "-geometry", "+0+0", "probe"],
                            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = None
            while True:
                self._check_window_manager_runs()
                if window is None:
                    found = self.run("xdotool", "search", "--classname", PROBE_NAME, check=False)
                    window = (found.stdout.split() or [None])[0]
                elif "IsViewable" in self.run("xwininfo", "-id", window, check=False).stdout:
                    return
                else:
                    self.run("xdotool", "windowmap", window, check=False)
                if time.monotonic() > deadline:
                    raise AssertionError("openbox took over the screen but never showed a window")
                time.sleep(0.1)
        finally:
            probe.terminate()
            probe.wait()
            self.processes.remove(probe)

    def __exit__(self, *exc):
        # The program first, then the window manager, then the X server; whatever does not
        # end at once goes with the group.
        self.group.end()
        if getattr(self, "wm_home", None) is not None:
            self.wm_home.cleanup()

    def run(self, *args, check=True):
        return subprocess.run(args, env=self.env, check=check, capture_output=True, text=True,
                              timeout=30, preexec_fn=die_with_parent)

    def start(self, program, extra_env=None):
        """Starts `program`, a path or a command line as a list, on this desktop."""
        env = dict(self.env, **(extra_env or {}))
        self.stderr = tempfile.TemporaryFile(mode="w+")
        args = [program] if isinstance(program, (str, os.PathLike)) else list(program)
        return self._spawn(args, env=env, stdout=subprocess.DEVNULL, stderr=self.stderr)

    def wait_window(self, title, timeout=15, pid=None):
        """The shown window of that title (of that process, where two may bear it)."""
        # xdotool matches any one of its conditions unless told to match them all.
        of_process = ["--all", "--pid", str(pid)] if pid is not None else []
        out = self.run("xdotool", "search", "--sync", "--onlyvisible", *of_process,
                       "--name", title).stdout.split()
        window = out[0]
        # The window manager maps and focuses it a moment later.
        deadline = time.time() + timeout
        while time.time() < deadline:
            active = self.run("xdotool", "getactivewindow", check=False).stdout.strip()
            if active == window:
                break
            time.sleep(0.05)
        return window

    def geometry(self, window):
        """The window's inside (without the frame) on the screen: x, y, width, height."""
        out = self.run("xwininfo", "-id", window).stdout
        values = {}
        for line in out.splitlines():
            if ":" in line:
                key, value = line.split(":", 1)
                values[key.strip()] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def frame_extents(self, window):
        """The frame's left, right, top and bottom widths."""
        out = self.run("xprop", "-id", window, "_NET_FRAME_EXTENTS").stdout
        return [int(v) for v in out.split("=")[1].split(",")]

    def screenshot(self, path, window="root"):
        self.run("import", "-window", window, path)
