"""Every run path of every executable and shared object the build makes, and of those its
Debian packages hold, names only folders that do not depend on where the program is started
from: each entry absolute or relative to the file itself ($ORIGIN). An empty entry, like a
relative one, names the current folder, from which the program would load a planted library.

usage: check_run_paths.py BUILD_DIR PACKAGE..."""
import os
import subprocess
import sys
import tempfile
import unittest

BUILD_DIR, PACKAGES = sys.argv[1], sys.argv[2:]
del sys.argv[1:]
# A revision the benchmarks compare against is built in here, from its own sources.
SKIPPED = {os.path.join(BUILD_DIR, "baseline")}


def linked_elf_files(top):
    """Executables and shared objects under top, object files and archives left out."""
    for folder, subfolders, names in os.walk(top):
        subfolders[:] = [d for d in subfolders if os.path.join(folder, d) not in SKIPPED]
        for name in names:
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                header = f.read(18)
            # e_type 2 is an executable, 3 a shared object or position-independent executable.
            if header[:4] == b"\x7fELF" and header[16] in (2, 3):
                yield path


def run_paths(path):
    dynamic = subprocess.run(["readelf", "-dW", path], check=True, capture_output=True,
                             text=True).stdout
    return [line.split("[", 1)[1].rsplit("]", 1)[0] for line in dynamic.splitlines()
            if "(RUNPATH)" in line or "(RPATH)" in line]


def fixed_entry(entry):
    """Whether a run path entry names the same folder wherever the program is started."""
    return entry.startswith(("/", "$ORIGIN/", "${ORIGIN}/")) or entry in ("$ORIGIN", "${ORIGIN}")


def bad_entries(path):
    return [(path_list, entry) for path_list in run_paths(path)
            for entry in path_list.split(":") if not fixed_entry(entry)]


class RunPaths(unittest.TestCase):
    def check_tree(self, top):
        files = list(linked_elf_files(top))
        self.assertTrue(files, f"no executable found under {top}")
        wrong = {os.path.relpath(f, top): bad for f in files if (bad := bad_entries(f))}
        self.assertEqual(wrong, {})
        return files

    def test_build_tree(self):
        files = self.check_tree(BUILD_DIR)
        # The program and its module are among them, each with a run path.
        names = {os.path.basename(f): f for f in files}
        for built in ("tonella", "libtonella_fallback_output.so"):
            self.assertIn(built, names)
        self.assertTrue(run_paths(names["tonella"]))

    def test_packages(self):
        for package in PACKAGES:
            with self.subTest(package=os.path.basename(package)), \
                    tempfile.TemporaryDirectory(prefix="tonella_run_paths_") as root:
                subprocess.run(["dpkg-deb", "-x", package, root], check=True, timeout=60)
                self.check_tree(root)

    def test_rule_refuses_empty_and_relative_entries(self):
        cases = {"/usr/lib": True, "$ORIGIN/../lib/x": True, "$ORIGIN": True,
                 "${ORIGIN}/lib": True, "": False, "lib": False, ".": False, "./lib": False,
                 "$ORIGINAL/lib": False, "../lib": False}
        for entry, fixed in cases.items():
            with self.subTest(entry=entry):
                self.assertEqual(fixed_entry(entry), fixed)
        # A padded run path, as CMake leaves it for its installer to rewrite.
        self.assertEqual([e for e in "/b::".split(":") if not fixed_entry(e)], ["", ""])

if __name__ == "__main__":
    unittest.main(verbosity=2)
