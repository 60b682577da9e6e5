"""A private X desktop for end-to-end tests: Xvfb with the openbox window manager, and
helpers to start the program on it, drive it with xdotool or the X test extension, and wait
until the window manager and the program have done what was asked. Xvfb, the window manager and the
program run in one process group of their own, die with the test, and are ended with it."""
import os
import select
import subprocess
import tempfile
import time

from Xlib import X, XK, Xatom, Xutil
from Xlib import display as xdisplay
from Xlib.error import XError
from Xlib.ext import xtest
from Xlib.protocol import event as xevent

from child_processes import ProcessGroup, die_with_parent, start_xvfb

START_SECONDS = 15
PROBE_NAME = "tonella_wm_probe"
# How long a window, a menu or a reply may take to come on the busiest machine the tests run
# on; only a broken program or window manager reaches it.
SHOW_SECONDS = 60


class WindowNotShown(AssertionError):
    pass


class Desktop:
    def __init__(self, width=1024, height=768):
        self.size = (width, height)

    def __enter__(self):
        self.group = ProcessGroup()
        self.x = None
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
        if self.x is not None:
            self.x.close()
            self.x = None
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

    def xlib(self):
        """This desktop's own connection for reading windows and waiting for their events."""
        if self.x is None:
            self.x = xdisplay.Display(self.display)
            self.root = self.x.screen().root
            # Maps and unmaps of top-level windows, menus among them; Qt sends its replies to
            # pings to the root for StructureNotify.
            self.root.change_attributes(
                event_mask=X.SubstructureNotifyMask | X.StructureNotifyMask)
            self.x.sync()
        return self.x

    def _atom(self, name):
        return self.xlib().intern_atom(name)

    def _events(self, timeout):
        """The events that come within `timeout` seconds, at least one if any comes."""
        x = self.xlib()
        if not x.pending_events():
            select.select([x.fileno()], [], [], max(timeout, 0))
        events = []
        while x.pending_events():
            events.append(x.next_event())
        return events

    def drain_events(self):
        self.xlib().sync()
        return self._events(0)

    def _property(self, window, name, kind):
        value = window.get_full_property(self._atom(name), kind)
        return list(value.value) if value else None

    def managed_window(self, title, pid=None):
        """The window titled `title` that the window manager manages (lists), or None; with
        `pid`, only one of that process (by its _NET_WM_PID), where two may bear the title."""
        x = self.xlib()
        utf8 = self._atom("UTF8_STRING")
        for wid in self._property(self.root, "_NET_CLIENT_LIST", Xatom.WINDOW) or []:
            window = x.create_resource_object("window", wid)
            try:
                name = (window.get_full_property(self._atom("_NET_WM_NAME"), utf8)
                        or window.get_full_property(Xatom.WM_NAME, X.AnyPropertyType))
                owner = self._property(window, "_NET_WM_PID", Xatom.CARDINAL)
            except XError:
                continue
            if (name and bytes(name.value).decode(errors="replace") == title
                    and (pid is None or owner == [pid])):
                return str(wid)
        return None

    def wait_unmanaged(self, window, timeout=SHOW_SECONDS):
        """Waits until the window manager has let the window go (closed, or its program
        ended)."""
        deadline = time.monotonic() + timeout
        while int(window, 0) in (self._property(self.root, "_NET_CLIENT_LIST", Xatom.WINDOW)
                                 or []):
            if time.monotonic() > deadline:
                raise AssertionError(f"window {window} still managed after {timeout} s")
            self._events(0.05)

    def placement(self, window):
        """Where the window and its frame stand, read with the X server held so that the window
        manager cannot move either between the reads: {"client": (x, y, width, height),
        "frame": (left, top, right, bottom), "extents": [left, right, top, bottom]}, or None
        while the window is not framed yet: not shown in the normal state, without frame
        extents, or its frame not mapped, or not where the extents put it."""
        x = self.xlib()
        client = x.create_resource_object("window", int(window, 0))
        x.grab_server()
        try:
            if client.get_attributes().map_state != X.IsViewable:
                return None
            state = client.get_wm_state()
            extents = self._property(client, "_NET_FRAME_EXTENTS", Xatom.CARDINAL)
            if state is None or state.state != Xutil.NormalState or not extents \
                    or len(extents) != 4:
                return None
            # The frame is the window manager's top-level window that holds the client.
            frame = client
            while True:
                parent = frame.query_tree().parent
                if parent.id == self.root.id:
                    break
                frame = parent
            if frame.id == client.id or frame.get_attributes().map_state != X.IsViewable:
                return None
            inside = client.get_geometry()
            at = self.root.translate_coords(client, 0, 0)
            outer = frame.get_geometry()
        except XError:
            return None
        finally:
            x.ungrab_server()
            x.sync()
        fl, fr, ft, fb = extents
        frame_box = (outer.x, outer.y, outer.x + outer.width + 2 * outer.border_width,
                     outer.y + outer.height + 2 * outer.border_width)
        if frame_box != (at.x - fl, at.y - ft, at.x + inside.width + fr,
                         at.y + inside.height + fb):
            return None
        return {"client": (at.x, at.y, inside.width, inside.height), "frame": frame_box,
                "extents": extents}

    def wait_placed(self, window, condition=lambda placement: True, what="placed",
                    timeout=SHOW_SECONDS):
        """The window's placement once the window manager has framed it, the placement meets
        `condition`, and a second read, after a round trip to the X server that delivers the
        events sent meanwhile, finds it unchanged."""
        deadline = time.monotonic() + timeout
        while True:
            first = self.placement(window)
            if first is not None and condition(first):
                self.drain_events()
                if self.placement(window) == first:
                    return first
            if time.monotonic() > deadline:
                raise WindowNotShown(f"window {window} not {what} within {timeout} s; "
                                     f"last seen {first}")
            time.sleep(0.02)

    def active_window(self):
        windows = self._property(self.root, "_NET_ACTIVE_WINDOW", Xatom.WINDOW)
        return str(windows[0]) if windows else None

    def wait_window(self, title, timeout=SHOW_SECONDS, pid=None):
        """The id of the window titled `title` (of process `pid` if given) once the window
        manager has framed it where it stays, and has made it the active window if it does
        within `timeout`."""
        deadline = time.monotonic() + timeout
        window = None
        while window is None:
            window = self.managed_window(title, pid)
            if window is None:
                if time.monotonic() > deadline:
                    raise WindowNotShown(f"no window {title!r} within {timeout} s")
                self._events(0.05)
        self.wait_placed(window, timeout=max(deadline - time.monotonic(), 1))
        while self.active_window() != window and time.monotonic() < deadline:
            self._events(0.05)
        return window

    def wait_menu(self, timeout=SHOW_SECONDS):
        """Waits for a menu to open after its click or key has been sent: a window that passes
        by the window manager (override-redirect) mapped on the root. Returns its place on the
        screen (x, y, width, height). Call drain_events() before the click."""
        deadline = time.monotonic() + timeout
        while True:
            for event in self._events(deadline - time.monotonic()):
                if event.type == X.MapNotify and event.override:
                    place = event.window.get_geometry()
                    return place.x, place.y, place.width, place.height
            if time.monotonic() > deadline:
                raise WindowNotShown(f"no menu opened within {timeout} s")

    def settle(self, window, timeout=SHOW_SECONDS):
        """Returns once the program owning `window` has handled every event sent to it before,
        and the window manager every request sent to it meanwhile: a ping the program answers
        (_NET_WM_PING), then a frame-extents request the window manager answers on a window
        of our own."""
        x = self.xlib()
        deadline = time.monotonic() + timeout
        self.drain_events()
        ping = self._atom("_NET_WM_PING")
        stamp = int(time.monotonic() * 1000) & 0xFFFFFFFF
        target = x.create_resource_object("window", int(window, 0))
        target.send_event(xevent.ClientMessage(
            window=target, client_type=self._atom("WM_PROTOCOLS"),
            data=(32, [ping, stamp, target.id, 0, 0])), event_mask=0)
        self._wait_event(lambda e: e.type == X.ClientMessage and e.client_type ==
                         self._atom("WM_PROTOCOLS") and e.data[1][0] == ping and
                         e.data[1][1] == stamp, "the program's answer to a ping", deadline)
        probe = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent,
                                        event_mask=X.PropertyChangeMask)
        try:
            self.root.send_event(xevent.ClientMessage(
                window=probe, client_type=self._atom("_NET_REQUEST_FRAME_EXTENTS"),
                data=(32, [0, 0, 0, 0, 0])),
                event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
            extents = self._atom("_NET_FRAME_EXTENTS")
            self._wait_event(lambda e: e.type == X.PropertyNotify and e.atom == extents and
                             e.window.id == probe.id, "the window manager's answer", deadline)
        finally:
            probe.destroy()
            x.sync()

    def click(self, x, y):
        """Moves the pointer to (x, y) and clicks the first button there, pressed and released
        at once, through the X server's test extension as xdotool does, without starting a
        process for it."""
        connection = self.xlib()
        xtest.fake_input(connection, X.MotionNotify, x=x, y=y)
        xtest.fake_input(connection, X.ButtonPress, 1)
        xtest.fake_input(connection, X.ButtonRelease, 1)
        connection.sync()

    def key(self, name):
        """Presses and releases the key of that keysym name ("Return", "Escape")."""
        connection = self.xlib()
        code = connection.keysym_to_keycode(XK.string_to_keysym(name))
        xtest.fake_input(connection, X.KeyPress, code)
        xtest.fake_input(connection, X.KeyRelease, code)
        connection.sync()

    def _wait_event(self, matches, what, deadline):
        while True:
            if any(matches(event) for event in self._events(deadline - time.monotonic())):
                return
            if time.monotonic() > deadline:
                raise WindowNotShown(f"no {what} by the deadline")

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

    def frame(self, window):
        """The frame's outer edges on the screen once placed: left, top, right, bottom."""
        return self.wait_placed(window)["frame"]

    def frame_extents(self, window):
        """The frame's left, right, top and bottom widths."""
        out = self.run("xprop", "-id", window, "_NET_FRAME_EXTENTS").stdout
        return [int(v) for v in out.split("=")[1].split(",")]

    def screenshot(self, path, window="root"):
        self.run("import", "-window", window, path)
