"""What the private sound servers of the tests share: a private directory, a process group that
holds every process of the server, readiness through pactl, freezing, killing, and a recorder of
the null sink's monitor."""
import glob
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from child_processes import _live_groups, die_with_parent, exit_on_sigterm  # noqa: F401

SINK = "tonella_null"
SINK_RATE = 48000
START_SECONDS = 15


def stop_recording(recorder):
    if recorder.poll() is None:
        recorder.send_signal(signal.SIGINT)
        try:
            recorder.wait(timeout=5)
        except subprocess.TimeoutExpired:
            recorder.kill()
            recorder.wait()


def thread_states(pid):
    """The state letters of /proc/PID/task/*/stat, one for each thread of the process; empty
    once the process is gone."""
    states = []
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return states
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/stat", "rb") as f:
                stat = f.read()
        except (FileNotFoundError, ProcessLookupError):
            continue
        # The command name in parentheses may hold spaces; the state follows it.
        states.append(stat[stat.rindex(b")") + 2:][:1].decode())
    return states


def is_stopped(pid):
    states = thread_states(pid)
    return bool(states) and all(state == "T" for state in states)


def wait_for_unix_socket(path, alive, what, deadline):
    """Waits until something listens on the socket at path; alive() is False once the process
    that should listen there is gone."""
    while time.monotonic() < deadline:
        if not alive():
            raise AssertionError(f"{what} exited at start")
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
            try:
                probe.connect(path)
                return
            except (FileNotFoundError, ConnectionRefusedError):
                pass
        time.sleep(0.02)
    raise AssertionError(f"{what} did not listen on {path}")


def remove_dirs_of_dead_tests(prefix):
    """Removes the directories left by servers of tests that were killed (SIGKILL leaves no
    chance to clean up); the owner's pid is in the name, and its servers died with it."""
    for path in glob.glob(os.path.join(tempfile.gettempdir(), f"{prefix}*_*")):
        owner = os.path.basename(path)[len(prefix):].split("_", 1)[0]
        if owner.isdigit() and not os.path.exists(f"/proc/{owner}"):
            shutil.rmtree(path, ignore_errors=True)


class SoundServer:
    """A server reached through the PulseAudio protocol, with a null sink (48 kHz and stereo
    unless told otherwise) as its default sink. Runs as a context manager: the server is up
    inside the block.

    Subclasses write their configuration in __init__ and start their processes in _launch,
    through _spawn, which puts them all in one process group of their own."""

    NAME = "sound server"
    # What the server logs each time part of its graph missed a cycle; None for a server
    # that cannot miss one.
    XRUN_MARKS = ()
    # A line the server logs when a playback stream runs dry while its client has not asked
    # for it to drain: the client wrote too little, too late. A stream that runs dry after a
    # drain request has simply played all it was given, and the server logs that otherwise.
    UNDERRUN_LINE = None

    def __init__(self, prefix, rate=SINK_RATE, channels=2):
        self.rate = rate
        self.channels = channels
        remove_dirs_of_dead_tests(prefix)
        self.work = tempfile.TemporaryDirectory(prefix=f"{prefix}{os.getpid()}_")
        self.root = self.work.name
        for sub in ("home", "runtime", "state"):
            os.makedirs(os.path.join(self.root, sub))
        self.client_conf = os.path.join(self.root, "client.conf")
        with open(self.client_conf, "w") as f:
            f.write("autospawn = no\n")
        self.log_path = os.path.join(self.root, "server.log")
        open(self.log_path, "wb").close()
        # Clients (the program, pactl, parec) find this server and no other; subclasses add
        # where their socket is.
        self.env = {"HOME": os.path.join(self.root, "home"),
                    "XDG_RUNTIME_DIR": os.path.join(self.root, "runtime"),
                    "PULSE_RUNTIME_PATH": os.path.join(self.root, "runtime"),
                    "PULSE_STATE_PATH": os.path.join(self.root, "state"),
                    "PULSE_CLIENTCONFIG": self.client_conf}
        self.processes = []
        self.process_group = None

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        self.kill()
        self.work.cleanup()

    @property
    def client_env(self):
        return dict(os.environ, **self.env)

    @property
    def pids(self):
        """The server's own processes (not its helpers), e.g. for reading their CPU time."""
        return [p.pid for p in self.processes if p.is_server]

    def start(self):
        """Starts the server (again, after kill) and waits until it answers with its null sink
        as default sink."""
        assert not self.processes, "already started"
        # A PipeWire started on a busy machine, with a client already knocking, now and then
        # never gets its session manager to name the default sink; a second start does.
        for tries in range(2):
            deadline = time.monotonic() + START_SECONDS
            try:
                self._launch(deadline)
                self._wait_for_sink(deadline)
                return
            except AssertionError as failure:
                self.kill()
                if tries == 1:
                    raise
                sys.stderr.write(f"{self.NAME} did not come up, starting it again: "
                                 f"{str(failure).splitlines()[0]}\n")
            except BaseException:
                self.kill()
                raise

    def _launch(self, deadline):
        raise NotImplementedError

    def _spawn(self, args, env, is_server=True, **popen_args):
        """Starts one process of the server in the server's process group; the first one
        makes the group."""
        with open(self.log_path, "ab") as log:
            popen_args.setdefault("stdout", log)
            process = subprocess.Popen(
                args, env=env, stderr=log, preexec_fn=die_with_parent,
                process_group=self.process_group or 0, **popen_args)
        if self.process_group is None:
            self.process_group = process.pid
            _live_groups.add(process.pid)
        process.is_server = is_server
        self.processes.append(process)
        return process

    def _check_running(self):
        for process in self.processes:
            if process.poll() is not None:
                raise AssertionError(f"{process.args[0]} exited with {process.returncode} "
                                     f"at start:\n{self.log_tail()}")

    def pactl(self, *args, timeout=5):
        """Runs pactl against this server; TimeoutExpired when the server does not answer."""
        return subprocess.run(["pactl", *args], env=self.client_env, capture_output=True,
                              text=True, timeout=timeout, preexec_fn=die_with_parent)

    def _wait_for_sink(self, deadline):
        while time.monotonic() < deadline:
            self._check_running()
            try:
                info = self.pactl("info")
            except subprocess.TimeoutExpired:
                continue
            if info.returncode == 0 and f"Default Sink: {SINK}\n" in info.stdout:
                return
            time.sleep(0.05)
        raise AssertionError(f"{self.NAME} did not come up with {SINK} as default sink:\n"
                             f"{self.log_tail()}")

    def kill(self):
        """Ends every process of the server at once, as a crash would."""
        if self.process_group is not None:
            try:
                os.killpg(self.process_group, signal.SIGKILL)
            except ProcessLookupError:
                pass
        for process in self.processes:
            process.wait()
        if self.process_group is not None:
            # A process the server started itself is not ours to reap; it is gone once the
            # group is empty.
            deadline = time.monotonic() + 5
            while True:
                try:
                    os.killpg(self.process_group, 0)
                except ProcessLookupError:
                    break
                if time.monotonic() > deadline:
                    raise AssertionError(f"process group {self.process_group} outlived "
                                         "SIGKILL")
                time.sleep(0.01)
            _live_groups.discard(self.process_group)
        self.processes = []
        self.process_group = None

    def _signal_and_wait(self, sig, stopped):
        for pid in self.pids:
            os.kill(pid, sig)
        deadline = time.monotonic() + 5
        while any(is_stopped(pid) != stopped for pid in self.pids):
            if time.monotonic() > deadline:
                raise AssertionError(f"{self.NAME} did not {'stop' if stopped else 'go on'}")
            time.sleep(0.005)

    def freeze(self):
        """Stops the server's processes (SIGSTOP), as a server that hangs; returns once they
        are all stopped."""
        self._signal_and_wait(signal.SIGSTOP, True)

    def thaw(self):
        """Lets the frozen server go on (SIGCONT)."""
        self._signal_and_wait(signal.SIGCONT, False)

    def xruns(self):
        """How many times so far the server reported that part of its graph missed its cycle,
        dropping audio because the machine did not run it in time."""
        with open(self.log_path, "rb") as log:
            text = log.read()
        return sum(text.count(mark) for mark in self.XRUN_MARKS)

    def underruns(self):
        """The server's log lines so far that report a playback stream running dry with no
        drain asked for, oldest first."""
        with open(self.log_path, "rb") as log:
            text = log.read()
        return [line.decode(errors="replace").strip()
                for line in re.findall(self.UNDERRUN_LINE, text)]

    def underrun_report(self, since):
        """None if no playback stream has run dry with no drain asked for since the server
        had made `since` such reports (a count of underruns()); else what says so, with the
        server's own lines."""
        underruns = self.underruns()[since:]
        if not underruns:
            return None
        return (f"the program's stream ran dry {len(underruns)} times while it played (an "
                "underrun: the program did not feed it in time); the server reported:\n"
                + "\n".join(underruns[:5]))

    def reset(self, modules):
        """Puts a server shared by several tests back as a fresh one stands: every process
        running (started again if one has ended), only the given modules loaded, the null
        sink running, the default, at full volume and not muted, and no stream of an earlier
        test's client left. Returns the modules loaded now."""
        if not self.processes or any(p.poll() is not None for p in self.processes):
            self.kill()
            self.start()
            return self.modules()
        for index in sorted(set(self.modules()) - set(modules), reverse=True):
            self.pactl("unload-module", index)
        for command in (("suspend-sink", SINK, "0"), ("set-default-sink", SINK),
                        ("set-sink-volume", SINK, "100%"), ("set-sink-mute", SINK, "0")):
            done = self.pactl(*command)
            if done.returncode != 0:
                raise AssertionError(f"pactl {' '.join(command)}: {done.stderr}")
        deadline = time.monotonic() + START_SECONDS
        while self.streams():
            if time.monotonic() > deadline:
                raise AssertionError(f"streams of an earlier test stay: {self.streams()}")
            time.sleep(0.02)
        return self.modules()

    def modules(self):
        """The indices of the modules loaded now."""
        listed = self.pactl("list", "short", "modules")
        if listed.returncode != 0:
            raise AssertionError(f"pactl list modules: {listed.stderr}")
        return [line.split()[0] for line in listed.stdout.splitlines() if line.strip()]

    def waiting_connections(self):
        """How many clients wait for the server to take their connection at its socket: while
        it hangs, the kernel holds them in the socket's backlog."""
        path = self.env["PULSE_SERVER"].removeprefix("unix:")
        listed = subprocess.run(["ss", "--unix", "--listening", "--no-header", "src", path],
                                capture_output=True, text=True, check=True, timeout=10,
                                preexec_fn=die_with_parent).stdout.split()
        # netid, state, then the backlog's length
        return int(listed[2]) if listed else 0

    def streams(self):
        """The playback and recording streams the server has, as pactl lists them."""
        return [line for kind in ("sink-inputs", "source-outputs")
                for line in self.pactl("list", "short", kind).stdout.splitlines()
                if line.strip()]

    def log_tail(self, chars=3000):
        with open(self.log_path, "rb") as log:
            return log.read().decode(errors="replace")[-chars:]

    def record(self, path):
        """Starts recording the sink's monitor as mono float samples at the sink's rate, and
        returns once the recording runs. A short latency keeps parec from losing audio."""
        recording_before = self.source_outputs()
        with open(self.log_path, "ab") as log, open(path, "wb") as out:
            recorder = subprocess.Popen(
                ["parec", "--latency-msec=20", "-d", f"{SINK}.monitor",
                 "--format=float32le", f"--rate={self.rate}", "--channels=1", "--raw"],
                env=self.client_env, stdout=out, stderr=log, preexec_fn=die_with_parent)
        deadline = time.monotonic() + START_SECONDS
        while self.source_outputs() <= recording_before:
            if recorder.poll() is not None or time.monotonic() > deadline:
                stop_recording(recorder)
                raise AssertionError(f"parec did not start recording:\n{self.log_tail()}")
            time.sleep(0.01)
        return recorder

    def source_outputs(self):
        """How many recording streams the server has. A server just started again on a busy
        machine has been seen to take over 5 s for this answer; the recorder waits longer."""
        listed = self.pactl("list", "short", "source-outputs", timeout=START_SECONDS)
        return len(listed.stdout.splitlines()) if listed.returncode == 0 else 0
