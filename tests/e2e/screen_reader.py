"""A screen reader's view of a private desktop: a session bus of the desktop's own, on which
the accessibility bus starts on demand, with the desktop's accessibility turned on, and the
AT-SPI library that reads the program's tree through it."""
import os
import subprocess


def start_session_bus(spawn, env):
    """A private session bus started by spawn (a process group's), so that it and what it
    starts on demand (the accessibility bus and its registry) end with that group. Returns
    its address."""
    read_fd, write_fd = os.pipe()
    spawn(["dbus-daemon", "--session", "--nofork", "--print-address=%d" % write_fd],
          pass_fds=[write_fd], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        address = pipe.readline().strip()
    if not address:
        raise AssertionError("the session bus did not start")
    return address


def atspi_on(address):
    """Turns accessibility on over the bus at address, as a screen reader does (the program
    looks at that), and returns the AT-SPI module reading through it. The library keeps its
    first connection for the life of this process."""
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, Gio, GLib
    Gio.bus_get_sync(Gio.BusType.SESSION, None).call_sync(
        "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
        GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
        None, Gio.DBusCallFlags.NONE, 10000, None)
    Atspi.init()
    return Atspi
