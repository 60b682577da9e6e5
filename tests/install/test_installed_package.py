"""The Debian package as a fresh system gets it: unpacked into a throw-away root, its control
file names the libraries and fonts the program needs, and the unpacked program opens its main
window on a private desktop, started from its installed path and from the desktop entry's
Exec line, and ends when the desktop closes it.

usage: test_installed_package.py PACKAGE APP_ID"""
import configparser
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from desktop import Desktop  # noqa: E402
from main_window import MainWindow  # noqa: E402

PACKAGE, APP_ID = sys.argv[1:3]
del sys.argv[1:3]
QUIET_AUDIO = {"SDL_AUDIODRIVER": "dummy"}


def control_fields(package):
    text = subprocess.run(["dpkg-deb", "-f", package], check=True, capture_output=True,
                          text=True).stdout
    return dict(line.split(": ", 1) for line in text.splitlines()
                if ": " in line and not line.startswith(" "))


def exec_command(entry_path, root):
    """The desktop entry's Exec line as a command, its program found on a PATH that holds
    only the throw-away root's bin folders, and its field codes dropped."""
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(entry_path, encoding="utf-8")
    words = [w for w in shlex.split(entry["Desktop Entry"]["Exec"]) if not w.startswith("%")]
    search = os.pathsep.join(os.path.join(root, d) for d in ("usr/bin", "bin"))
    program = shutil.which(words[0], path=search)
    if program is None:
        raise AssertionError(f"{words[0]!r} of the Exec line is not in the package's bin folder")
    return [program] + words[1:]


class InstalledPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="tonella_package_root_")
        cls.root = cls.folder.name
        subprocess.run(["dpkg-deb", "-x", PACKAGE, cls.root], check=True, timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_depends_on_the_linked_libraries_and_the_fonts(self):
        depends = {d.split("(")[0].strip()
                   for d in control_fields(PACKAGE)["Depends"].split(",")}
        for needed in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libpulse0",
                       "libmad0", "libsdl2-2.0-0", "libxcb1", "qt6-qpa-plugins",
                       "fonts-wine"):
            self.assertIn(needed, depends)

    def test_program_looks_for_its_module_only_inside_the_package(self):
        dynamic = subprocess.run(["readelf", "-d", os.path.join(self.root, "usr/bin/tonella")],
                                 check=True, capture_output=True, text=True).stdout
        paths = [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines()
                 if "(RUNPATH)" in line or "(RPATH)" in line]
        self.assertEqual(paths, ["$ORIGIN/../lib/tonella"])
        self.assertTrue(os.path.isfile(
            os.path.join(self.root, "usr/lib/tonella/libtonella_fallback_output.so")))

    def test_program_starts_from_its_path_and_from_the_menu_entry(self):
        entry = os.path.join(self.root, "usr/share/applications", APP_ID + ".desktop")
        commands = {
            "installed path": [os.path.join(self.root, "usr/bin/tonella")],
            "desktop entry": exec_command(entry, self.root),
        }
        with Desktop() as desktop:
            for way, command in commands.items():
                with self.subTest(way=way):
                    window = MainWindow(desktop, command, QUIET_AUDIO)
                    code = window.close()
                    self.assertEqual(code, 0, f"started from the {way}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
