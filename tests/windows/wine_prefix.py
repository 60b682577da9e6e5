"""The Wine prefix the Windows group runs the program in, made once per test run: a private
WINEPREFIX in a temporary folder, booted in a Russian locale (code page 1251), with the faces of
Debian's fonts-wine in its Fonts folder so that "MS Sans Serif" is the bitmap face of the
platform and not a Linux sans of other metrics, and links opened by the desktop's opener.

usage: wine_prefix.py setup|cleanup STATE_FILE
  setup writes the prefix's path into STATE_FILE; cleanup ends the prefix's wineserver and
  removes the prefix and STATE_FILE."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from child_processes import die_with_parent  # noqa: E402

FONTS = "/usr/share/wine/fonts"
BOOT_SECONDS = 240


def wine_env(prefix):
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", LANG="ru_RU.UTF-8",
               LC_ALL="ru_RU.UTF-8",
               # No downloads of Gecko or Mono: the program needs neither.
               WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def end_wineserver(prefix):
    env = wine_env(prefix)
    subprocess.run(["wineserver", "-k"], env=env, capture_output=True, timeout=60)
    subprocess.run(["wineserver", "-w"], env=env, capture_output=True, timeout=60)


def setup(state):
    cleanup(state)
    prefix = tempfile.mkdtemp(prefix="tonella_wine_")
    with open(state, "w") as f:
        f.write(prefix)
    env = wine_env(prefix)
    try:
        subprocess.run(["wineboot", "--init"], env=env, check=True, capture_output=True,
                       timeout=BOOT_SECONDS, preexec_fn=die_with_parent)
        subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=BOOT_SECONDS)
        # winebrowser, which Wine's shell hands web and mail links to, starts the desktop's
        # opener for them: xdg-open for the web, xdg-email for mail, as found on PATH.
        for value, program in (("Browsers", "xdg-open"), ("Mailers", "xdg-email")):
            subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\WineBrowser", "/v", value,
                            "/d", program, "/f"], env=env, check=True, capture_output=True,
                           timeout=BOOT_SECONDS, preexec_fn=die_with_parent)
        subprocess.run(["wineserver", "-w"], env=env, check=True, timeout=BOOT_SECONDS)
        fonts = os.path.join(prefix, "drive_c", "windows", "Fonts")
        os.makedirs(fonts, exist_ok=True)
        for name in os.listdir(FONTS):
            shutil.copy(os.path.join(FONTS, name), fonts)
    finally:
        end_wineserver(prefix)
    # The locale the prefix was made in gives its code page.
    with open(os.path.join(prefix, "system.reg"), "rb") as f:
        if b'"ACP"="1251"' not in f.read():
            raise SystemExit("the prefix did not get code page 1251: is ru_RU.UTF-8 generated?")


def cleanup(state):
    if not os.path.exists(state):
        return
    with open(state) as f:
        prefix = f.read().strip()
    if prefix and os.path.isdir(prefix):
        end_wineserver(prefix)
        shutil.rmtree(prefix, ignore_errors=True)
    os.remove(state)


if __name__ == "__main__":
    command, state_file = sys.argv[1:3]
    {"setup": setup, "cleanup": cleanup}[command](state_file)
