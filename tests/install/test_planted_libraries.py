"""No library is loaded from the folder the program is started from. Copies of a library
whose constructor leaves a mark are planted there under the names of the libraries the program
links (libmad.so.0) or loads later (libpulse.so.0 once its window is up, SDL's through the
fallback sound module); the program is started from there on Qt's offscreen platform and
watched until the real library of each name is mapped into it, and no mark may appear.

usage: test_planted_libraries.py PROGRAM PLANTED_LIBRARY"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from child_processes import die_with_parent, end_process, exit_on_sigterm  # noqa: E402

PROGRAM, PLANTED = (os.path.abspath(p) for p in sys.argv[1:3])
del sys.argv[1:3]

# name planted: (what the program's sound output is told, the real library to wait for).
# Told to use libpulse only, the program loads it itself; where no server answers it would
# otherwise load SDL's fallback first, and libpulse as SDL's dependency, found by SDL's paths.
CASES = {
    "libmad.so.0": ({}, "libmad.so.0"),
    "libpulse.so.0": ({"TONELLA_AUDIO_DRIVER": "pulse"}, "libpulse.so.0"),
    "libSDL2-2.0.so.0": ({"TONELLA_AUDIO_DRIVER": "sdl"}, "libSDL2-2.0.so.0"),
}
WAIT_SECONDS = 30


def mapped_files(pid):
    try:
        with open(f"/proc/{pid}/maps", encoding="utf-8") as maps:
            return {line.split(maxsplit=5)[5].strip() for line in maps
                    if len(line.split(maxsplit=5)) == 6}
    except (FileNotFoundError, ProcessLookupError):
        return set()


class PlantedLibraries(unittest.TestCase):
    def test_libraries_in_the_current_folder_are_not_loaded(self):
        for name, (environment, real) in CASES.items():
            with self.subTest(library=name), \
                    tempfile.TemporaryDirectory(prefix="tonella_planted_") as folder:
                shutil.copy(PLANTED, os.path.join(folder, name))
                marker = os.path.join(folder, "loaded.txt")
                env = {k: v for k, v in os.environ.items()
                       if k not in ("LD_LIBRARY_PATH", "LD_PRELOAD", "TONELLA_AUDIO_DRIVER")}
                env.update(QT_QPA_PLATFORM="offscreen", SDL_AUDIODRIVER="dummy",
                           TONELLA_PLANTED_MARKER=marker, **environment)
                program = subprocess.Popen([PROGRAM], cwd=folder, env=env,
                                           preexec_fn=die_with_parent,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                try:
                    deadline = time.monotonic() + WAIT_SECONDS
                    loaded = []
                    while time.monotonic() < deadline and program.poll() is None:
                        # Mapped under the name the link resolves to: libmad.so.0.2.1.
                        loaded = [f for f in mapped_files(program.pid)
                                  if os.path.basename(f).startswith(real)]
                        if loaded or os.path.exists(marker):
                            break
                        time.sleep(0.05)
                    running = program.poll() is None
                finally:
                    end_process(program, 5)
                    errors = program.stderr.read().decode(errors="replace")
                    program.stderr.close()
                marks = open(marker, encoding="utf-8").read() if os.path.exists(marker) else ""
                self.assertEqual(marks, "", f"the planted {name} was loaded")
                self.assertTrue(running, f"the program ended: {errors}")
                self.assertTrue(loaded, f"{real} was not loaded within {WAIT_SECONDS} s")
                self.assertFalse(any(f.startswith(folder) for f in loaded), loaded)


if __name__ == "__main__":
    exit_on_sigterm()
    unittest.main(verbosity=2)
