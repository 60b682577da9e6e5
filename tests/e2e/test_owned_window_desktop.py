"""The About window as a window manager sees it, on a real X server with openbox: it belongs to
the main window (transient for it, modal while open, from its first mapping on, at every
opening, one taskbar entry between them), they minimise and restore together, a click on the
disabled main window leaves About active, the disabled main window looks as it did, F10 opens
the menu from the keyboard, and a window too wide for its place at twice the density moves
inside the screen.

usage: test_owned_window_desktop.py PROGRAM"""
import select
import subprocess
import sys
import time
import unittest

from Xlib import X, Xatom, Xutil
from Xlib import display as xdisplay

from desktop import SHOW_SECONDS, Desktop
from main_window import ABOUT_TITLE, CLICK, CLIENT_HEIGHT, TITLE, button_centre

PROGRAM = sys.argv.pop(1)
QUIET_AUDIO = {"SDL_AUDIODRIVER": "dummy"}
# One desktop of each screen size for all the tests: each test starts the program on it
# and ends it, and waits until the window manager has let its windows go.
DESKTOPS = {}


def desktop_of_size(size):
    if size not in DESKTOPS:
        DESKTOPS[size] = Desktop(*size).__enter__()
    return DESKTOPS[size]


def tearDownModule():
    while DESKTOPS:
        DESKTOPS.popitem()[1].__exit__(None, None, None)


class X11:
    """A python-xlib connection to the desktop for reading window properties."""

    def __init__(self, desktop):
        self.connection = xdisplay.Display(desktop.display)

    def close(self):
        self.connection.close()

    def window(self, window):
        return self.connection.create_resource_object("window", int(window, 0))

    def atom(self, name):
        return self.connection.intern_atom(name)

    def atom_names(self, window, prop):
        value = self.window(window).get_full_property(self.atom(prop), Xatom.ATOM)
        return [self.connection.get_atom_name(a) for a in value.value] if value else []

    def windows(self, window, prop):
        value = self.window(window).get_full_property(self.atom(prop), Xatom.WINDOW)
        return list(value.value) if value else []

    def transient_for(self, window):
        return self.window(window).get_wm_transient_for()

    def wm_state(self, window):
        """"Normal", "Iconic" or "Withdrawn" as the window manager has it."""
        value = self.window(window).get_wm_state()
        return {Xutil.NormalState: "Normal", Xutil.IconicState: "Iconic"}.get(
            value.state if value else None, "Withdrawn")

    def root_windows(self, prop):
        return self.windows(hex(self.connection.screen().root.id), prop)


class OwnedWindowTest(unittest.TestCase):
    def start(self, size=(1024, 768), extra_env=None, end_with_test=True):
        self.desktop = desktop_of_size(size)
        self.program = self.desktop.start(PROGRAM, dict(QUIET_AUDIO, **(extra_env or {})))
        if end_with_test:
            self.addCleanup(self.end)
        self.main = self.desktop.wait_window(TITLE)
        self.x11 = X11(self.desktop)

    def end(self):
        if getattr(self, "x11", None):
            self.x11.close()
            self.x11 = None
        if self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        self.desktop.processes.remove(self.program)
        self.desktop.stderr.close()
        if getattr(self, "main", None):
            self.desktop.wait_unmanaged(self.main)
            self.main = None

    def key(self, *keys):
        self.desktop.run("xdotool", "key", "--delay", "100", *keys)

    def open_about(self):
        """By the keyboard: F10 selects the menu bar, Enter opens "Программа", Enter
        chooses its first command."""
        self.desktop.drain_events()
        self.key("F10", "Return")
        self.desktop.wait_menu()
        self.key("Return")
        return self.desktop.wait_window(ABOUT_TITLE)

    def wait_until(self, what, condition, timeout=SHOW_SECONDS):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                self.fail(f"{what} within {timeout} s")
            time.sleep(0.05)

    def active(self):
        windows = self.x11.root_windows("_NET_ACTIVE_WINDOW")
        return windows[0] if windows else None

    def assert_about_active_above(self, about_id, main_id):
        """About active and above the main window, and so again once the program and the
        window manager have handled what came before (the activation may pass by the main
        window or by none on its way back to About)."""
        def active_above():
            stacking = self.x11.root_windows("_NET_CLIENT_LIST_STACKING")
            return (self.active() == about_id
                    and stacking.index(about_id) > stacking.index(main_id))
        self.wait_until("About active and above the main window", active_above)
        self.desktop.settle(self.main)
        self.wait_until("About active and above the main window after a ping", active_above)


class AboutBelongsToTheMainWindow(OwnedWindowTest):
    def setUp(self):
        self.start()

    def test_transient_modal_and_one_taskbar_entry(self):
        about = self.open_about()
        main_id, about_id = int(self.main, 0), int(about, 0)
        self.assertEqual(self.x11.transient_for(about).id, main_id)
        self.assertIsNone(self.x11.transient_for(self.main))
        states = self.x11.atom_names(about, "_NET_WM_STATE")
        self.assertIn("_NET_WM_STATE_MODAL", states)
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", states)
        self.assertNotIn("_NET_WM_STATE_MODAL", self.x11.atom_names(self.main, "_NET_WM_STATE"))
        # What a taskbar lists: managed windows that skip neither by state nor as transients.
        listed = [w for w in self.x11.root_windows("_NET_CLIENT_LIST")
                  if "_NET_WM_STATE_SKIP_TASKBAR" not in self.x11.atom_names(hex(w), "_NET_WM_STATE")
                  and self.x11.transient_for(hex(w)) is None]
        self.assertEqual(listed, [main_id])
        # A click on the main window's title leaves About above it, and active.
        placement = self.desktop.wait_placed(self.main)
        x, y, width, _ = placement["client"]
        _, _, top, _ = placement["extents"]
        self.desktop.run("xdotool", "mousemove", str(x + width - 60), str(y - top // 2), "click", "1")
        self.assert_about_active_above(about_id, main_id)
        # Closed, About hands the input back to the main window; the close request of the
        # main window (close box, taskbar Close) still ends the program.
        self.key("Return")
        self.wait_until("the main window active again", lambda: self.active() == main_id)
        self.open_about()
        self.desktop.run("wmctrl", "-i", "-c", self.main)
        self.assertEqual(self.program.wait(timeout=10), 0)

    def test_the_pair_minimises_and_restores_together(self):
        about = self.open_about()
        for minimised in (about, self.main):
            with self.subTest(minimised=minimised == about and "About" or "main window"):
                self.desktop.run("xdotool", "windowminimize", minimised)
                self.wait_until("both iconic", lambda: [self.x11.wm_state(w) for w in (self.main, about)]
                                == ["Iconic", "Iconic"])
                self.desktop.run("wmctrl", "-i", "-a", self.main)
                self.wait_until("both shown", lambda: [self.x11.wm_state(w) for w in (self.main, about)]
                                == ["Normal", "Normal"])
                self.wait_until("About active", lambda: self.active() == int(about, 0))
        self.assertIsNone(self.program.poll())

    def client_pixels(self, window):
        """The window's inside as the X server holds it, in PPM."""
        return subprocess.run(["import", "-window", window, "ppm:-"], env=self.desktop.env,
                              capture_output=True, check=True, timeout=30).stdout

    def settled_pixels(self, window):
        """The window's picture once the program has handled every event before and two
        captures with a round between them agree: it has drawn what they asked for."""
        deadline = time.monotonic() + SHOW_SECONDS
        self.desktop.settle(window)
        picture = self.client_pixels(window)
        while True:
            self.desktop.settle(window)
            again = self.client_pixels(window)
            if again == picture:
                return picture
            self.assertLess(time.monotonic(), deadline, "the window never stopped changing")
            picture = again

    def end_other(self, other):
        other.kill()
        other.wait()
        self.desktop.processes.remove(other)

    def test_the_disabled_main_window_looks_as_it_did(self):
        # Another window active first, so that the main window is drawn inactive both times.
        other = self.desktop._spawn(["xmessage", "-title", "tonella_other", "-geometry",
                                     "+0+600", "other"], env=self.desktop.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.end_other, other)
        found = self.desktop.wait_window("tonella_other")
        self.desktop.run("xdotool", "windowactivate", "--sync", found)
        self.wait_until("the other window active", lambda: self.active() == int(found))
        self.desktop.run("xdotool", "mousemove", "1000", "750")
        before = self.settled_pixels(self.main)
        self.desktop.run("xdotool", "windowactivate", "--sync", self.main)
        about = self.open_about()
        # About goes where it hides nothing of the main window.
        self.desktop.run("xdotool", "windowmove", "--sync", about, "600", "420")
        self.desktop.wait_placed(about)
        self.desktop.run("xdotool", "mousemove", "1000", "750")
        during = self.settled_pixels(self.main)
        self.assertEqual(len(before), len(during))
        changed = sum(1 for a, b in zip(before, during) if a != b)
        self.assertEqual(changed, 0, "bytes of the main window's picture changed")


class WindowEvents:
    """The structure and property events of one window, read in the order the X server sent
    them, on a connection of their own."""

    def __init__(self, desktop, window):
        self.connection = xdisplay.Display(desktop.display)
        self.net_wm_state = self.connection.intern_atom("_NET_WM_STATE")
        self.window = self.connection.create_resource_object("window", int(window, 0))
        self.window.change_attributes(event_mask=X.StructureNotifyMask | X.PropertyChangeMask)
        self.connection.sync()

    def close(self):
        self.connection.close()

    def next(self, timeout):
        """The next event of the window as "map", "unmap" or "state" (its _NET_WM_STATE
        changed), or None when none comes within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while True:
            while self.connection.pending_events():
                event = self.connection.next_event()
                if event.type == X.MapNotify:
                    return "map"
                if event.type == X.UnmapNotify:
                    return "unmap"
                if event.type == X.PropertyNotify and event.atom == self.net_wm_state:
                    return "state"
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([self.connection.fileno()], [], [], left)

    def until(self, wanted, timeout):
        """The events up to and with `wanted`."""
        seen = []
        while not seen or seen[-1] != wanted:
            event = self.next(timeout)
            if event is None:
                raise AssertionError(f"no {wanted} within {timeout} s; seen {seen}")
            seen.append(event)
        return seen


class AboutIsModalAtEveryOpening(OwnedWindowTest):
    OPENINGS = 100

    def setUp(self):
        self.start()

    def open_about_by_mouse(self):
        """Clicks the first menu, then its first command, "О программе", as a user does. The
        menu's popup is found as the X server reports it mapped on the root window."""
        if not hasattr(self, "popups"):
            self.popups = xdisplay.Display(self.desktop.display)
            self.addCleanup(self.popups.close)
            self.popups.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
            self.popups.sync()
            self.main_place = self.desktop.wait_placed(self.main)["client"]
        while self.popups.pending_events():
            self.popups.next_event()
        x, y, _, _ = self.main_place
        self.desktop.click(x + 25, y + 10)
        deadline = time.monotonic() + SHOW_SECONDS
        while True:
            left = deadline - time.monotonic()
            self.assertGreater(left, 0, "the menu did not open")
            select.select([self.popups.fileno()], [], [], left)
            popup = None
            while self.popups.pending_events():
                event = self.popups.next_event()
                if event.type == X.MapNotify and event.override:
                    popup = event.window
            if popup is not None:
                break
        place = popup.get_geometry()
        self.desktop.click(place.x + 30, place.y + 10)

    def check_modal_and_transient(self, about):
        states = self.x11.atom_names(about, "_NET_WM_STATE")
        self.assertIn("_NET_WM_STATE_MODAL", states)
        self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", states)
        self.assertEqual(self.x11.transient_for(about).id, int(self.main, 0))

    def test_every_opening_by_mouse_maps_about_modal_and_transient_for_the_main_window(self):
        # The first opening: About's window is made as it opens, so it is watched from then.
        self.open_about_by_mouse()
        about = self.desktop.wait_window(ABOUT_TITLE)
        self.check_modal_and_transient(about)
        events = WindowEvents(self.desktop, about)
        self.addCleanup(events.close)
        for opening in range(2, self.OPENINGS + 1):
            with self.subTest(opening=opening):
                self.desktop.key("Return")
                events.until("unmap", SHOW_SECONDS)
                self.wait_until("the main window active again",
                                lambda: self.active() == int(self.main, 0))
                self.open_about_by_mouse()
                events.until("map", SHOW_SECONDS)
                # The window manager found the state on the window as it took it: nothing
                # changes it once it is mapped, neither the program on handling what came
                # before a ping nor the window manager on handling the program's requests.
                self.check_modal_and_transient(about)
                self.desktop.settle(about)
                events.connection.sync()
                later = events.next(0)
                self.assertIsNone(later, "the window's state changed after its mapping")
                self.check_modal_and_transient(about)
        self.assertIsNone(self.program.poll())


class AClickOnTheDisabledMainWindow(OwnedWindowTest):
    def test_leaves_about_active_so_that_enter_closes_it(self):
        self.start()
        x, y, width, height = self.desktop.wait_placed(self.main)["client"]
        client_top = y + height - CLIENT_HEIGHT
        bx, by = button_centre(1)
        places = [("a string button", x + bx, client_top + by),
                  ("the menu bar", x + 25, y + 10),
                  ("the client area", x + width - 20, y + height - 8)]
        main_id = int(self.main, 0)
        for where, px, py in places:
            with self.subTest(clicked=where):
                about = self.open_about()
                about_id = int(about, 0)
                self.desktop.run("xdotool", "mousemove", str(px), str(py), *CLICK)
                self.assert_about_active_above(about_id, main_id)
                self.key("Return")
                self.wait_until("About closed", lambda: self.x11.wm_state(about) == "Withdrawn")
                self.wait_until("the main window active again",
                                lambda: self.active() == main_id)
        self.assertIsNone(self.program.poll())


class F10OpensTheMenu(OwnedWindowTest):
    def test_f10_then_enter_opens_the_first_menu_and_escape_leaves_it(self):
        self.start()
        windows = lambda: set(self.desktop.run(
            "xdotool", "search", "--onlyvisible", "--pid", str(self.program.pid),
            check=False).stdout.split())
        before = windows()
        self.key("F10", "Return")
        self.wait_until("the menu open", lambda: len(windows()) == len(before) + 1)
        self.key("Escape", "Escape")
        self.wait_until("the menu closed", lambda: windows() == before)
        # The focus is back on Button1: Enter would sound, Alt+F4 ends the program.
        self.key("alt+F4")
        self.assertEqual(self.program.wait(timeout=10), 0)


class TheWindowOpensInsideTheScreen(OwnedWindowTest):
    """At twice the density the designed position (476, 326 in device pixels) leaves the
    window's right part off a small screen: it moves left as far as needed and no further,
    or, where it cannot fit, to the left edge."""

    def test_scaled_window_moves_the_least_distance_into_the_work_area(self):
        cases = [
            # screen, frame left (None: whatever puts its right edge at the screen's), top
            ((1280, 1024), None, 326),
            ((1024, 768), None, 326),
            ((800, 600), 0, None),
        ]
        for size, left, top in cases:
            with self.subTest(screen=size):
                self.start(size, {"QT_SCALE_FACTOR": "2"}, end_with_test=False)
                try:
                    self.check_inside(size, left, top)
                finally:
                    self.end()

    def check_inside(self, size, left, top):
        # The window moves once the window manager has framed it; one wider than the screen
        # goes to its left edge. Its place is read once framed and still on a second read.
        def inside(placement):
            frame = placement["frame"]
            return frame[3] <= size[1] and (frame[2] <= size[0] or frame[0] <= 1)
        got = self.desktop.wait_placed(self.main, inside, "inside the screen")["frame"]
        # Device pixels; the window is placed in logical ones, two to a pixel.
        self.assertGreaterEqual(got[0], 0)
        self.assertGreaterEqual(got[1], 0)
        if left is None:
            self.assertGreaterEqual(got[2], size[0] - 2, "moved further than needed")
        else:
            self.assertLessEqual(abs(got[0] - left), 1)
        if top is not None:
            self.assertEqual(got[1], top, "moved down or up without need")
        else:
            self.assertGreaterEqual(got[3], size[1] - 2, "moved up further than needed")

    def test_a_window_that_fits_keeps_its_designed_position(self):
        self.start((1280, 1024))
        self.assertEqual(self.desktop.frame(self.main)[:2], (238, 163))


if __name__ == "__main__":
    unittest.main(verbosity=2)
