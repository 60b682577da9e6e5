"""The two Windows executables, read back with pefile (an independent PE reader): the machine and
format each is built for, a GUI subsystem, imports from the system's own DLLs only (the C and C++
runtimes linked in), PlaySoundA from winmm.dll and ShellExecuteA from shell32.dll, and resources
with the same types, names, languages and bytes as the Linux build's embedded table, which
RESOURCE_DUMP carries.

usage: check_executables.py RESOURCE_DUMP WIN32_EXE WIN64_EXE"""
import os
import subprocess
import sys
import tempfile
import unittest

import pefile

DUMP, WIN32_EXE, WIN64_EXE = sys.argv[1:4]
del sys.argv[1:]

# (path, machine, optional-header magic, what the format is called)
EXECUTABLES = [
    (WIN32_EXE, pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"], 0x10B, "PE32"),
    (WIN64_EXE, pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"], 0x20B, "PE32+"),
]

# DLLs every Windows installation has. The runtime DLLs of mingw-w64 (libstdc++-6.dll,
# libgcc_s_*.dll, libwinpthread-1.dll) are not among them: a program needing one would not
# start on a bare system.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "winmm.dll", "shell32.dll",
               "msvcrt.dll", "advapi32.dll", "ole32.dll", "comctl32.dll"}

RUSSIAN = 0x0419
# Type and name as the resource list gives them: numbers for the standard types (3 RT_ICON,
# 10 RT_RCDATA, 14 RT_GROUP_ICON, 16 RT_VERSION), strings otherwise.
EXPECTED = [(3, 1), (14, "MAINICON"), (16, 1), (10, "DESCRIPTION"), (10, "TFORM1"),
            (10, "TFORM2")] + [("WAVE", f"CLIP{n}") for n in range(1, 7)]


def entry_id(entry):
    return str(entry.name) if entry.name is not None else entry.id


def resources(pe):
    """{(type, name, language): bytes} of a PE image's resource tree."""
    found = {}
    for type_entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for name_entry in type_entry.directory.entries:
            for language_entry in name_entry.directory.entries:
                data = language_entry.data.struct
                found[(entry_id(type_entry), entry_id(name_entry), language_entry.id)] = (
                    pe.get_data(data.OffsetToData, data.Size))
    return found


class WindowsExecutables(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.images = {}
        for path, *_ in EXECUTABLES:
            if os.path.exists(path):
                cls.images[path] = pefile.PE(path)

    def image(self, path):
        if path not in self.images:
            self.fail(f"{path} is missing: `make windows` builds it")
        return self.images[path]

    def test_machine_format_and_gui_subsystem(self):
        for path, machine, magic, name in EXECUTABLES:
            with self.subTest(path=path):
                pe = self.image(path)
                self.assertEqual(pe.FILE_HEADER.Machine, machine)
                self.assertEqual(pe.OPTIONAL_HEADER.Magic, magic, f"not {name}")
                self.assertEqual(pe.OPTIONAL_HEADER.Subsystem,
                                 pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"])
                self.assertTrue(pe.FILE_HEADER.Characteristics
                                & pefile.IMAGE_CHARACTERISTICS["IMAGE_FILE_EXECUTABLE_IMAGE"])

    def test_imports_only_system_dlls_and_the_platform_calls(self):
        for path, *_ in EXECUTABLES:
            with self.subTest(path=path):
                pe = self.image(path)
                imports = {entry.dll.decode().lower(): {i.name.decode() for i in entry.imports
                                                        if i.name}
                           for entry in pe.DIRECTORY_ENTRY_IMPORT}
                self.assertLessEqual(set(imports), SYSTEM_DLLS)
                self.assertIn("PlaySoundA", imports.get("winmm.dll", set()))
                self.assertIn("ShellExecuteA", imports.get("shell32.dll", set()))
                self.assertIn("FindResourceA", imports.get("kernel32.dll", set()))
                self.assertIn("IsDialogMessageW", imports.get("user32.dll", set()))
                self.assertIn("SetTimer", imports.get("user32.dll", set()))
                self.assertIn("CreateFontIndirectW", imports.get("gdi32.dll", set()))

    def test_resources_match_the_linux_build(self):
        for path, *_ in EXECUTABLES:
            with self.subTest(path=path):
                found = resources(self.image(path))
                for type_, name in EXPECTED:
                    self.assertIn((type_, name, RUSSIAN), found)
                self.assertEqual({language for *_, language in found}, {RUSSIAN})
                with tempfile.TemporaryDirectory() as folder:
                    wanted = [f"{t}:{n}:{lang}" for t, n, lang in found]
                    subprocess.run([DUMP, folder, *wanted], check=True, timeout=30)
                    for (type_, name, language), data in found.items():
                        with self.subTest(type=type_, name=name):
                            with open(os.path.join(folder, f"{type_}_{name}_{language}.bin"),
                                      "rb") as f:
                                embedded = f.read()
                            self.assertEqual(len(data), len(embedded))
                            self.assertEqual(data, embedded)


if __name__ == "__main__":
    unittest.main(verbosity=2)
