"""A private PulseAudio server whose only sink is a null sink, and a recorder of that sink's
monitor, for hearing what the program really plays through a sound server."""
import os

from sound_server import SINK, SINK_RATE, SoundServer, die_with_parent, stop_recording

__all__ = ["PulseServer", "SINK", "SINK_RATE", "die_with_parent", "stop_recording"]


class PulseServer(SoundServer):
    """Runs as a context manager: the server is up inside the block."""

    NAME = "pulseaudio"
    # XRUN_MARKS stays empty: the null sink renders all the time that has passed from what the
    # streams have buffered, so a server the machine stalls plays late but drops nothing.
    # Logged at debug level, with the stream's media name, the first time a playback stream is
    # found dry; "Implicit drain of" when its client had asked for a drain.
    UNDERRUN_LINE = rb"[^\n]*(?:Implicit|Actual) underrun of '[^'\n]*'"

    def __init__(self, rate=SINK_RATE, channels=2):
        super().__init__("tonella_pulse_", rate, channels)
        self.socket = os.path.join(self.root, "native")
        self.script = os.path.join(self.root, "server.pa")
        # norewinds: a null sink that rewinds drops audio from its monitor. Float samples, so
        # that nothing is rounded on the way.
        with open(self.script, "w") as f:
            f.write(f"load-module module-native-protocol-unix socket={self.socket} "
                    "auth-anonymous=1\n"
                    f"load-module module-null-sink sink_name={SINK} rate={rate} "
                    f"channels={channels} format=float32le norewinds=1\n"
                    f"set-default-sink {SINK}\n")
        self.env["PULSE_SERVER"] = f"unix:{self.socket}"

    @property
    def process(self):
        return self.processes[0] if self.processes else None

    def _launch(self, deadline):
        # Nothing loaded but our socket and the null sink; --system=false lets it run as root
        # like a per-user daemon.
        self._spawn(["pulseaudio", "--daemonize=no", "--system=false", "-n", "-F", self.script,
                     "--exit-idle-time=-1", "--use-pid-file=no", "--disallow-exit=yes",
                     "--log-target=stderr", "--log-level=debug"],
                    # A bus address that leads nowhere: with $DISPLAY set, no bus would make
                    # it autolaunch a dbus-daemon outside the server's process group.
                    dict(self.client_env,
                         DBUS_SESSION_BUS_ADDRESS=f"unix:path={self.root}/no-bus"))
