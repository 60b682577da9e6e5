"""A private PulseAudio server whose only sink is a null sink, and a recorder of that sink's
monitor, for hearing what the program really plays through a sound server."""
import ctypes
import os
import signal
import subprocess
import tempfile
import time

SINK = "tonella_null"
SINK_RATE = 48000


def die_with_parent():
    # The server and the recorder must not outlive the test, even when it is killed on a
    # time-out.
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)


class PulseServer:
    """Runs as a context manager: the server is up inside the block."""

    def __init__(self):
        self.work = tempfile.TemporaryDirectory(prefix="tonella_pulse_")
        root = self.work.name
        self.socket = os.path.join(root, "native")
        for sub in ("home", "runtime", "state"):
            os.makedirs(os.path.join(root, sub))
        self.script = os.path.join(root, "server.pa")
        # norewinds: a null sink that rewinds drops audio from its monitor.
        with open(self.script, "w") as f:
            f.write(f"load-module module-native-protocol-unix socket={self.socket} "
                    "auth-anonymous=1\n"
                    f"load-module module-null-sink sink_name={SINK} rate={SINK_RATE} "
                    "norewinds=1\n"
                    f"set-default-sink {SINK}\n")
        client_conf = os.path.join(root, "client.conf")
        with open(client_conf, "w") as f:
            f.write("autospawn = no\n")
        # Clients (the program, pactl, parec) find this server and no other.
        self.env = {"HOME": os.path.join(root, "home"),
                    "XDG_RUNTIME_DIR": os.path.join(root, "runtime"),
                    "PULSE_RUNTIME_PATH": os.path.join(root, "runtime"),
                    "PULSE_STATE_PATH": os.path.join(root, "state"),
                    "PULSE_CLIENTCONFIG": client_conf,
                    "PULSE_SERVER": f"unix:{self.socket}"}
        self.log_path = os.path.join(root, "server.log")
        self.process = None

    def __enter__(self):
        self.start()
        return self

    def start(self):
        """Starts the server (again, after kill) and waits until it answers."""
        env = dict(os.environ, **self.env)
        with open(self.log_path, "ab") as log:
            # Nothing loaded but our socket and the null sink; --system=false lets it run as
            # root like a per-user daemon.
            self.process = subprocess.Popen(
                ["pulseaudio", "--daemonize=no", "--system=false", "-n", "-F", self.script,
                 "--exit-idle-time=-1", "--use-pid-file=no", "--disallow-exit=yes",
                 "--log-target=stderr"],
                env=env, stdout=log, stderr=log, preexec_fn=die_with_parent)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise AssertionError(f"pulseaudio exited at start:\n{self.log_tail()}")
            if subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode == 0:
                return
            time.sleep(0.1)
        raise AssertionError("pulseaudio did not come up")

    def __exit__(self, *exc):
        self.kill()
        self.work.cleanup()

    def kill(self):
        """Ends the server at once, as a crash would."""
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def log_tail(self, chars=3000):
        with open(self.log_path, "rb") as log:
            return log.read().decode(errors="replace")[-chars:]

    def record(self, path):
        """Starts recording the sink's monitor as 48 kHz mono float samples. A short
        latency keeps parec from losing audio."""
        with open(self.log_path, "ab") as log, open(path, "wb") as out:
            return subprocess.Popen(
                ["parec", "--latency-msec=20", "-d", f"{SINK}.monitor",
                 "--format=float32le", f"--rate={SINK_RATE}", "--channels=1", "--raw"],
                env=dict(os.environ, **self.env), stdout=out, stderr=log,
                preexec_fn=die_with_parent)


def stop_recording(recorder):
    if recorder.poll() is None:
        recorder.send_signal(signal.SIGINT)
        try:
            recorder.wait(timeout=5)
        except subprocess.TimeoutExpired:
            recorder.kill()
            recorder.wait()
