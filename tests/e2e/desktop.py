"""A private X desktop for end-to-end tests: Xvfb with the openbox window manager, and
helpers to start the program on it and drive it with xdotool."""
import os
import subprocess
import tempfile
import time


class Desktop:
    def __init__(self, width=1024, height=768):
        self.size = (width, height)

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % self.size, "-nolisten", "tcp"],
            pass_fds=[write_fd], stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            self.display = ":" + pipe.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        return self

    def __exit__(self, *exc):
        for proc in (self.wm, self.xvfb):
            proc.terminate()
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()

    def run(self, *args, check=True):
        return subprocess.run(args, env=self.env, check=check, capture_output=True, text=True, timeout=30)

    def start(self, program, extra_env=None):
        env = dict(self.env, **(extra_env or {}))
        self.stderr = tempfile.TemporaryFile(mode="w+")
        return subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=self.stderr)

    def wait_window(self, title, timeout=15):
        out = self.run("xdotool", "search", "--sync", "--onlyvisible", "--name", title).stdout.split()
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
