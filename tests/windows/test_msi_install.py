"""The Windows Installer packages under Wine, in the test run's prefix: `msiexec /i ... /qn`
installs the program for the machine into the program folder of the package's platform, with a
Start-menu shortcut to it and an uninstall entry (name, version, publisher, icon); the shortcut
starts the program; a later version replaces it and an earlier one is refused; `msiexec /x ...
/qn` leaves no file, folder, shortcut or registry entry of it behind.

usage: test_msi_install.py win32|win64 PREFIX_STATE PROBE x86|x64 BUILD TEST_CLASS...
  The prefix's architecture, its state file and window probe, then the platform of the package
  installed and the Windows build folder holding it. NativePackage takes the package of the
  prefix's own architecture and starts what it installs; X86PackageInWin64Prefix installs the
  x86 package in a win64 prefix, into Program Files (x86), and starts nothing, since 32-bit
  programs may not run here. The win32 cases report themselves skipped (exit code 77) where the
  kernel cannot start 32-bit programs."""
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import shell_link  # noqa: E402
from child_processes import die_with_parent, exit_on_sigterm  # noqa: E402
from msi_package import (PLATFORMS, first_icon_group_as_ico, package_path,  # noqa: E402
                         properties)
from runs_32bit import skip_unless_32bit  # noqa: E402
from wine_desktop import MAIN_TITLE, START_SECONDS, WineDesktop  # noqa: E402
from wine_prefix import Prefix  # noqa: E402
from wine_registry import Registry  # noqa: E402

ARCH, PREFIX_STATE, PROBE, PLATFORM, BUILD = sys.argv[1:6]
del sys.argv[1:6]
PACKAGE_ARCH = {platform: arch for arch, platform in PLATFORMS.items()}[PLATFORM]
PROGRAM = os.path.join(BUILD, "tonella.exe")
BUILD_MSI = os.path.join(HERE, "..", "..", "resources", "windows", "build_msi.sh")
PACKAGE_SOURCE = os.path.join(BUILD, "resources", "windows", "tonella.wxs")

# Where Windows puts a package of each platform on a machine of each architecture.
PROGRAM_FILES = {("win32", "x86"): "Program Files", ("win64", "x64"): "Program Files",
                 ("win64", "x86"): "Program Files (x86)"}[(ARCH, PLATFORM)]
UNINSTALL = ("Software\\Wow6432Node" if (ARCH, PLATFORM) == ("win64", "x86") else "Software") + \
    "\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
ALL_USERS_PROGRAMS = "ProgramData/Microsoft/Windows/Start Menu/Programs"
USER_PROGRAMS = re.compile(r"^users/[^/]+/AppData/Roaming/Microsoft/Windows/Start Menu/Programs$")
# The folder the installer keeps its packages' copies and icons in; Wine makes it on first use.
INSTALLER_CACHE = "windows/Installer"
# msiexec's exit code as a Linux process gives it: the low byte of Windows' 1603.
ERROR_INSTALL_FAILURE = 1603 & 0xFF


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def in_prefix(prefix, windows):
    """The Linux path of a C: path of the prefix."""
    assert windows[:3].upper() == "C:\\", windows
    return os.path.join(prefix.path, "drive_c", *windows[3:].split("\\"))


def packed(guid):
    """A GUID as the installer's registry keys spell it: each group's digits reversed, the last
    two groups byte by byte."""
    digits = guid.strip("{}").replace("-", "")
    return (digits[:8][::-1] + digits[8:12][::-1] + digits[12:16][::-1]
            + "".join(digits[i:i + 2][::-1] for i in range(16, 32, 2)))


def quiet_env(prefix):
    # Wine's menu builder would copy a new shortcut into the Linux desktop's menus of the user
    # running the tests.
    env = prefix.env()
    env["WINEDLLOVERRIDES"] += ";winemenubuilder.exe=d"
    return env


def wait_for_registry(prefix):
    """Waits for the prefix's wineserver to end, which saves the registry to its files."""
    subprocess.run(["wineserver", "-w"], env=prefix.env(), timeout=120, check=True,
                   preexec_fn=die_with_parent)


def msiexec(prefix, *args):
    """Runs msiexec with no interface and a verbose log; returns its exit code and the log."""
    with tempfile.TemporaryDirectory(prefix="tonella_msiexec_") as folder:
        log = os.path.join(folder, "msiexec.log")
        # Output to nothing rather than a pipe, which a wineserver it starts would hold open.
        code = subprocess.run([prefix.wine, "msiexec", *args, "/qn", "/l*v", windows_path(log)],
                              env=quiet_env(prefix), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300,
                              preexec_fn=die_with_parent).returncode
        wait_for_registry(prefix)
        text = ""
        if os.path.exists(log):
            with open(log, "rb") as f:
                raw = f.read()
            text = raw.decode("utf-16" if raw[:2] == b"\xff\xfe" else "cp1251", "replace")
    return code, text


class Snapshot:
    """The prefix's files and folders under drive_c (relative paths) and its saved registry."""

    def __init__(self, prefix):
        wait_for_registry(prefix)
        root = os.path.join(prefix.path, "drive_c")
        self.paths = set()
        for folder, folders, files in os.walk(root):
            for name in folders + files:
                self.paths.add(os.path.relpath(os.path.join(folder, name), root))
        self.registry = Registry(prefix.path)


class PackageCase(unittest.TestCase):
    def setUp(self):
        self.prefix = Prefix.read(PREFIX_STATE)
        self.msi = package_path(BUILD, PACKAGE_ARCH, "msi")
        self.product = properties(self.msi)
        self.before = Snapshot(self.prefix)
        # Every product code the case installs, which nothing may name once it is removed.
        self.codes = {self.product["ProductCode"]}
        # Products the case installed and has not removed, which are removed at its end when it
        # stops early, so that the cases after it find the prefix as it was.
        self.installed = set()
        self.addCleanup(self.remove_leftovers)

    def remove_leftovers(self):
        for code in self.installed:
            msiexec(self.prefix, "/x", code)

    def install(self, msi):
        code, log = msiexec(self.prefix, "/i", windows_path(msi))
        self.assertEqual(code, 0, f"msiexec /i failed:\n{log[-3000:]}")
        self.installed.add(properties(msi)["ProductCode"])
        return Snapshot(self.prefix)

    def remove(self, msi):
        code, log = msiexec(self.prefix, "/x", windows_path(msi))
        self.assertEqual(code, 0, f"msiexec /x failed:\n{log[-3000:]}")
        self.installed.discard(properties(msi)["ProductCode"])

    def shortcut(self, after):
        """The one shortcut the installation added, as its Linux path. Windows Installer puts
        ProgramMenuFolder in the all-users Start menu when ALLUSERS is 1 (as the package sets
        it); Wine's puts it in the user's whatever ALLUSERS says."""
        (link,) = [path for path in after.paths - self.before.paths if path.endswith(".lnk")]
        folder, name = os.path.split(link)
        self.assertEqual(name, self.product["ProductName"] + ".lnk")
        self.assertTrue(folder == ALL_USERS_PROGRAMS or USER_PROGRAMS.match(folder), folder)
        return os.path.join(self.prefix.path, "drive_c", link)

    def uninstall_entry(self, snapshot, product):
        return snapshot.registry.values("HKLM", UNINSTALL + product["ProductCode"])

    def assert_nothing_left(self):
        """Compares the prefix with what it was before the case installed anything."""
        after = Snapshot(self.prefix)
        added = after.paths - self.before.paths
        self.assertLessEqual(added, {INSTALLER_CACHE}, "files or folders left")
        if added:
            self.assertEqual(os.listdir(os.path.join(self.prefix.path, "drive_c",
                                                     INSTALLER_CACHE)), [])
        registry, earlier = after.registry, self.before.registry
        self.assertEqual(registry.value_names() - earlier.value_names(), set(), "values left")
        for key in registry.key_paths() - earlier.key_paths():
            self.assertEqual(registry.values(*key), {}, f"a key with values left: {key}")
        for code in {self.product["UpgradeCode"]} | self.codes:
            for spelling in (code, packed(code)):
                self.assertEqual(registry.find(spelling), [], f"the registry still names {code}")
        self.assertEqual(registry.find(self.product["ProductName"]), [])

    def check_installation(self, after, product):
        """The program, shortcut and uninstall entry of an installed package."""
        folder = f"C:\\{PROGRAM_FILES}\\Tonella"
        with open(in_prefix(self.prefix, folder + "\\tonella.exe"), "rb") as installed, \
                open(PROGRAM, "rb") as built:
            self.assertEqual(installed.read(), built.read(), "the installed program")

        link = shell_link.read(self.shortcut(after))
        self.assertEqual(link["target"].lower(), (folder + "\\tonella.exe").lower())
        self.assertEqual(link["working_dir"].rstrip("\\").lower(), folder.lower())
        # With no icon of its own, the shell shows the target's first icon group: MAINICON.
        self.assertIsNone(link["icon_location"])

        entry = self.uninstall_entry(after, product)
        self.assertIsNotNone(entry, "no uninstall entry")
        self.assertEqual(entry["DisplayName"], product["ProductName"])
        self.assertEqual(entry["DisplayVersion"], product["ProductVersion"])
        self.assertEqual(entry["Publisher"], product["Manufacturer"])
        self.assertEqual(entry["URLInfoAbout"], product["ARPURLINFOABOUT"])
        self.assertEqual(entry["NoModify"], 1)
        self.assertIn(product["ProductCode"], entry["UninstallString"])

        # Registered for the machine (the system's user data, none in the user's hive), with
        # the executable's MAINICON as the product's icon, which Add/Remove Programs shows.
        key = packed(product["ProductCode"])
        registry = after.registry
        self.assertIsNotNone(registry.values(
            "HKLM", "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18"
            "\\Products\\" + key + "\\InstallProperties"))
        self.assertIsNone(registry.values("HKCU", "Software\\Microsoft\\Installer\\Products\\"
                                          + key))
        registration = registry.values("HKLM", "Software\\Classes\\Installer\\Products\\" + key)
        self.assertEqual(registration["ProductName"], product["ProductName"])
        with open(in_prefix(self.prefix, registration["ProductIcon"]), "rb") as f:
            self.assertEqual(f.read(), first_icon_group_as_ico(PROGRAM)[1])

    def test_installs_for_the_machine_and_removal_leaves_nothing(self):
        after = self.install(self.msi)
        self.check_installation(after, self.product)
        self.remove(self.msi)
        self.assert_nothing_left()


class NativePackage(PackageCase):
    def test_the_shortcut_starts_the_installed_program(self):
        link = self.shortcut(self.install(self.msi))
        windows_link = "C:\\" + os.path.relpath(link, os.path.join(self.prefix.path, "drive_c")
                                                 ).replace("/", "\\")
        overrides = {"WINEDLLOVERRIDES": quiet_env(self.prefix)["WINEDLLOVERRIDES"]}
        with WineDesktop(PREFIX_STATE, PROBE, overrides) as desktop:
            # start hands the shortcut to the shell, which starts its target and returns.
            launcher = desktop.group.spawn(
                [self.prefix.wine, "start", windows_link], env=desktop.env,
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.assertEqual(launcher.wait(timeout=START_SECONDS), 0)
            window = self.poll(lambda: desktop.window(MAIN_TITLE), "no main window appeared")
            self.assertEqual(window["class"], "TonellaForm")
            desktop.focus(MAIN_TITLE)
            desktop.key("alt+F4")
            self.poll(lambda: desktop.window(MAIN_TITLE) is None, "the program did not close")
        self.remove(self.msi)
        self.assert_nothing_left()

    def poll(self, condition, failure):
        deadline = time.monotonic() + START_SECONDS
        while not (value := condition()):
            if time.monotonic() > deadline:
                self.fail(failure)
            time.sleep(0.2)
        return value

    def later_version(self, folder):
        """This package again at the next build number, from the build's own source."""
        major, minor, build = map(int, self.product["ProductVersion"].split("."))
        version = f"{major}.{minor}.{build + 1}"
        with open(PACKAGE_SOURCE, encoding="utf-8") as f:
            source = f.read()
        source, count = re.subn(r'(<Product [^>]*\bVersion=")[^"]*"', rf'\g<1>{version}"', source)
        self.assertEqual(count, 1)
        wxs, msi = os.path.join(folder, "later.wxs"), os.path.join(folder, "later.msi")
        with open(wxs, "w", encoding="utf-8") as f:
            f.write(source)
        subprocess.run(["sh", BUILD_MSI, PLATFORM, wxs, BUILD, msi], check=True, timeout=120)
        return msi

    def test_a_later_version_replaces_it_and_an_earlier_one_is_refused(self):
        with tempfile.TemporaryDirectory(prefix="tonella_later_") as folder:
            later = self.later_version(folder)
            newer = properties(later)
            self.codes.add(newer["ProductCode"])
            self.assertEqual(newer["UpgradeCode"], self.product["UpgradeCode"])
            self.install(self.msi)

            after = self.install(later)
            self.check_installation(after, newer)
            self.assertIsNone(self.uninstall_entry(after, self.product), "the earlier one stays")
            self.installed.discard(self.product["ProductCode"])
            related = after.registry.values(
                "HKLM", "Software\\Classes\\Installer\\UpgradeCodes\\"
                + packed(self.product["UpgradeCode"]))
            self.assertEqual(set(related), {packed(newer["ProductCode"])})

            code, log = msiexec(self.prefix, "/i", windows_path(self.msi))
            self.assertEqual(code, ERROR_INSTALL_FAILURE, "the earlier version installed")
            # Refused because it found the later version: FindRelatedProducts logs its code.
            self.assertIn(newer["ProductCode"], log)
            kept = Snapshot(self.prefix)
            self.assertEqual(self.uninstall_entry(kept, newer)["DisplayVersion"],
                             newer["ProductVersion"])
            self.assertIsNone(self.uninstall_entry(kept, self.product))

            self.remove(later)
            self.assert_nothing_left()


class X86PackageInWin64Prefix(PackageCase):
    pass


if __name__ == "__main__":
    if ARCH == "win32":
        skip_unless_32bit()
    exit_on_sigterm()
    unittest.main(verbosity=2)
