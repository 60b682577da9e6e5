"""What a screen reader finds in the Windows program under Wine, read with the platform's own
accessibility calls (AccessibleObjectFromWindow and IAccessible, in accessibility_probe.exe of
the program's architecture): each string button's name and description, the hints as tool
tips, the About window's links (after its button in the tab order, with a focus rectangle,
pressed by Enter, by Space and by their default action) and the colour items as check items
whose state follows the choice.

usage: test_wine_accessibility.py win32|win64 PREFIX_STATE WINDOW_PROBE ACCESSIBILITY_PROBE
                                  BUILD TEST_CLASS...
  BUILD is the Windows build folder of that architecture. The win32 cases report themselves
  skipped (exit code 77) where the kernel cannot start 32-bit programs."""
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from child_processes import die_with_parent, exit_on_sigterm  # noqa: E402
from runs_32bit import skip_unless_32bit  # noqa: E402
from wine_desktop import (ABOUT_TITLE, MAIN_TITLE, StandInOpeners, WineDesktop,  # noqa: E402
                          control)

ARCH, PREFIX_STATE, WINDOW_PROBE, ACCESSIBILITY_PROBE, BUILD = sys.argv[1:6]
del sys.argv[1:6]
PROGRAM = os.path.join(BUILD, "tonella.exe")

# Roles and states of oleacc.h.
ROLE_MENUITEM, ROLE_STATICTEXT, ROLE_PUSHBUTTON, ROLE_CHECKBUTTON, ROLE_LINK = 12, 41, 43, 44, 30
STATE_FOCUSED, STATE_CHECKED, STATE_FOCUSABLE, STATE_LINKED = 0x4, 0x10, 0x100000, 0x400000

STRINGS = [
    ("E", "1-я струна", "ми первой октавы, 329,6 Гц"),
    ("B", "2-я струна", "си малой октавы, 246,9 Гц"),
    ("G", "3-я струна", "соль малой октавы, 196,0 Гц"),
    ("D", "4-я струна", "ре малой октавы, 146,8 Гц"),
    ("A", "5-я струна", "ля большой октавы, 110,0 Гц"),
    ("E", "6-я струна", "ми большой октавы, 82,4 Гц"),
]
REPEAT_BOX = "Играть ноту без остановки"
COLOURS = ["Зеленый", "Оливковый", "Белый", "Не надо..."]
CLOSE = "Закрыть окно"
# The links and what the stand-in openers get for them: winebrowser hands the web address on
# in canonical form, with its root path.
LINKS = [("tuner@example.org", "xdg-email mailto:tuner@example.org"),
         ("http://example.org", "xdg-open http://example.org/")]


class AccessibilityCase(unittest.TestCase):
    def setUp(self):
        # Links go to stand-in openers that write down what they got.
        self.openers = StandInOpeners()
        self.addCleanup(self.openers.cleanup)
        self.desktop = WineDesktop(PREFIX_STATE, WINDOW_PROBE, self.openers.env)
        self.desktop.__enter__()
        self.addCleanup(self.desktop.__exit__, None, None, None)
        self.window = self.desktop.start(PROGRAM)

    def probe(self, *args):
        """What the accessibility probe prints, as JSON. Into a file, not a pipe: a wineserver
        the probe starts would hold a pipe open."""
        with tempfile.TemporaryFile() as out:
            subprocess.run([self.desktop.prefix.wine, ACCESSIBILITY_PROBE, *args],
                           env=self.desktop.env, stdin=subprocess.DEVNULL, stdout=out,
                           stderr=subprocess.DEVNULL, timeout=60, preexec_fn=die_with_parent)
            out.seek(0)
            return json.loads(out.read().decode("utf-8"))

    def read(self, title):
        return self.probe("read", title)

    def invoke(self, title, name):
        """Runs the default action of the element of that name; its HRESULT."""
        answer = self.probe("invoke", title, name)
        self.assertEqual(answer["matches"], 1, f"one element named {name!r}")
        return int(answer["result"], 16)

    def opened(self):
        return self.openers.opened()

    def wait_opened(self, before, what):
        return self.desktop.wait_for(lambda: self.opened()[before:], 30, f"nothing opened {what}")

    def open_about(self):
        self.desktop.key("F10", "Down", "Return")
        about = self.desktop.wait_for(lambda: self.desktop.window(ABOUT_TITLE), 15,
                                      "the About window did not open")
        self.desktop.focus(ABOUT_TITLE)
        return about

    def close_about(self):
        self.desktop.focus(ABOUT_TITLE)
        for _ in range(len(LINKS) + 1):
            if self.focused(ABOUT_TITLE) == CLOSE:
                break
            self.desktop.key("Tab")
        self.desktop.key("Return")
        self.desktop.wait_for(lambda: self.desktop.window(ABOUT_TITLE) is None, 15,
                              "the About window stayed open")

    def focused(self, title):
        window = self.desktop.window(title)
        return next((c["text"] for c in window["children"] if c["handle"] == window["focus"]),
                    None)

    def end(self):
        self.assertEqual(self.desktop.end(), 0)


def by_text(controls, cls):
    return {c["text"]: c for c in controls if c["class"].lower() == cls}


def colour_items(view):
    colour = next(item for item in view["menu"]["children"] if item["name"] == "Цвет")
    return colour["children"]


class AccessibleControls(AccessibilityCase):
    """The main window: its buttons, their hints and its menu."""

    def test_each_string_button_reads_with_its_label_and_its_note(self):
        view = self.read(MAIN_TITLE)
        buttons = [c for c in view["controls"] if c["role"] == ROLE_PUSHBUTTON]
        print("\n  string buttons (name | description):")
        for button in buttons:
            print(f"    {button['name']} | {button['description']}")
        self.assertEqual([(b["text"], b["name"], b["description"]) for b in buttons],
                         [(caption, f"{caption}, {label}", note)
                          for caption, label, note in STRINGS])
        for button in buttons:
            self.assertTrue(button["state"] & STATE_FOCUSABLE, button["name"])
        # The hints reach the buttons only; the labels read as texts, out of the tab order.
        box = by_text(view["controls"], "button")[REPEAT_BOX]
        self.assertEqual((box["name"], box["role"], box["description"]),
                         (REPEAT_BOX, ROLE_CHECKBUTTON, None))
        for caption, label, _ in STRINGS:
            text = by_text(view["controls"], "static")[label]
            self.assertEqual((text["name"], text["role"], text["description"]),
                             (label, ROLE_STATICTEXT, None))
            self.assertFalse(text["state"] & STATE_FOCUSABLE, label)
        self.end()

    def test_hints_show_as_tool_tips_where_the_mouse_rests(self):
        buttons = sorted((c for c in self.window["children"] if c["class"].lower() == "button"
                          and c["text"] != REPEAT_BOX), key=lambda c: c["rect"][0])
        left, top = self.window["client"][:2]
        for index in (0, 5, 1):
            with self.subTest(button=index):
                x, y, width, height = buttons[index]["rect"]
                at = (left + x + width // 2, top + y + height // 2)
                # The tool tip shows once the mouse has rested; a small move starts the wait.
                self.desktop.move_pointer(at[0] - 3, at[1] - 3)
                time.sleep(0.2)
                self.desktop.move_pointer(*at)
                note = STRINGS[index][2]
                tips = self.desktop.wait_for(
                    lambda: [t for t in self.read(MAIN_TITLE)["tooltips"] if t["text"]], 15,
                    f"no tool tip over button {index + 1}")
                self.assertEqual([t["text"] for t in tips], [note])
                tip_x, tip_y = tips[0]["rect"][:2]
                # Beside the pointer, below it, as the platform places a tool tip.
                self.assertLessEqual(abs(tip_x - at[0]), 40)
                self.assertTrue(0 <= tip_y - at[1] <= 40, (tips[0]["rect"], at))
        # Away from the buttons, the tip goes.
        self.desktop.move_pointer(left + 250, top + 131)
        self.desktop.wait_for(lambda: not self.read(MAIN_TITLE)["tooltips"], 15,
                              "the tool tip stayed")
        self.end()

    def test_colour_items_are_check_items_whose_state_follows_the_choice(self):
        def marks():
            items = colour_items(self.read(MAIN_TITLE))
            self.assertEqual([(i["name"], i["role"]) for i in items],
                             [(name, ROLE_CHECKBUTTON) for name in COLOURS])
            return [name for name, item in zip(COLOURS, items) if item["state"] & STATE_CHECKED]

        view = self.read(MAIN_TITLE)
        commands = next(item for item in view["menu"]["children"] if item["name"] == "Программа")
        self.assertEqual([(i["name"], i["role"]) for i in commands["children"]],
                         [("О программе", ROLE_MENUITEM), ("Выход", ROLE_MENUITEM)])
        self.assertEqual(marks(), [])
        table = []
        # From the keyboard, then through the item's default action, as a screen reader does.
        for how, name in (("keys", "Белый"), ("action", "Оливковый"), ("keys", "Не надо..."),
                          ("action", "Зеленый")):
            with self.subTest(how=how, item=name):
                if how == "keys":
                    self.desktop.focus(MAIN_TITLE)
                    self.desktop.key("F10", "Right", "Down")
                    self.desktop.wait_for(
                        lambda: any(w["class"] == "#32768" for w in self.desktop.run_probe()),
                        15, "the colour menu did not open")
                    self.desktop.key(*["Down"] * COLOURS.index(name), "Return")
                else:
                    self.assertEqual(self.invoke(MAIN_TITLE, name), 0)
                expected = [] if name == "Не надо..." else [name]
                self.desktop.wait_for(lambda: marks() == expected, 15,
                                      f"{name} chosen: {expected} checked")
                table.append((name, marks()))
        print("\n  colour items checked after each choice:")
        for name, checked in table:
            print(f"    {name}: {checked}")
        self.end()


class AccessibleLinks(AccessibilityCase):
    """The About window's links, from the keyboard and through assistive technology."""

    def test_about_links_follow_its_button_in_tab_order_and_show_the_focus(self):
        about = self.open_about()
        links = {text: control(about, text, "static") for text, _ in LINKS}
        origin = about["client"][:2]

        def outline(screen, rect):
            """The label's outermost ring of pixels, where the focus rectangle goes."""
            x, y, width, height = rect
            x0, y0 = origin[0] + x, origin[1] + y
            box = screen[y0:y0 + height, x0:x0 + width].astype(int)
            return [box[0], box[-1], box[1:-1, 0], box[1:-1, -1]]

        def changed(screen, before, rect):
            return sum(int((abs(now - then).sum(axis=-1) > 60).sum())
                       for now, then in zip(outline(screen, rect), outline(before, rect)))

        view = self.read(ABOUT_TITLE)
        found = [c for c in view["controls"] if c["role"] == ROLE_LINK]
        print("\n  links (name | role | state | default action):")
        for link in found:
            print(f"    {link['name']} | {link['role']} | {link['state']:#x} | {link['action']}")
        self.assertEqual([(c["name"], c["action"]) for c in found],
                         [(text, "Jump") for text, _ in LINKS])
        for link in found:
            self.assertEqual(link["state"] & (STATE_FOCUSABLE | STATE_LINKED),
                             STATE_FOCUSABLE | STATE_LINKED)
        self.assertEqual(self.focused(ABOUT_TITLE), CLOSE, "the button has the focus first")
        unfocused = self.desktop.screen()
        order = [LINKS[0][0], LINKS[1][0], CLOSE]
        seen = []
        for step, name in enumerate(order):
            self.desktop.key("Tab")
            seen.append(self.focused(ABOUT_TITLE))
            screen = self.desktop.screen()
            for text, label in links.items():
                with self.subTest(step=step, link=text):
                    ring = 2 * (label["rect"][2] + label["rect"][3]) - 4
                    if text == name:
                        # A dotted rectangle: every other pixel of the ring.
                        self.assertGreater(changed(screen, unfocused, label["rect"]), ring // 4)
                    else:
                        self.assertLessEqual(changed(screen, unfocused, label["rect"]), 2)
            if name != CLOSE:
                states = {c["name"]: c["state"] for c in self.read(ABOUT_TITLE)["controls"]}
                self.assertTrue(states[name] & STATE_FOCUSED, f"{name} reads as focused")
        self.assertEqual(seen, order, "Tab goes from the button to the links, and round")
        self.desktop.key("shift+Tab")
        self.assertEqual(self.focused(ABOUT_TITLE), LINKS[1][0])
        self.close_about()
        self.end()

    def test_links_are_pressed_by_enter_space_and_their_default_action(self):
        self.open_about()
        for key in ("Return", "space"):
            for step, (text, expected) in enumerate(LINKS):
                with self.subTest(key=key, link=text):
                    self.desktop.focus(ABOUT_TITLE)
                    self.desktop.key("Tab")
                    self.assertEqual(self.focused(ABOUT_TITLE), text)
                    before = len(self.opened())
                    self.desktop.key(key)
                    self.assertEqual(self.wait_opened(before, text), [expected])
            # Neither key reached the window's button: the window is still open.
            self.assertIsNotNone(self.desktop.window(ABOUT_TITLE))
            self.desktop.focus(ABOUT_TITLE)
            self.desktop.key("Tab")
            self.assertEqual(self.focused(ABOUT_TITLE), CLOSE)
        for text, expected in LINKS:
            with self.subTest(action=text):
                before = len(self.opened())
                self.assertEqual(self.invoke(ABOUT_TITLE, text), 0)
                self.assertEqual(self.wait_opened(before, text), [expected])
        # A click still opens a link.
        about = self.desktop.window(ABOUT_TITLE)
        before = len(self.opened())
        self.desktop.click_control(about, control(about, LINKS[1][0], "static"))
        self.assertEqual(self.wait_opened(before, "by a click"), [LINKS[1][1]])
        self.close_about()
        self.end()


if __name__ == "__main__":
    if ARCH == "win32":
        skip_unless_32bit()
    exit_on_sigterm()
    unittest.main(verbosity=2)
