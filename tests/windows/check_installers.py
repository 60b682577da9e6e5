"""The packages `make windows` builds beside both Windows executables, read back with msitools and
pefile: each MSI says what its executable's version block says (name, version, maker), installs
for all users into the program folder of its platform, carries that very executable, gives it a
Start-menu shortcut and its MAINICON as the uninstall entry's icon, replaces earlier versions of
its own upgrade code, and keeps its texts in code page 1251; each zip holds the executable alone.

usage: check_installers.py WIN32_BUILD WIN64_BUILD"""
import os
import re
import subprocess
import sys
import tempfile
import unittest
import zipfile

import msi_package
from msi_package import (VersionBlock, first_icon_group_as_ico, package_path, properties,
                         summary, table)

BUILDS = dict(zip(("win32", "win64"), sys.argv[1:3]))
del sys.argv[1:]
BUILD_MSI = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources",
                         "windows", "build_msi.sh")

# The upgrade codes users' machines know the program by: changing one makes a new version
# install beside the old one instead of replacing it.
UPGRADE_CODES = {"win32": "{6382DA0A-6807-46DB-ABD2-B9625930D705}",
                 "win64": "{2FD6F0AE-CBE5-45E5-9325-838938F468B6}"}
# The summary's Template names the platform first; the program folder the platform's.
TEMPLATE_PLATFORMS = {"win32": "Intel", "win64": "x64"}
PROGRAM_FOLDERS = {"win32": "ProgramFilesFolder", "win64": "ProgramFiles64Folder"}
COMPONENT_64BIT = 0x100


class Installers(unittest.TestCase):
    def each_build(self, check):
        """Runs check(arch, exe, msi) for each Windows build, as a subtest."""
        for arch, build in BUILDS.items():
            with self.subTest(arch=arch):
                check(arch, os.path.join(build, "tonella.exe"), package_path(build, arch, "msi"))

    def test_product_properties_are_the_executables_version_block(self):
        def check(arch, exe, msi):
            version = VersionBlock(exe)
            found = properties(msi)
            # Windows Installer compares three parts of a version.
            self.assertEqual(found["ProductVersion"], "%d.%d.%d" % version.file_version[:3])
            self.assertEqual(found["ProductName"], version.strings["ProductName"])
            self.assertEqual(found["Manufacturer"], version.strings["CompanyName"])
            self.assertEqual(found["ProductLanguage"], "1049")
            self.assertEqual(found["UpgradeCode"], UPGRADE_CODES[arch])
            self.assertEqual(found["ALLUSERS"], "1", "installs for all users")

        self.each_build(check)

    def test_platform_and_program_folder(self):
        def check(arch, exe, msi):
            self.assertEqual(summary(msi)["Template"].split(";")[0], TEMPLATE_PLATFORMS[arch])
            directories = {row["Directory"]: row for row in table(msi, "Directory")}
            program = directories["INSTALLDIR"]
            self.assertEqual((program["Directory_Parent"], program["DefaultDir"]),
                             (PROGRAM_FOLDERS[arch], "Tonella"))
            self.assertEqual(directories[PROGRAM_FOLDERS[arch]]["Directory_Parent"], "TARGETDIR")
            for component in table(msi, "Component"):
                self.assertEqual(bool(int(component["Attributes"]) & COMPONENT_64BIT),
                                 arch == "win64", component["Component"])

        self.each_build(check)

    def test_the_packages_hold_the_build_executable(self):
        def check(arch, exe, msi):
            with open(exe, "rb") as f:
                program = f.read()
            with tempfile.TemporaryDirectory() as folder:
                subprocess.run(["msiextract", "-C", folder, msi], check=True,
                               capture_output=True, timeout=60)
                extracted = [os.path.relpath(os.path.join(root, name), folder)
                             for root, _, names in os.walk(folder) for name in names]
                # msiextract names the program folders it knows, so only the end is compared.
                self.assertEqual([path.split(os.sep)[-2:] for path in extracted],
                                 [["Tonella", "tonella.exe"]])
                with open(os.path.join(folder, extracted[0]), "rb") as f:
                    self.assertEqual(f.read(), program)
            with zipfile.ZipFile(package_path(BUILDS[arch], arch, "zip")) as archive:
                self.assertEqual(archive.namelist(), ["tonella.exe"])
                self.assertEqual(archive.read("tonella.exe"), program)

        self.each_build(check)

    def test_start_menu_shortcut_and_uninstall_icon(self):
        def check(arch, exe, msi):
            found = properties(msi)
            files = {row["File"]: row for row in table(msi, "File")}
            (shortcut,) = table(msi, "Shortcut")
            # In the Programs folder of the Start menu, which is the all-users one when ALLUSERS
            # is 1, named by the product (short name|long name).
            self.assertEqual(shortcut["Directory_"], "ProgramMenuFolder")
            self.assertEqual(shortcut["Name"].split("|")[-1], found["ProductName"])
            # Not advertised: it points at the installed file and, with no icon of its own,
            # shows that file's first icon group.
            self.assertEqual(shortcut["Target"], "[#tonella.exe]")
            self.assertEqual(files["tonella.exe"]["FileName"], "tonella.exe")
            self.assertEqual(shortcut["Icon_"], "")
            self.assertEqual(shortcut["WkDir"], "INSTALLDIR")
            group, icon = first_icon_group_as_ico(exe)
            self.assertEqual(group, "MAINICON")
            icons = {row["Name"] for row in table(msi, "Icon")}
            self.assertIn(found["ARPPRODUCTICON"], icons)
            self.assertEqual(msi_package.stream(msi, "Icon." + found["ARPPRODUCTICON"]), icon)
            self.assertEqual(found["ARPNOMODIFY"], "1")

        self.each_build(check)

    def test_earlier_versions_are_replaced_and_later_ones_kept(self):
        def check(arch, exe, msi):
            found = properties(msi)
            rows = {row["ActionProperty"]: row for row in table(msi, "Upgrade")}
            self.assertEqual({row["UpgradeCode"] for row in rows.values()}, {found["UpgradeCode"]})
            # Found below this version (not only detected) and removed; found above, refused.
            earlier = rows["WIX_UPGRADE_DETECTED"]
            self.assertEqual((earlier["VersionMin"], earlier["VersionMax"]),
                             ("", found["ProductVersion"]))
            self.assertFalse(int(earlier["Attributes"]) & 2, "OnlyDetect")
            later = rows["WIX_DOWNGRADE_DETECTED"]
            self.assertEqual(later["VersionMin"], found["ProductVersion"])
            sequence = {row["Action"] for row in table(msi, "InstallExecuteSequence")}
            self.assertLessEqual({"FindRelatedProducts", "RemoveExistingProducts"}, sequence)
            conditions = {row["Condition"] for row in table(msi, "LaunchCondition")}
            self.assertIn("NOT WIX_DOWNGRADE_DETECTED", conditions)

        self.each_build(check)

    def test_texts_are_in_code_page_1251(self):
        def check(arch, exe, msi):
            codepage = msi_package.msiinfo("export", msi, "_ForceCodepage").decode()
            self.assertEqual(codepage.split("\r\n")[2].split("\t")[0], "1251")
            found, fields = properties(msi), summary(msi)
            self.assertEqual(fields["Subject"], found["ProductName"])
            self.assertEqual(fields["Author"], found["Manufacturer"])

        self.each_build(check)

    def test_a_makers_name_keeps_its_letters_or_stops_the_build(self):
        # The build's package source packed again with other makers' names: one in code page
        # 1251 comes out whole in the tables and the summary; wixl would drop one with other
        # letters from the tables without a word, so the build refuses it.
        build = BUILDS["win64"]
        with open(os.path.join(build, "resources", "windows", "tonella.wxs"),
                  encoding="utf-8") as f:
            source = f.read()
        table = [("ООО «Звук & Ко» \"Тон\"", True), ("Tōkyō Tuners", False),
                 ("Studio 東京", False)]
        for maker, packs in table:
            with self.subTest(maker=maker), tempfile.TemporaryDirectory() as folder:
                escaped = maker.replace("&", "&amp;").replace('"', "&quot;")
                changed, count = re.subn(r'Manufacturer="[^"]*"',
                                         f'Manufacturer="{escaped}"', source)
                self.assertEqual(count, 1)
                wxs, msi = os.path.join(folder, "maker.wxs"), os.path.join(folder, "maker.msi")
                with open(wxs, "w", encoding="utf-8") as f:
                    f.write(changed)
                run = subprocess.run(["sh", BUILD_MSI, "x64", wxs, build, msi],
                                     capture_output=True, text=True, timeout=120)
                if packs:
                    self.assertEqual(run.returncode, 0, run.stderr)
                    self.assertEqual(properties(msi)["Manufacturer"], maker)
                    self.assertEqual(summary(msi)["Author"], maker)
                else:
                    self.assertNotEqual(run.returncode, 0)
                    self.assertIn("code page 1251", run.stderr)
                    self.assertFalse(os.path.exists(msi))


if __name__ == "__main__":
    unittest.main(verbosity=2)
