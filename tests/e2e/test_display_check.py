"""The real program started where no X display can be opened: one line on stderr naming the
display and exit code 1, at once, instead of Qt's abort. Where another platform is chosen, or
only a Wayland display is given, Qt is left to decide, and where Qt cannot start any platform
it tries (one it has no plugin for, a Wayland display with no compositor behind it) the program
again ends with one line and 1, not Qt's abort, and leaves no core file. A display that
answers still shows the window, also an X server the program is the only client of."""
import os
import re
import resource
import subprocess
import sys
import tempfile
import time
import unittest

from child_processes import die_with_parent, end_process
from desktop import Desktop
from window_platform import environment, free_display_number

PROGRAM = sys.argv.pop(1)
NAME = os.path.basename(PROGRAM)
TITLE = "Тонелла для гитары версия 1.0b"
# Refused within this; the check itself takes milliseconds, the rest is a busy machine.
PROMPT = 5





def no_core_dump():
    # Qt's own failure is an abort; it must not leave a core file behind.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def run_to_end(env):
    """Runs the program to its end; a program still running after PROMPT seconds is killed
    and the test fails."""
    began = time.monotonic()
    try:
        done = subprocess.run([PROGRAM], env=env, capture_output=True, text=True,
                              timeout=PROMPT, preexec_fn=no_core_dump)
    except subprocess.TimeoutExpired:
        raise AssertionError("still running after %d s" % PROMPT) from None
    return done, time.monotonic() - began


def allow_core_dump():
    # As a user's shell may: an abort would then leave a core file in the working folder,
    # where the kernel is set to put one there.
    _, hard = resource.getrlimit(resource.RLIMIT_CORE)
    resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))
    die_with_parent()


def run_allowing_core(arguments, env, folder):
    try:
        return subprocess.run([PROGRAM] + arguments, env=env, capture_output=True, text=True,
                              timeout=PROMPT, cwd=folder, preexec_fn=allow_core_dump)
    except subprocess.TimeoutExpired:
        raise AssertionError("still running after %d s" % PROMPT) from None


def run_briefly(env, seconds):
    """Starts the program and ends it after `seconds` if it has not ended by itself. Returns
    its exit code (None when it was still running) and its stderr."""
    process = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True, preexec_fn=no_core_dump)
    try:
        try:
            process.wait(timeout=seconds)
            code = process.returncode
        except subprocess.TimeoutExpired:
            code = None
    finally:
        if process.poll() is None:
            process.kill()
        _, stderr = process.communicate()
    return code, stderr


class NoDisplay(unittest.TestCase):
    def test_refused_with_one_line_naming_the_display(self):
        absent = ":%d" % free_display_number(4711)
        not_set = "%s: no display: DISPLAY is not set" % NAME
        cannot_open = '%s: cannot open display "%s"' % (NAME, absent)
        cases = [
            ({}, not_set),
            ({"DISPLAY": ""}, "%s: no display: DISPLAY is empty" % NAME),
            ({"QT_QPA_PLATFORM": "xcb"}, not_set),
            ({"QT_QPA_PLATFORM": ""}, not_set),
            ({"DISPLAY": absent}, cannot_open),
            ({"DISPLAY": absent, "QT_QPA_PLATFORM": "xcb"}, cannot_open),
            ({"DISPLAY": absent, "QT_QPA_PLATFORM": "xcb:nograb"}, cannot_open),
            # With DISPLAY set, X11 is what Qt uses here even beside a Wayland display.
            ({"DISPLAY": absent, "WAYLAND_DISPLAY": "wayland-4711"}, cannot_open),
            ({"DISPLAY": absent + ".0"}, '%s: cannot open display "%s.0"' % (NAME, absent)),
            ({"DISPLAY": "nowhere"}, '%s: cannot open display "nowhere": not a display name' % NAME),
        ]
        for choices, line in cases:
            with self.subTest(**choices):
                done, seconds = run_to_end(environment(**choices))
                self.assertEqual(done.returncode, 1, done.stderr)
                self.assertEqual(done.stderr.splitlines(), [line])
                self.assertLess(seconds, PROMPT)

    def test_other_platforms_are_left_to_qt(self):
        absent = ":%d" % free_display_number(4711)
        # Offscreen needs no display at all: the program keeps running until it is ended.
        for choices in ({"QT_QPA_PLATFORM": "offscreen"},
                        {"QT_QPA_PLATFORM": "offscreen", "DISPLAY": absent},
                        {"QT_QPA_PLATFORM": "minimal;xcb"}):
            with self.subTest(**choices):
                code, stderr = run_briefly(environment(**choices), 2)
                self.assertIsNone(code, stderr)
                self.assertNotIn(NAME + ":", stderr)

    def test_platforms_qt_cannot_start_end_in_one_line_without_a_core(self):
        absent = ":%d" % free_display_number(4711)
        no_bogus = r'Qt has no platform "bogus" \(it has: [^()]*\boffscreen\b[^()]*\)'
        cases = [
            ({"QT_QPA_PLATFORM": "bogus"}, [], "no window platform: " + no_bogus),
            ({}, ["-platform", "bogus"], "no window platform: " + no_bogus),
            ({"DISPLAY": ":0"}, ["-display", absent],
             re.escape('cannot open display "%s"' % absent)),
            # Qt tries Wayland first, finds no compositor there, then X11 with no DISPLAY.
            ({"WAYLAND_DISPLAY": "wayland-4711"}, [],
             re.escape('no display: cannot open Wayland display "wayland-4711", and DISPLAY is '
                       'not set')),
            # A list Qt tries in turn: each platform's failure is named.
            ({"QT_QPA_PLATFORM": "bogus;xcb", "DISPLAY": absent}, [],
             "no window platform: " + no_bogus +
             re.escape(', and cannot open display "%s"' % absent)),
        ]
        for choices, arguments, line in cases:
            with self.subTest(arguments=arguments, **choices):
                with tempfile.TemporaryDirectory(prefix="tonella_core_") as folder:
                    done = run_allowing_core(arguments, environment(**choices), folder)
                    cores = [name for name in os.listdir(folder) if name.startswith("core")]
                self.assertEqual(done.returncode, 1, done.stderr)
                lines = done.stderr.splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertRegex(lines[0], "^%s: %s$" % (re.escape(NAME), line))
                self.assertEqual(cores, [])


class ReachableDisplay(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop().__enter__()
        cls.addClassCleanup(cls.desktop.__exit__, None, None, None)

    def test_window_shows(self):
        program = self.desktop.start(PROGRAM, {"SDL_AUDIODRIVER": "dummy"})
        self.addCleanup(self.desktop.stderr.close)
        try:
            self.desktop.wait_window(TITLE)
        finally:
            program.kill()
            program.wait()
        self.desktop.stderr.seek(0)
        self.assertNotIn(NAME + ":", self.desktop.stderr.read())

    def test_screen_it_does_not_have_is_refused(self):
        display = self.desktop.display + ".7"
        env = dict(self.desktop.env, DISPLAY=display)
        done, _ = run_to_end(env)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertEqual(done.stderr.splitlines(),
                         ['%s: cannot open display "%s": no such screen' % (NAME, display)])


class ServerWithNoOtherClient(unittest.TestCase):
    """An X server the program is the only client of, started with -terminate as xinit-style
    sessions do: a server that loses its last client ends. The check's own connection must
    not be that last client before Qt has connected."""

    def setUp(self):
        read_fd, write_fd = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-terminate", "-nolisten", "tcp",
             "-screen", "0", "800x600x24"],
            pass_fds=[write_fd], stderr=subprocess.DEVNULL)
        self.addCleanup(self.end, self.server)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            self.display = ":" + pipe.readline().strip()

    @staticmethod
    def end(process):
        end_process(process, 5)

    def test_window_shows(self):
        env = environment(DISPLAY=self.display)
        program = subprocess.Popen([PROGRAM], env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(self.end, program)
        # No other client until the program has had time to connect, so that the server
        # would end if the program's connections ever dropped to none.
        time.sleep(3)
        self.assertIsNone(self.server.poll(), "the X server ended")
        self.assertIsNone(program.poll(), "the program ended")
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", TITLE],
                               env=env, capture_output=True, text=True, timeout=30)
        self.assertEqual(found.returncode, 0, found.stderr)
        self.assertIsNone(self.server.poll(), "the X server ended")


if __name__ == "__main__":
    unittest.main()
