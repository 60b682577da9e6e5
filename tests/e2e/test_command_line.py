"""The real program's command line: --help and --version answer on stdout and end with 0
without a display and without loading a window platform; anything else unknown is refused
with a usage line on stderr and 2; Qt's own options reach Qt, with one dash or two and as
--name=value, and -platform and -display are checked like QT_QPA_PLATFORM and DISPLAY."""
import os
import re
import subprocess
import sys
import unittest

from child_processes import ProcessGroup, die_with_parent, end_process, start_xvfb
from window_platform import environment, free_display_number

PROGRAM = sys.argv.pop(1)
RESOURCE_LIST = sys.argv.pop(1)
NAME = os.path.basename(PROGRAM)
TITLE = "Тонелла для гитары версия 1.0b"
# Answered or refused within this; the program does it in milliseconds.
PROMPT = 5
USAGE = "Usage: %s [-h|--help] [-v|--version] [Qt option]..." % NAME


def version_block_line():
    """The --version line from the version block the executable carries."""
    with open(RESOURCE_LIST, encoding="utf-8") as f:
        text = f.read()
    values = dict(re.findall(r'VALUE\s+"(ProductName|ProductVersion)",\s*"([^"]*)"', text))
    return "tonella (%s) %s" % (values["ProductName"], values["ProductVersion"])





def run_to_end(arguments, env):
    try:
        return subprocess.run([PROGRAM] + arguments, env=env, capture_output=True, text=True,
                              timeout=PROMPT, preexec_fn=die_with_parent)
    except subprocess.TimeoutExpired:
        raise AssertionError("%s still running after %d s" % (arguments, PROMPT)) from None


def still_running_after(arguments, env, seconds):
    """Starts the program, ends it after `seconds`; returns whether it was still running then,
    and its stderr."""
    process = subprocess.Popen([PROGRAM] + arguments, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True, preexec_fn=die_with_parent)
    try:
        try:
            process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            pass
        running = process.poll() is None
    finally:
        if process.poll() is None:
            process.kill()
        _, stderr = process.communicate()
    return running, stderr


# Arguments, exit status, the stream that answers ("out" or "err"), and its lines: each a
# string it must equal, or a compiled pattern it must match. The other stream stays empty.
HELP = [re.compile("^" + re.escape(USAGE) + "$"), re.compile(r"--version")]
CASES = [
    (["--help"], 0, "out", HELP),
    (["-h"], 0, "out", HELP),
    (["--version"], 0, "out", [version_block_line()]),
    (["-v"], 0, "out", [version_block_line()]),
    (["--help", "--version"], 0, "out", HELP),
    (["-style", "Fusion", "--version"], 0, "out", [version_block_line()]),
    (["--bogus"], 2, "err", ["%s: unrecognized option '--bogus'" % NAME, USAGE]),
    (["-x"], 2, "err", ["%s: unrecognized option '-x'" % NAME, USAGE]),
    (["-help"], 2, "err", ["%s: unrecognized option '-help'" % NAME, USAGE]),
    (["--help=all"], 2, "err", ["%s: unrecognized option '--help=all'" % NAME, USAGE]),
    (["stray"], 2, "err", ["%s: unexpected argument 'stray'" % NAME, USAGE]),
    (["-"], 2, "err", ["%s: unexpected argument '-'" % NAME, USAGE]),
    (["--", "--help"], 2, "err", ["%s: unexpected argument '--help'" % NAME, USAGE]),
    # An error anywhere wins over --help and --version.
    (["--help", "--bogus"], 2, "err", ["%s: unrecognized option '--bogus'" % NAME, USAGE]),
    (["--version", "notes.txt"], 2, "err", ["%s: unexpected argument 'notes.txt'" % NAME, USAGE]),
    (["-platform"], 2, "err", ["%s: option '-platform' needs a value" % NAME, USAGE]),
    (["--display="], 2, "err", ["%s: option '--display' needs a value" % NAME, USAGE]),
    (["-reverse=1"], 2, "err", ["%s: unrecognized option '-reverse=1'" % NAME, USAGE]),
]


class CommandLine(unittest.TestCase):
    def check_cases(self, env):
        for arguments, status, stream, lines in CASES:
            with self.subTest(arguments=arguments):
                done = run_to_end(arguments, env)
                answer, other = ((done.stdout, done.stderr) if stream == "out"
                                 else (done.stderr, done.stdout))
                self.assertEqual(done.returncode, status, done.stderr)
                self.assertEqual(other, "")
                got = answer.splitlines()
                for line in lines:
                    if isinstance(line, str):
                        self.assertIn(line, got)
                    else:
                        self.assertTrue(any(line.search(g) for g in got),
                                        "%r in %r" % (line.pattern, got))
                if stream == "err" or lines[0] == version_block_line():
                    self.assertEqual(len(got), len(lines), got)

    def test_without_a_display(self):
        self.check_cases(environment())

    def test_without_a_platform_to_load(self):
        # A platform Qt has no plugin for: loading any would end the program with status 1.
        self.check_cases(environment(QT_QPA_PLATFORM="bogus"))

    def test_with_a_display(self):
        group = ProcessGroup()
        self.addCleanup(group.end)
        display = start_xvfb(group, (800, 600))
        self.check_cases(environment(DISPLAY=display))

    def test_help_names_the_options_and_exit_statuses(self):
        done = run_to_end(["--help"], environment())
        for option in ("-h, --help", "-v, --version", "-platform", "-display", "Exit status"):
            self.assertIn(option, done.stdout)


class QtOptions(unittest.TestCase):
    """Qt's options are the program's too: each is checked as the environment variable it
    stands for, and a window platform they name is the one that starts."""

    def test_platform_option_takes_over_the_environment(self):
        absent = ":%d" % free_display_number(4811)
        for arguments, choices in (
                (["-platform", "offscreen"], {}),
                (["--platform", "offscreen"], {}),
                (["--platform=offscreen"], {}),
                (["-platform", "offscreen"], {"QT_QPA_PLATFORM": "bogus"}),
                (["-platform", "offscreen"], {"DISPLAY": absent}),
                (["-platform", "offscreen", "-style", "Fusion", "-reverse", "-session", "1a2b"],
                 {}),
                (["-platform", "offscreen", "--stylesheet=/nonexistent.qss"], {})):
            with self.subTest(arguments=arguments, **choices):
                running, stderr = still_running_after(arguments, environment(**choices), 2)
                self.assertTrue(running, stderr)
                self.assertNotIn(NAME + ":", stderr)

    def test_platform_and_display_options_are_checked(self):
        absent = ":%d" % free_display_number(4811)
        no_platform = re.compile(
            r'^%s: no window platform: Qt has no platform "bogus" \(it has: .*\boffscreen\b.*\)$'
            % re.escape(NAME))
        cannot_open = '%s: cannot open display "%s"' % (NAME, absent)
        for arguments, choices, line in (
                (["-platform", "bogus"], {}, no_platform),
                (["--platform=bogus"], {"QT_QPA_PLATFORM": "offscreen"}, no_platform),
                (["-display", absent], {}, cannot_open),
                (["--display", absent], {"DISPLAY": ":0"}, cannot_open),
                (["-platform", "xcb", "-display", absent], {"QT_QPA_PLATFORM": "offscreen"},
                 cannot_open),
                (["-platform", "xcb"], {"QT_QPA_PLATFORM": "offscreen"},
                 "%s: no display: DISPLAY is not set" % NAME)):
            with self.subTest(arguments=arguments, **choices):
                done = run_to_end(arguments, environment(**choices))
                self.assertEqual(done.returncode, 1, done.stderr)
                lines = done.stderr.splitlines()
                self.assertEqual(len(lines), 1, lines)
                if isinstance(line, str):
                    self.assertEqual(lines[0], line)
                else:
                    self.assertRegex(lines[0], line)

    def test_choices_beside_a_display_that_answers(self):
        group = ProcessGroup()
        self.addCleanup(group.end)
        display = start_xvfb(group, (800, 600))
        absent = ":%d" % free_display_number(4811)
        env = environment(DISPLAY=display)
        for arguments, line in (
                (["-platform", "bogus"], r'^%s: no window platform: Qt has no platform "bogus"'),
                (["-display", absent], r'^%s: cannot open display "%s"$' % ("%s", absent))):
            with self.subTest(arguments=arguments):
                done = run_to_end(arguments, env)
                self.assertEqual(done.returncode, 1, done.stderr)
                lines = done.stderr.splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertRegex(lines[0], line % re.escape(NAME))
        # Qt tries Wayland first, finds no compositor there and goes on to X11: the program
        # runs, and what Qt said on the way, held while it started, is passed on.
        running, stderr = still_running_after([], dict(env, WAYLAND_DISPLAY="wayland-4711"), 3)
        self.assertTrue(running, stderr)
        self.assertIn('Could not load the Qt platform plugin "wayland"', stderr)
        self.assertNotIn(NAME + ":", stderr)

    def test_display_option_opens_the_window_there(self):
        group = ProcessGroup()
        self.addCleanup(group.end)
        display = start_xvfb(group, (800, 600))
        env = environment()
        program = subprocess.Popen([PROGRAM, "-display", display], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                                   preexec_fn=die_with_parent)
        self.addCleanup(end_process, program, 5)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", TITLE],
                               env=dict(env, DISPLAY=display), capture_output=True, text=True,
                               timeout=30, preexec_fn=die_with_parent)
        self.assertEqual(found.returncode, 0, found.stderr)
        self.assertIsNone(program.poll())


if __name__ == "__main__":
    unittest.main()
