"""A private, headless PipeWire server (pipewire, pipewire-pulse and wireplumber on a private
D-Bus session bus) whose only sink is a null sink, driven by its own timer, and a recorder of
that sink's monitor. Clients reach it through the PulseAudio protocol, like PulseServer."""
import os
import re

from sound_server import SINK, SINK_RATE, SoundServer, wait_for_unix_socket

# The graph runs at the sink's rate and no other, so nothing is resampled. The quantum is
# PipeWire's default: 1024 frames, or what the lowest-latency client asks for (parec's 20 ms
# gives 512). Recordings are then sample-exact, even on a busy machine, as long as the server's
# real-time threads run in time; a machine that stalls them for tens of milliseconds makes
# the graph miss a cycle, whatever the quantum (512 to 2048 alike), and that cycle's audio is
# lost. PipeWire logs it, and xruns() counts it.
PIPEWIRE_CONF = """
context.properties = {{
    core.daemon = true
    core.name = pipewire-0
    default.clock.rate = {rate}
    default.clock.allowed-rates = [ {rate} ]
    link.max-buffers = 16
}}
context.spa-libs = {{
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}}
context.modules = [
    {{ name = libpipewire-module-rt args = {{ nice.level = -11 }} flags = [ ifexists nofail ] }}
    {{ name = libpipewire-module-protocol-native }}
    {{ name = libpipewire-module-profiler }}
    {{ name = libpipewire-module-metadata }}
    {{ name = libpipewire-module-spa-node-factory }}
    {{ name = libpipewire-module-client-node }}
    {{ name = libpipewire-module-client-device }}
    {{ name = libpipewire-module-access }}
    {{ name = libpipewire-module-adapter }}
    {{ name = libpipewire-module-link-factory }}
    {{ name = libpipewire-module-session-manager }}
]
# No hardware: the null sink's own timer drives the graph. It has a sound card's priority as a
# driver: without one, a stream that misses a cycle can be made the graph's driver in its place,
# and the graph then stands still.
context.objects = [
    {{ factory = adapter
        args = {{
            factory.name = support.null-audio-sink
            node.name = {SINK}
            node.driver = true
            priority.driver = 1000
            priority.session = 1000
            node.description = "Tonella null sink"
            media.class = Audio/Sink
            audio.rate = {rate}
            audio.position = [ {positions} ]
            monitor.channel-volumes = true
        }}
    }}
]
"""

# The pulse protocol on $PULSE_RUNTIME_PATH/native and nothing else: no fallback sink.
PIPEWIRE_PULSE_CONF = """
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-rt args = { nice.level = -11 } flags = [ ifexists nofail ] }
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-protocol-pulse args = { } }
]
pulse.properties = {
    server.address = [ "unix:native" ]
}
"""

# WirePlumber as on a desktop (default nodes, linking policy, suspending idle nodes) but with
# no device monitors and no Bluetooth, which need hardware and the system bus.
WIREPLUMBER_CONF = """
context.properties = {
    log.level = 2
    wireplumber.script-engine = lua-scripting
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-client-device }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-session-manager }
]
wireplumber.components = [
    { name = libwireplumber-module-lua-scripting, type = module }
    { name = main.lua, type = config/lua }
    { name = policy.lua, type = config/lua }
]
"""

# Replaces the packaged main.lua.d/90-enable-all.lua (same name, so it wins) without the ALSA,
# V4L2 and libcamera monitors.
WIREPLUMBER_MAIN_ENABLE = """
load_module("metadata")
default_access.enable()
device_defaults.enable()
stream_defaults.enable()
load_script("intended-roles.lua")
load_script("suspend-node.lua")
"""

# WirePlumber will not run without a session bus; this one has no service files, so nothing
# is ever started on demand outside the server's process group.
BUS_CONF = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={path}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class PipeWireServer(SoundServer):
    """Runs as a context manager: the server is up inside the block."""

    NAME = "pipewire"
    # Logged (at info level, for pw.node only) when a node has not finished its cycle by the
    # next one, or a client woke too late for one: that cycle's audio is lost.
    XRUN_MARKS = (b"client too slow!", b"client missed")
    # pipewire-pulse logs (at info level, for mod.protocol-pulse) the underflow it sends a
    # client whose playback stream ran dry, the drains it answers and what the client asks of
    # the stream, each with the client's name and the stream's channel.
    UNDERRUN_LINE = rb"[^\n]*\]: UNDERFLOW channel:[^\n]*"
    STREAM_EVENT = re.compile(
        rb"\[([^\]\n]*)\](?:: (UNDERFLOW) channel:(\d+)| (drained) channel:(\d+)"
        rb"| DRAIN tag:\d+ channel:(\d+)| CORK_PLAYBACK_STREAM tag:\d+ channel:(\d+))")

    def __init__(self, rate=SINK_RATE, channels=2):
        super().__init__("tonella_pipewire_", rate, channels)
        runtime = self.env["XDG_RUNTIME_DIR"]
        self.pipewire_socket = os.path.join(runtime, "pipewire-0")
        # pipewire-pulse, like pulseaudio, puts "native" in $PULSE_RUNTIME_PATH.
        self.pulse_socket = os.path.join(self.env["PULSE_RUNTIME_PATH"], "native")
        self.bus_socket = os.path.join(runtime, "bus")
        config = os.path.join(self.root, "config")
        self.pipewire_config = os.path.join(config, "pipewire")
        wireplumber_config = os.path.join(config, "wireplumber")
        os.makedirs(self.pipewire_config)
        os.makedirs(os.path.join(wireplumber_config, "main.lua.d"))
        positions = "MONO" if channels == 1 else "FL FR"
        files = {os.path.join(self.pipewire_config, "pipewire.conf"):
                     PIPEWIRE_CONF.format(SINK=SINK, rate=rate, positions=positions),
                 os.path.join(self.pipewire_config, "pipewire-pulse.conf"): PIPEWIRE_PULSE_CONF,
                 os.path.join(wireplumber_config, "wireplumber.conf"): WIREPLUMBER_CONF,
                 os.path.join(wireplumber_config, "main.lua.d", "90-enable-all.lua"):
                     WIREPLUMBER_MAIN_ENABLE,
                 os.path.join(self.root, "bus.conf"): BUS_CONF.format(path=self.bus_socket)}
        for path, text in files.items():
            with open(path, "w") as f:
                f.write(text)
        self.env.update({"PIPEWIRE_RUNTIME_DIR": runtime,
                         "PIPEWIRE_REMOTE": "pipewire-0",
                         "PULSE_SERVER": f"unix:{self.pulse_socket}",
                         "DBUS_SESSION_BUS_ADDRESS": f"unix:path={self.bus_socket}"})
        # Only the server's processes read their configuration from here; a client that
        # speaks PipeWire itself keeps the packaged client.conf.
        self.server_env = {"XDG_CONFIG_HOME": config,
                           "XDG_STATE_HOME": os.path.join(self.root, "state"),
                           "XDG_DATA_HOME": os.path.join(self.root, "home"),
                           "PIPEWIRE_CONFIG_DIR": self.pipewire_config,
                           "PIPEWIRE_LOG_SYSTEMD": "false",
                           "PIPEWIRE_DEBUG": "2,pw.node:3,mod.protocol-pulse:3"}

    def underruns(self):
        """As for any server: a stream that ran dry while its client still owed it samples. A
        client asks for a drain once it has written all it has, so an underflow while a drain
        is pending is the end of what it wrote (pipewire-pulse may report it before the drain's
        answer), and one after the drain was answered is of a drained stream that
        pipewire-pulse keeps running until its client corks it."""
        with open(self.log_path, "rb") as log:
            text = log.read()
        written_out = set()
        underruns = []
        for event in self.STREAM_EVENT.finditer(text):
            client, kind = event.group(1), event.group(2) or event.group(4)
            channel = next(group for group in event.groups()[2:] if group and group.isdigit())
            stream = (client, channel)
            if kind == b"UNDERFLOW":
                if stream not in written_out:
                    line_start = text.rfind(b"\n", 0, event.start()) + 1
                    line_end = text.find(b"\n", event.end())
                    underruns.append(text[line_start:line_end if line_end >= 0 else None]
                                     .decode(errors="replace").strip())
            elif kind == b"drained" or event.group(6):  # answered, or asked for
                written_out.add(stream)
            else:
                # Corked or let go: what comes next is another clip's.
                written_out.discard(stream)
        return underruns

    def _launch(self, deadline):
        env = dict(self.client_env, **self.server_env)
        # Sockets left by a killed server would answer no one.
        for path in (self.bus_socket, self.pipewire_socket, self.pulse_socket):
            if os.path.exists(path):
                os.unlink(path)
        bus = self._spawn(["dbus-daemon", "--nofork", "--nopidfile",
                           f"--config-file={os.path.join(self.root, 'bus.conf')}"],
                          env, is_server=False)
        wait_for_unix_socket(self.bus_socket, lambda: bus.poll() is None, "dbus-daemon",
                             deadline)
        pipewire = self._spawn(["pipewire"], env)
        # pipewire-pulse and wireplumber give up if pipewire is not there yet.
        wait_for_unix_socket(self.pipewire_socket, lambda: pipewire.poll() is None,
                             "pipewire", deadline)
        self._spawn(["pipewire-pulse"], env)
        self._spawn(["wireplumber"], env)
