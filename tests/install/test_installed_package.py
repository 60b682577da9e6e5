"""The Debian packages as a fresh system gets them: the program's package unpacked into a
throw-away root, without the sound fallback's package, opens its main window on a private
desktop, started from its installed path and from the desktop entry's Exec line, ends when
the desktop closes it, and sounds a string through a sound server; with the fallback's package
unpacked beside it, the program finds the module through its run path.

usage: test_installed_package.py PACKAGE FALLBACK_PACKAGE APP_ID"""
import configparser
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from desktop import Desktop  # noqa: E402
from main_window import MainWindow  # noqa: E402
from pulse_server import PulseServer, stop_recording  # noqa: E402

PACKAGE, FALLBACK_PACKAGE, APP_ID = sys.argv[1:4]
del sys.argv[1:4]
QUIET_AUDIO = {"SDL_AUDIODRIVER": "dummy"}
MODULE = "usr/lib/{arch}/tonella/libtonella_fallback_output.so"


def multiarch():
    return subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], check=True,
                          capture_output=True, text=True).stdout.strip()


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

    def test_program_looks_for_its_module_only_inside_its_packages(self):
        dynamic = subprocess.run(["readelf", "-d", os.path.join(self.root, "usr/bin/tonella")],
                                 check=True, capture_output=True, text=True).stdout
        paths = [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines()
                 if "(RUNPATH)" in line or "(RPATH)" in line]
        self.assertEqual(paths, [f"$ORIGIN/../lib/{multiarch()}/tonella"])
        module = MODULE.format(arch=multiarch())
        # The module comes with its own package only.
        self.assertFalse(os.path.exists(os.path.join(self.root, module)))
        with tempfile.TemporaryDirectory(prefix="tonella_fallback_root_") as fallback_root:
            subprocess.run(["dpkg-deb", "-x", FALLBACK_PACKAGE, fallback_root], check=True,
                           timeout=60)
            self.assertTrue(os.path.isfile(os.path.join(fallback_root, module)))

    def test_program_without_the_fallback_sounds_through_a_server(self):
        with PulseServer() as server, Desktop() as desktop:
            window = MainWindow(desktop, [os.path.join(self.root, "usr/bin/tonella")],
                                server.env)
            try:
                deadline = time.monotonic() + 10
                while not server.pactl("list", "short", "sink-inputs").stdout.strip():
                    self.assertLess(time.monotonic(), deadline,
                                    "the program's stream never appeared at the server")
                    time.sleep(0.05)
                path = os.path.join(server.root, "sink.f32")
                recorder = server.record(path)
                try:
                    window.gestures().press(6).wait(1.5).run()
                finally:
                    stop_recording(recorder)
            finally:
                code = window.close()
            self.assertEqual(code, 0)
            recording = np.fromfile(path, dtype="<f4")
            # The low E sounds well above silence; nothing would be recorded without it.
            self.assertGreater(float(np.max(np.abs(recording))), 0.05)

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
