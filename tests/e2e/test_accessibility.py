"""What a screen reader finds in the real program, read over AT-SPI on a private desktop and
session bus: each string button's name, label and description, the colour items as check
items, the About window as a dialog, its links (focusable, with the link role and a press
action that opens the link) and its text in whole sentences in the order it stands on screen;
while About is open the main window and its controls read as disabled and refuse their
actions, which the sound the program plays (through SDL's disk driver) and the check states
show.

usage: test_accessibility.py PROGRAM"""
import os
import stat
import subprocess
import sys
import tempfile
import time
import unittest

import numpy as np

from desktop import Desktop
from disk_capture import DiskCapture
from main_window import ABOUT_TITLE, TITLE
from screen_reader import atspi_on, start_session_bus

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
# What About reads, in order: its texts whole sentences, however its lines break them.
ABOUT_TEXT = [
    ("label", "ТОНЕЛЛА предназначен для точной подстройки Вашей гитары на стандартный лад."),
    ("label", "Использование: нажимайте кнопки струн, которые Вам необходимы. "
              "Предположительно Вам придется нажимать кнопки по несколько раз; чтобы "
              "избавиться от этого, поставьте птичку \"Играть ноту без остановки\"."),
    ("label", "Программа бесплатна и распространяется такой, как есть."),
    ("label", "Автор не несёт ответственности за её поведение."),
    ("label", "Отзывы и пожелания направлять на"),
    ("link", "tuner@example.org"),
    ("label", "Автор: Example Author"),
    ("link", "http://example.org"),
    ("push button", "Закрыть окно"),
]
# A played note peaks far above this; the disk driver writes exact zeros between notes.
SILENCE = 1e-3



class ScreenReaderView(unittest.TestCase):
    """One desktop and bus for the whole class: the accessibility library keeps its first
    connection for the life of this process. Each test starts the program afresh."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop().__enter__()
        try:
            address = start_session_bus(cls.desktop._spawn, cls.desktop.env)
            # This process reads the tree through the same bus the program talks to.
            cls.desktop.env["DBUS_SESSION_BUS_ADDRESS"] = address
            cls.Atspi = atspi_on(address)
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
        # What the program plays goes to a capture: a press shows there as sound.
        self.capture = DiskCapture()
        self.addCleanup(self.capture.finish)
        self.runtime = tempfile.TemporaryDirectory(prefix="tonella_runtime_")
        self.addCleanup(self.runtime.cleanup)
        self.program = self.desktop.start(PROGRAM, dict(
            self.capture.env, XDG_RUNTIME_DIR=self.runtime.name,
            PATH=self.bin.name + ":" + os.environ["PATH"]))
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

    def open_about(self):
        self.key("F10", "Return")
        time.sleep(0.3)
        self.key("Return")
        return self.frame(ABOUT_TITLE)

    def about_shown(self):
        for i in range(self.app.get_child_count()):
            child = self.app.get_child_at_index(i)
            if child is not None and child.get_name() == ABOUT_TITLE:
                return "showing" in self.states(child)
        return False

    def close_about(self):
        """By Enter on its button, which has the focus."""
        self.key("Return")
        self.wait_for(lambda: not self.about_shown(), "About closed")

    def loudness(self, seconds):
        """The peak of what the program played in about the last `seconds`."""
        samples = self.capture.recent_samples(seconds)
        return float(np.max(np.abs(samples))) if samples.size else 0.0

    def main_window_nodes(self):
        """The main window and everything in it a screen reader reaches: its controls, its
        menu bar, the menus and their items."""
        window = self.frame(TITLE)
        return [window] + list(self.descendants(window))

    def sensitive(self, node):
        states = self.states(node)
        return "sensitive" in states or "enabled" in states

    def action(self, node, name):
        names = [node.get_action_name(i) for i in range(node.get_n_actions())]
        self.assertIn(name, names, node.get_name())
        node.do_action(names.index(name))

    def test_the_main_window_reads_as_disabled_while_about_is_open(self):
        nodes = self.main_window_nodes()
        described = lambda node: (self.role(node), node.get_name())
        before = [described(n) for n in nodes if self.sensitive(n)]
        for role in ("frame", "push button", "check box", "label", "menu item"):
            self.assertIn(role, [r for r, _ in before])
        about = self.open_about()
        self.wait_for(lambda: not any(self.sensitive(n) for n in nodes),
                      "every part of the main window disabled")
        self.assertEqual([described(n) for n in nodes if self.sensitive(n)], [])
        # About itself is not.
        self.assertTrue(self.sensitive(about))
        buttons = [n for n in self.descendants(about) if self.role(n) == "push button"]
        self.assertTrue(all(self.sensitive(n) for n in buttons))
        self.close_about()
        self.wait_for(lambda: [described(n) for n in nodes if self.sensitive(n)] == before,
                      "the main window enabled again as before")

    def test_the_main_windows_actions_are_refused_while_about_is_open(self):
        nodes = {(self.role(n), n.get_name()): n for n in self.main_window_nodes()}
        button = nodes[("push button", "E")]
        box = next(n for (role, _), n in nodes.items() if role == "check box")
        self.open_about()
        self.wait_for(lambda: not self.sensitive(button), "the button disabled")
        # The note buttons, the repeat box, a colour and the exit command, as a screen
        # reader's commands press them.
        self.action(button, "Press")
        self.action(box, "Toggle")
        white = next(n for (role, name), n in nodes.items()
                     if name == "Белый" and role in ("check box", "check menu item"))
        self.action(white, "Press")
        self.action(nodes[("menu item", "Выход")], "Press")
        time.sleep(2)
        self.assertLess(self.loudness(3), SILENCE, "a note sounded")
        self.assertIsNone(self.program.poll(), "the exit command ended the program")
        self.assertNotIn("checked", self.states(box))
        self.assertNotIn("checked", self.states(white))
        self.assertTrue(self.about_shown())
        # Closed, About gives them back: the same press sounds the note.
        self.close_about()
        self.wait_for(lambda: self.sensitive(button), "the button enabled")
        self.action(button, "Press")
        self.wait_for(lambda: self.loudness(1) > SILENCE, "the note of the press")

    def test_about_is_a_dialog_with_links_that_open_and_text_in_sentences(self):
        about = self.open_about()
        self.assertEqual(self.role(about), "dialog")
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
        # left to right on a line; a sentence over several lines reads as one text.
        read = [n for n in nodes if self.role(n) in ("label", "link", "push button")]
        self.assertEqual([(self.role(n), n.get_name().strip()) for n in read], ABOUT_TEXT)
        # The two that stand on several lines read as one text through the text interface too.
        for node in read[:2]:
            self.assertIsNotNone(node.get_text_iface())
            self.assertEqual(self.Atspi.Text.get_text(node, 0, -1), node.get_name())
        places = []
        for node in read:
            extents = node.get_extents(self.Atspi.CoordType.SCREEN)
            places.append((extents.y, extents.x))
        self.assertEqual(places, sorted(places), [n.get_name() for n in read])


if __name__ == "__main__":
    unittest.main(verbosity=2)
