"""The Wine prefixes the Windows group runs the programs in, one per architecture and test run:
a private WINEPREFIX in a temporary folder, made by the Wine that runs it (a win32 prefix by
Debian's 32-bit Wine for the PE32, a win64 one by wine64 for the PE32+), booted in a Russian
locale (code page 1251), with the faces of Debian's fonts-wine in its Fonts folder so that
"MS Sans Serif" is the bitmap face of the platform and not a Linux sans of other metrics, and
links opened by the desktop's opener.

usage: wine_prefix.py setup|cleanup win32|win64 STATE_FILE
  setup writes the prefix's path and architecture into STATE_FILE; cleanup ends the prefix's
  wineserver and removes the prefix and STATE_FILE. Where the kernel cannot start 32-bit
  programs, setup of the win32 prefix reports itself skipped (exit code 77)."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from child_processes import die_with_parent  # noqa: E402
from runs_32bit import skip_unless_32bit  # noqa: E402

FONTS = "/usr/share/wine/fonts"
BOOT_SECONDS = 240
# Debian's loaders: /usr/bin/wine picks the 32-bit one once wine32 is installed.
LOADERS = {"win32": "/usr/lib/wine/wine", "win64": "/usr/lib/wine/wine64"}


class Prefix:
    """A prefix of the run, as its state file names it."""

    def __init__(self, path, arch):
        self.path, self.arch = path, arch

    @classmethod
    def read(cls, state):
        with open(state) as f:
            saved = json.load(f)
        return cls(saved["path"], saved["arch"])

    @property
    def wine(self):
        return LOADERS[self.arch]

    def env(self):
        env = dict(os.environ, WINEPREFIX=self.path, WINEARCH=self.arch, WINELOADER=self.wine,
                   WINEDEBUG="-all", LANG="ru_RU.UTF-8", LC_ALL="ru_RU.UTF-8",
                   # No downloads of Gecko or Mono: the program needs neither.
                   WINEDLLOVERRIDES="mscoree,mshtml=")
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def run(self, *args, env=None):
        """Runs a Windows program of the prefix (reg, msiexec, ...) to its end."""
        subprocess.run([self.wine, *args], env=env or self.env(), check=True,
                       capture_output=True, timeout=BOOT_SECONDS, preexec_fn=die_with_parent)

    def end_wineserver(self):
        env = self.env()
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=60)
        subprocess.run(["wineserver", "-w"], env=env, capture_output=True, timeout=60)


def setup(arch, state):
    cleanup(arch, state)
    if arch == "win32":
        skip_unless_32bit()
    prefix = Prefix(tempfile.mkdtemp(prefix=f"tonella_{arch}_"), arch)
    with open(state, "w") as f:
        json.dump({"path": prefix.path, "arch": arch}, f)
    try:
        prefix.run("wineboot", "--init")
        subprocess.run(["wineserver", "-w"], env=prefix.env(), check=True, timeout=BOOT_SECONDS)
        # winebrowser, which Wine's shell hands web and mail links to, starts the desktop's
        # opener for them: xdg-open for the web, xdg-email for mail, as found on PATH.
        for value, program in (("Browsers", "xdg-open"), ("Mailers", "xdg-email")):
            prefix.run("reg", "add", r"HKCU\Software\Wine\WineBrowser", "/v", value, "/d",
                       program, "/f")
        subprocess.run(["wineserver", "-w"], env=prefix.env(), check=True, timeout=BOOT_SECONDS)
        fonts = os.path.join(prefix.path, "drive_c", "windows", "Fonts")
        os.makedirs(fonts, exist_ok=True)
        for name in os.listdir(FONTS):
            shutil.copy(os.path.join(FONTS, name), fonts)
    finally:
        prefix.end_wineserver()
    # The locale the prefix was made in gives its code page.
    with open(os.path.join(prefix.path, "system.reg"), "rb") as f:
        if b'"ACP"="1251"' not in f.read():
            raise SystemExit("the prefix did not get code page 1251: is ru_RU.UTF-8 generated?")


def cleanup(arch, state):
    if not os.path.exists(state):
        return
    prefix = Prefix.read(state)
    if prefix.path and os.path.isdir(prefix.path):
        prefix.end_wineserver()
        remove_server_folder(prefix.path)
        shutil.rmtree(prefix.path, ignore_errors=True)
    os.remove(state)


def remove_server_folder(path):
    """Removes the folder the prefix's wineservers made in the temporary folder for their
    socket, which Debian's Wine names in the prefix's file wineserver and leaves behind."""
    try:
        with open(os.path.join(path, "wineserver")) as f:
            name = f.read().strip()
    except OSError:
        return
    if name.startswith("wine-") and os.sep not in name:
        shutil.rmtree(os.path.join(os.environ.get("TMPDIR") or "/tmp", name), ignore_errors=True)


if __name__ == "__main__":
    command, arch_name, state_file = sys.argv[1:4]
    {"setup": setup, "cleanup": cleanup}[command](arch_name, state_file)
