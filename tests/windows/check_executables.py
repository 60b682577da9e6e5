"""The two Windows executables, read back with pefile (an independent PE reader): the machine and
format each is built for, a GUI subsystem, imports from the system's own DLLs only (the C and C++
runtimes linked in), PlaySoundA from winmm.dll and ShellExecuteA from shell32.dll, resources
with the same types, names, languages and bytes as the Linux build's embedded table, which
RESOURCE_DUMP carries, an application manifest that Windows accepts, and the size of a release:
no debug sections.

usage: check_executables.py RESOURCE_DUMP WIN32_EXE WIN64_EXE"""
import os
import subprocess
import sys
import tempfile
import unittest

import xml.etree.ElementTree as ElementTree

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
               "msvcrt.dll", "advapi32.dll", "ole32.dll", "comctl32.dll", "oleacc.dll",
               "oleaut32.dll"}

RUSSIAN = 0x0419
# Type and name as the resource list gives them: numbers for the standard types (3 RT_ICON,
# 10 RT_RCDATA, 14 RT_GROUP_ICON, 16 RT_VERSION, 24 RT_MANIFEST), strings otherwise.
RT_MANIFEST = 24
EXPECTED = [(3, 1), (14, "MAINICON"), (16, 1), (10, "DESCRIPTION"), (10, "TFORM1"),
            (10, "TFORM2"), (RT_MANIFEST, 1)] + [("WAVE", f"CLIP{n}") for n in range(1, 7)]

# The executable a user downloads; 700 kB leaves room over today's, not a copy of the runtimes'
# debug information (which doubled it).
MAX_BYTES = 700 * 1000

ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
COMPATIBILITY = "urn:schemas-microsoft-com:compatibility.v1"
WINDOWS_SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
WINDOWS_SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
WINDOWS_7 = "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"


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

    def test_manifest_asks_for_visual_styles_density_awareness_and_no_elevation(self):
        for path, *_ in EXECUTABLES:
            with self.subTest(path=path):
                found = resources(self.image(path))
                manifest = ElementTree.fromstring(found[(RT_MANIFEST, 1, RUSSIAN)])
                self.assertEqual(manifest.tag, f"{{{ASM_V1}}}assembly")
                controls = [identity.attrib for identity in manifest.iter(
                    f"{{{ASM_V1}}}assemblyIdentity")
                    if identity.get("name") == "Microsoft.Windows.Common-Controls"]
                self.assertEqual(len(controls), 1, "common controls 6 as a dependency")
                self.assertEqual(controls[0]["version"], "6.0.0.0")
                self.assertEqual(controls[0]["publicKeyToken"], "6595b64144ccf1df")
                self.assertIn(controls[0]["processorArchitecture"], ("*",))
                level = manifest.find(f".//{{{ASM_V3}}}requestedExecutionLevel")
                self.assertEqual(level.get("level"), "asInvoker")
                self.assertEqual(level.get("uiAccess"), "false")
                systems = {os_.get("Id") for os_ in manifest.iter(f"{{{COMPATIBILITY}}}supportedOS")}
                self.assertLessEqual({WINDOWS_10, WINDOWS_7}, systems)
                aware = manifest.find(f".//{{{WINDOWS_SETTINGS_2005}}}dpiAware")
                awareness = manifest.find(f".//{{{WINDOWS_SETTINGS_2016}}}dpiAwareness")
                self.assertEqual(aware.text.strip().lower(), "true")
                self.assertIn(awareness.text.strip().lower(), ("system", "permonitorv2,permonitor",
                                                              "permonitorv2"))

    def test_a_release_carries_no_debug_sections(self):
        for path, *_ in EXECUTABLES:
            with self.subTest(path=path):
                pe = self.image(path)
                names = [section.Name.rstrip(b"\0").decode() for section in pe.sections]
                self.assertFalse([n for n in names if n.startswith((".debug", "/"))], names)
                self.assertEqual(pe.FILE_HEADER.NumberOfSymbols, 0, "a symbol table")
                self.assertLessEqual(os.path.getsize(path), MAX_BYTES)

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
