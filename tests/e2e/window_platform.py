"""What decides where the program's window opens, for tests that start it with chosen settings:
the settings themselves, a display number no X server answers on, and the environment with only
the chosen ones set."""
import os
import tempfile

CHOICES = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")

# A session's runtime folder, as every desktop session has one: without it libwayland says so
# itself before Qt is told anything.
RUNTIME = tempfile.TemporaryDirectory(prefix="tonella_runtime_")
os.chmod(RUNTIME.name, 0o700)


def free_display_number(first):
    """A display number from first on that no X server here answers on: neither its socket
    nor its lock file. Tests that run side by side start from different numbers."""
    for number in range(first, first + 100):
        if not any(os.path.exists(path % number)
                   for path in ("/tmp/.X11-unix/X%d", "/tmp/.X%d-lock")):
            return number
    raise RuntimeError("no free display number")


def environment(**choices):
    """This process's environment without any of the choices, with those given set."""
    env = {k: v for k, v in os.environ.items() if k not in CHOICES}
    env["SDL_AUDIODRIVER"] = "dummy"
    env["XDG_RUNTIME_DIR"] = RUNTIME.name
    env.update(choices)
    return env
