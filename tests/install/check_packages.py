"""The Debian packages as a distribution ships them: the program's package depends on the
libraries it links and not on SDL or the Wayland, libdecor and GBM libraries SDL brings, which
only the sound fallback's own package needs; neither package runs a maintainer script; every
executable and shared object in them is built with Debian's hardening and stripped.

usage: check_packages.py PROGRAM_PACKAGE FALLBACK_PACKAGE VERSION"""
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import unittest

PROGRAM_PACKAGE, FALLBACK_PACKAGE, VERSION = sys.argv[1:4]
del sys.argv[1:4]
# The no-server fallback's libraries and what SDL pulls in with them.
FALLBACK_STACK = re.compile(r"^(libsdl|libwayland|libdecor|libgbm|libdrm|libxkbcommon)")


def control_fields(package):
    text = subprocess.run(["dpkg-deb", "-f", package], check=True, capture_output=True,
                          text=True).stdout
    return dict(line.split(": ", 1) for line in text.splitlines()
                if ": " in line and not line.startswith(" "))


def relation_names(field):
    """Each package named in a relation field, alternatives included, without versions."""
    return {alternative.split("(")[0].split(":")[0].strip()
            for relation in field.split(",") for alternative in relation.split("|")
            if alternative.strip()}


def readelf(*args):
    return subprocess.run(["readelf", *args], check=True, capture_output=True,
                          text=True).stdout


def hardening_problems(path, wants_fortify):
    """What of Debian's hardening or stripping a linked ELF file lacks."""
    problems = []
    dynamic = readelf("-dW", path)
    if not re.search(r"\(FLAGS\)\s.*\bBIND_NOW\b", dynamic) and \
            not re.search(r"\(FLAGS_1\)\s.*\bNOW\b", dynamic):
        problems.append("no immediate binding (-z now)")
    if "GNU_RELRO" not in readelf("-lW", path):
        problems.append("no read-only relocations (-z relro)")
    symbols = readelf("--dyn-syms", "-W", path)
    if "__stack_chk_fail" not in symbols:
        problems.append("no stack protector")
    if wants_fortify and not re.search(r"\b__\w+_chk\b", symbols.replace("__stack_chk_fail", "")):
        problems.append("no fortified function (_FORTIFY_SOURCE)")
    sections = set(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", readelf("-SW", path), re.M))
    for unwanted in (".comment", ".symtab", ".debug_info", ".note"):
        if unwanted in sections:
            problems.append(f"keeps {unwanted}")
    return problems


class Packages(unittest.TestCase):
    def test_program_does_not_depend_on_the_fallback_stack(self):
        fields = control_fields(PROGRAM_PACKAGE)
        depends = relation_names(fields["Depends"])
        for needed in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libpulse0", "libmad0",
                       "libxcb1", "libc6", "qt6-qpa-plugins", "fonts-wine"):
            self.assertIn(needed, depends)
        self.assertEqual(sorted(d for d in depends if FALLBACK_STACK.match(d)), [])
        self.assertNotIn("tonella-sound-fallback", depends)
        # Where no sound server is installed, the fallback is what apt brings instead.
        self.assertIn("tonella-sound-fallback", relation_names(fields["Recommends"]))
        self.assertIn("qt6-wayland", relation_names(fields["Recommends"]))

    def test_fallback_package_brings_sdl_for_this_program_version(self):
        fields = control_fields(FALLBACK_PACKAGE)
        self.assertEqual(fields["Package"], "tonella-sound-fallback")
        self.assertIn("libsdl2-2.0-0", relation_names(fields["Depends"]))
        self.assertIn(f"tonella (= {VERSION})", [d.strip() for d in fields["Depends"].split(",")])
        self.assertEqual(fields["Version"], VERSION)

    def test_no_maintainer_scripts(self):
        for package in (PROGRAM_PACKAGE, FALLBACK_PACKAGE):
            with self.subTest(package=os.path.basename(package)):
                control = subprocess.run(["dpkg-deb", "--ctrl-tarfile", package], check=True,
                                         capture_output=True).stdout
                with tempfile.TemporaryFile() as f:
                    f.write(control)
                    f.seek(0)
                    with tarfile.open(fileobj=f) as tar:
                        names = {os.path.basename(m.name) for m in tar if m.isfile()}
                self.assertEqual(names - {"control", "md5sums"}, set())

    def test_binaries_are_hardened_and_stripped(self):
        checked = []
        for package in (PROGRAM_PACKAGE, FALLBACK_PACKAGE):
            with tempfile.TemporaryDirectory(prefix="tonella_hardening_") as root:
                subprocess.run(["dpkg-deb", "-x", package, root], check=True, timeout=60)
                for folder, _, names in os.walk(root):
                    for name in names:
                        path = os.path.join(folder, name)
                        with open(path, "rb") as f:
                            if f.read(4) != b"\x7fELF":
                                continue
                        with self.subTest(file=name):
                            # Only the program calls C library functions that have checked
                            # forms with sizes the compiler knows.
                            self.assertEqual(hardening_problems(path, name == "tonella"), [])
                        checked.append(name)
        self.assertEqual(sorted(checked), ["libtonella_fallback_output.so", "tonella"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
