"""What a screen reader finds in the real program, read over AT-SPI on a private desktop and
session bus: each string button's name, label and description, the colour items as check
items, the About window's links (focusable, with the link role and a press action that opens
the link) and its text in the order it stands on screen.

usage: test_accessibility.py PROGRAM"""
import os
import stat
import subprocess
import sys
import tempfile
import time
import unittest

from desktop import Desktop
from main_window import ABOUT_TITLE, TITLE

PROGRAM = sys.argv.pop(1)

STRINGS = [
    ("E", "1-я струна", "ми первой октавы, 329,6 Гц"),
    ("B", "2-я струна", "си малой октавы, 246,9 Гц"),
    ("G", "3-я струна", "соль малой октавы, 196,0 Гц"),
    ("D", "4-я струна", "ре малой октавы, 146,8 Гц"),
    ("A", "5-я струна", "ля большой октавы, 110,0 Гц"),
    ("E", "6-я струна", "ми большой октавы, 82,4 Гц"),
]
COLOURS = ["Зеленый", "Оливковый", "Белый", "Не надо..."]


def start_session_bus(desktop):
    """A private session bus in the desktop's process group, so that it and what it starts on
    demand (the accessibility bus and its registry) end with the desktop. Returns its address."""
    read_fd, write_fd = os.pipe()
    desktop._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % write_fd],
                   pass_fds=[write_fd], env=desktop.env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        address = pipe.readline().strip()
    if not address:
        raise AssertionError("the session bus did not start")
    return address


class ScreenReaderView(unittest.TestCase):
    """One desktop and bus for the whole class: the accessibility library keeps its first
    connection for the life of this process. Each test starts the program afresh."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop().__enter__()
        try:
            address = start_session_bus(cls.desktop)
            # This process reads the tree through the same bus the program talks to.
            os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
            cls.desktop.env["DBUS_SESSION_BUS_ADDRESS"] = address
            import gi
            gi.require_version("Atspi", "2.0")
            from gi.repository import Atspi, Gio, GLib
            cls.Atspi = Atspi
            # A screen reader turns the desktop's accessibility on; the program looks at that.
            Gio.bus_get_sync(Gio.BusType.SESSION, None).call_sync(
                "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                None, Gio.DBusCallFlags.NONE, 10000, None)
            Atspi.init()
        except BaseException:
            cls.desktop.__exit__(None, None, None)
            raise

    @classmethod
    def tearDownClass(cls):
        cls.desktop.__exit__(None, None, None)

    def setUp(self):
        # Links go to a stand-in opener that writes down what it got.
        self.bin = tempfile.TemporaryDirectory(prefix="tonella_opener_")
        self.addCleanup(self.bin.cleanup)
        self.opened = os.path.join(self.bin.name, "opened")
        opener = os.path.join(self.bin.name, "xdg-open")
        with open(opener, "w") as script:
            script.write('#!/bin/sh\nprintf "%%s\\n" "$@" > "%s.tmp"\nmv "%s.tmp" "%s"\n'
                         % (self.opened, self.opened, self.opened))
        os.chmod(opener, stat.S_IRWXU)
        self.program = self.desktop.start(PROGRAM, {
            "SDL_AUDIODRIVER": "dummy", "PATH": self.bin.name + ":" + os.environ["PATH"]})
        self.addCleanup(self.end_program)
        self.main = self.desktop.wait_window(TITLE)
        self.app = self.wait_for(lambda: self.application(), "the program on the accessibility bus")

    def end_program(self):
        if self.program.poll() is None:
            self.program.terminate()
            try:
                self.program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.program.kill()
                self.program.wait()
        self.desktop.processes.remove(self.program)
        self.desktop.stderr.close()

    def wait_for(self, find, what, timeout=10):
        deadline = time.monotonic() + timeout
        while True:
            found = find()
            if found:
                return found
            if time.monotonic() > deadline:
                self.fail(f"{what} not found within {timeout} s")
            time.sleep(0.1)

    def application(self):
        desktop = self.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.program.pid:
                return app
        return None

    def descendants(self, node):
        """Depth first, in the order a screen reader walks the tree."""
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is None:
                continue
            yield child
            yield from self.descendants(child)

    def frame(self, title):
        def find():
            for i in range(self.app.get_child_count()):
                child = self.app.get_child_at_index(i)
                if child is not None and child.get_name() == title:
                    return child
            return None
        return self.wait_for(find, f"the window {title!r}")

    def states(self, node):
        return {s.value_nick for s in node.get_state_set().get_states()}

    def role(self, node):
        return node.get_role_name()

    def labelled_by(self, node):
        names = []
        for relation in node.get_relation_set():
            if relation.get_relation_type() == self.Atspi.RelationType.LABELLED_BY:
                names += [relation.get_target(i).get_name()
                          for i in range(relation.get_n_targets())]
        return names

    def key(self, *keys):
        self.desktop.run("xdotool", "key", "--delay", "100", *keys)

    def test_each_string_button_has_its_label_and_its_note(self):
        window = self.frame(TITLE)
        buttons = [n for n in self.descendants(window) if self.role(n) == "push button"]
        self.assertEqual([(b.get_name(), self.labelled_by(b), b.get_description())
                          for b in buttons],
                         [(name, [label], note) for name, label, note in STRINGS])
        for button in buttons:
            self.assertIn("focusable", self.states(button))

    def test_the_colour_items_are_check_items_and_the_commands_are_not(self):
        window = self.frame(TITLE)
        items = {n.get_name(): n for n in self.descendants(window)
                 if self.role(n) in ("menu item", "check box", "check menu item")}
        for name in COLOURS:
            with self.subTest(item=name):
                self.assertIn(self.role(items[name]), ("check box", "check menu item"))
                self.assertNotIn("checked", self.states(items[name]))
        for name in ("О программе", "Выход"):
            self.assertEqual(self.role(items[name]), "menu item")
        # Chosen from the keyboard, "Белый" reads as checked, the others not.
        self.key("F10", "Right", "Return")
        time.sleep(0.3)
        self.key("Down", "Down", "Return")
        self.wait_for(lambda: "checked" in self.states(items["Белый"]), "a checked Белый")
        self.assertEqual([n for n in COLOURS if "checked" in self.states(items[n])], ["Белый"])

    def test_about_links_are_focusable_links_whose_action_opens_them(self):
        self.key("F10", "Return")
        time.sleep(0.3)
        self.key("Return")
        about = self.frame(ABOUT_TITLE)
        nodes = list(self.descendants(about))
        links = [n for n in nodes if self.role(n) == "link"]
        self.assertEqual([link.get_name() for link in links],
                         ["tuner@example.org", "http://example.org"])
        for link, target in zip(links, ["mailto:tuner@example.org", "http://example.org"]):
            with self.subTest(link=link.get_name()):
                self.assertIn("focusable", self.states(link))
                names = [link.get_action_name(i) for i in range(link.get_n_actions())]
                self.assertIn("Press", names)
                if os.path.exists(self.opened):
                    os.remove(self.opened)
                self.assertTrue(link.do_action(names.index("Press")))
                self.wait_for(lambda: os.path.exists(self.opened), "the opener's record")
                with open(self.opened) as record:
                    self.assertEqual(record.read(), target + "\n")
        # The texts, the links and the button in the order they stand: top to bottom, and
        # left to right on a line.
        read = [n for n in nodes if self.role(n) in ("label", "link", "push button")]
        self.assertEqual(len(read), 13)
        places = []
        for node in read:
            extents = node.get_extents(self.Atspi.CoordType.SCREEN)
            places.append((extents.y, extents.x))
        self.assertEqual(places, sorted(places), [n.get_name() for n in read])
        self.assertEqual(read[-1].get_name(), "Закрыть окно")


if __name__ == "__main__":
    unittest.main(verbosity=2)
