"""Latency of the sound path through a sound server, side by side with peer players, on a
private PulseAudio and a private PipeWire (pipewire-pulse) server with a 48 kHz null sink:

- the program's sound service (the play_clips_driver, prepared): press -> first sample of the
  clip and press -> its attack (first sample at or above -40 dBFS), for presses on an idle
  stream (1.6 s apart, each clip has ended) and presses that cut a sounding clip (0.3 s apart);
- paplay of the decoded clip and sox's play of a synthesized pluck, from the launch of the
  process;
- with nothing recording: the driver's wake-ups and the server's (all the threads of its
  processes) while a clip sounds and over 10 s of quiet after a clip, the server's CPU time
  then, and the driver's memory.

The recorder is passive about the sink's period: the sink runs at what the players ask for, or
at the server's default when they ask for nothing, as on a desktop with nothing recording. The
output says which period each player ran at. Every sample of the sink's monitor is put on
CLOCK_MONOTONIC, the clock of the driver's press stamps and of time.monotonic() (see
PulseTimeline and CycleTimeline), and the mapping is checked each run against clicks whose
passing the server's read index reports.

With TONELLA_BASELINE (a name for it) and TONELLA_BASELINE_BUILD (its build folder, see
bench/baseline.py) set, the baseline's driver is measured too, its runs and the current
driver's interleaved on each server, and each of the program's figures comes with the
baseline's.

usage: bench_sound_latency.py DRIVER PULSE_TIMING PIPEWIRE_MONITOR CLIP1.wav ... CLIP6.wav
Needs pulseaudio, pipewire, pipewire-pulse, wireplumber, paplay, sox with its pulseaudio
output, and mpg123 (scripts/install-deps.sh).
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time
import wave

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import clip_match  # noqa: E402
from child_processes import end_process  # noqa: E402
from pipewire_server import PipeWireServer  # noqa: E402
from pulse_server import PulseServer  # noqa: E402
from sound_server import SINK, SINK_RATE, die_with_parent, exit_on_sigterm  # noqa: E402
from process_stats import activity, memory_kib  # noqa: E402
from targets import Target, all_of, at_most, figure, note, peer_times  # noqa: E402

CLIP_RATE = 44100
IDLE_PRESSES = 11
IDLE_SPACING = 1.6
CUT_PRESSES = 8
CUT_SPACING = 0.3
# How long after a press its clip is looked for.
PRESS_LISTEN = 0.25
LAUNCHES = 20
# A launched player is ended once its start is in: the start is what is measured, and the
# next launch begins from a quiet sink.
LAUNCH_LISTEN = 0.6
LAUNCH_QUIET = 0.15
# The sink must be silent this long before a launch for it to count.
QUIET_BEFORE = 0.05
CLICKS = 10
CLICK_SPACING_MS = 150
PROXY_PRESSES = 5
PROXY_SPACING_MS = 300
QUIET_SECONDS = 10.0
# Before the quiet is measured, after the last clip's press: the clip has ended.
QUIET_AFTER = 0.5
# Presses whose sounding is measured, from SOUNDING_FROM s after the press for SOUNDING_WINDOW s
# (less where the clip is shorter).
SOUNDING_PRESSES = 4
SOUNDING_FROM = 0.1
SOUNDING_WINDOW = 0.8
DRIVER_NAME = "play_clips_driver"
ATTACK_LEVEL = 0.01  # -40 dBFS
# pipewire_monitor's node.
RECORDER_NODE = "tonella_bench_monitor"
# Only samples written by a player count as sound: the null sink's silence is exact zeros.
SILENCE = 0.0
# The clock check fails when a click lies further than this from where the server puts it.
CLOCK_TOLERANCE_MS = 1.0
# Target: the attack no later than this after the press.
ATTACK_TARGET_MS = 10.0


# --- the clock of the sink's monitor ------------------------------------------------------------

class PulseTimeline:
    """PulseAudio: maps the index of a recorded sample to the CLOCK_MONOTONIC time the null sink
    played it, from pulse_timing's reads of the monitor. Each read is stamped as it begins,
    with the recording stream's latency then (how long ago the sample at the read index was at
    the sink, by the server's account), so every read gives the time of sample 0; the median
    over the reads within WINDOW of a sample evens out the jitter of single reports. The null
    sink's clock is CLOCK_MONOTONIC and it drops nothing, so these agree to a fraction of a
    millisecond (checked by clicks). The monitor gets each block as the sink takes it; a clip
    that starts on an idle stream starts a block, so for it this is also when the server took
    it from the stream."""

    WINDOW = 0.5
    PER_CYCLE = False

    def __init__(self, rows):
        first, count, stamp, latency = (rows[:, i] for i in range(4))
        self.first, self.end, self.stamp = first, first + count, stamp / 1e9
        self.zero = self.stamp - latency / 1e6 - first / SINK_RATE

    def _near(self, k):
        near = (np.abs(self.first - k) < self.WINDOW * SINK_RATE) & ~np.isnan(self.zero)
        if not near.any():
            raise ValueError(f"no timing near sample {k}")
        return self.zero[near]

    def monitor(self, k):
        return float(np.median(self._near(k))) + k / SINK_RATE

    read = monitor
    taken = monitor

    def jitter(self, k):
        """Half the spread (10th to 90th percentile) of the reads' times for sample 0 near k."""
        low, high = np.percentile(self._near(k), [10, 90])
        return (high - low) / 2

    def delivery(self, k):
        """How long after its time the recorder had sample k (negative: the null sink renders
        up to its latency ahead of its clock)."""
        return float(self.stamp[np.flatnonzero(self.end > k)[0]]) - self.monitor(k)

    def quantum(self, k):
        return None

    def index(self, t):
        """The sample at the sink at time t."""
        j = int(np.argmin(np.abs(self.stamp - t)))
        k = int(self.first[j])
        for _ in range(3):
            k = int(round(k + (t - self.monitor(k)) * SINK_RATE))
        return max(k, 0)


class CycleTimeline:
    """PipeWire: maps the index of a recorded sample to CLOCK_MONOTONIC by the graph's own clock.
    pipewire_monitor gets the monitor one quantum per cycle, each with the time its cycle
    started (the null sink's timer, on CLOCK_MONOTONIC). A quantum reaches the monitor one
    cycle after the server took it from the streams (checked by clicks against the server's
    read index), so sample k of a quantum is at the monitor at the start of the cycle that
    delivered it plus k / rate, and was taken into the sink the cycle before. The recorder
    is passive, so the graph stops between notes and the record has gaps there."""

    PER_CYCLE = True

    def __init__(self, rows):
        self.first, self.count, now, _, _, arrival = (rows[:, i] for i in range(6))
        self.end = self.first + self.count
        self.now, self.arrival_at = now / 1e9, arrival / 1e9

    def _cycle(self, k):
        return int(np.searchsorted(self.first, k, side="right")) - 1

    def monitor(self, k):
        j = self._cycle(k)
        return float(self.now[j] + (k - self.first[j]) / SINK_RATE)

    def taken(self, k):
        """The start of the cycle in which the server took sample k from the streams: the cycle
        before the one that brought it to the monitor, however long that cycle was (checked
        against the server's read index, in steady play and at a start from idle)."""
        j = self._cycle(k)
        own_start = float(self.now[j] - self.count[j] / SINK_RATE)
        # After a pause of the graph the cycle before is from the last time something played.
        if j == 0 or self.now[j] - self.now[j - 1] > 1.5 * self.count[j] / SINK_RATE:
            return own_start
        return float(self.now[j - 1])

    def delivery(self, k):
        """How long after its cycle began the recorder had sample k."""
        j = self._cycle(k)
        return float(self.arrival_at[j] - self.now[j])

    def read(self, k):
        return self.taken(k) + (k - self.first[self._cycle(k)]) / SINK_RATE

    def quantum(self, k):
        return int(self.count[self._cycle(k)])

    def index(self, t):
        """The first sample at the monitor at or after time t (in a pause of the graph, the
        first after it)."""
        j = int(np.searchsorted(self.now, t, side="right")) - 1
        if j < 0:
            return 0
        return int(self.first[j] + min(max(round((t - self.now[j]) * SINK_RATE), 0),
                                       self.count[j]))


class Recorder:
    """A recorder of the sink's monitor, started in __init__ and stopped on leaving the
    block: pulse_timing on PulseAudio, pipewire_monitor on PipeWire."""

    def __init__(self, tools, server, work, name):
        self.pipewire = pipewire_server(server)
        self.samples_path = os.path.join(work, f"{name}.f32")
        self.log_path = os.path.join(work, f"{name}.log")
        self.server = server
        if self.pipewire:
            command = [tools.pipewire_monitor, SINK, self.samples_path]
        else:
            command = [tools.pulse_timing, "record", f"{SINK}.monitor", self.samples_path]
        with open(self.log_path, "w") as log:
            self.process = subprocess.Popen(command, env=player_env(server), stdout=log,
                                            stderr=subprocess.DEVNULL,
                                            preexec_fn=die_with_parent)
        deadline = time.monotonic() + 10
        while not self._recording():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise SystemExit("the monitor recorder did not start")
            time.sleep(0.02)

    def _recording(self):
        """True once the recorder will get everything the sink plays from now on: on PulseAudio
        once it reads, on PipeWire once it is linked to the sink (it reads only while
        something plays)."""
        with open(self.log_path) as log:
            said = log.read()
        if not self.pipewire:
            return "block" in said
        if "state" not in said:
            return False
        dump = json.loads(subprocess.run(["pw-dump"], env=self.server.client_env,
                                         capture_output=True, text=True, timeout=10,
                                         preexec_fn=die_with_parent).stdout or "[]")
        ours = {o["id"] for o in dump if o.get("type") == "PipeWire:Interface:Node"
                and o["info"]["props"].get("node.name") == RECORDER_NODE}
        return any(o.get("type") == "PipeWire:Interface:Link"
                   and o["info"].get("input-node-id") in ours for o in dump)

    def stop(self):
        end_process(self.process, 10)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def load(self):
        """The samples, their timeline and how many samples the server reported lost."""
        samples = np.fromfile(self.samples_path, dtype="<f4").astype(np.float64)
        rows, holes = [], 0
        with open(self.log_path) as log:
            for line in log:
                fields = line.split()
                if fields[0] in ("block", "cycle"):
                    rows.append([float(v) for v in fields[1:]])
                elif fields[0] == "hole":
                    holes += int(fields[2])
        rows = np.array(rows)
        timeline = CycleTimeline(rows) if self.pipewire else PulseTimeline(rows)
        return samples, timeline, holes


# --- what is heard --------------------------------------------------------------------------------

def to_sink_rate(samples):
    return np.interp(np.arange(int(len(samples) * SINK_RATE / CLIP_RATE)) / SINK_RATE,
                     np.arange(len(samples)) / CLIP_RATE, samples)


class Sound:
    """A clip as the sink gets it: its content at 48 kHz, and where its attack lies."""

    def __init__(self, content):
        self.content = to_sink_rate(content)
        self.seconds = len(self.content) / SINK_RATE
        self.attack = int(np.argmax(np.abs(self.content) >= ATTACK_LEVEL))
        # Matched from past a cut's fade (4 ms) through the attack.
        self.match_from = int(0.006 * SINK_RATE)
        self.match = self.content[self.match_from:self.match_from + int(0.08 * SINK_RATE)]


def find_start(recording, sound, lo, hi):
    """Where in recording[lo:hi] the sound starts (its first sample), by correlation past the
    fade; None when nothing there is like it."""
    lo = max(lo, 0)
    segment = recording[lo + sound.match_from:hi + sound.match_from + len(sound.match)]
    if len(segment) < len(sound.match):
        return None
    size = 1 << int(np.ceil(np.log2(len(segment) + len(sound.match))))
    correlation = np.fft.irfft(np.fft.rfft(segment, size) *
                               np.conj(np.fft.rfft(sound.match, size)), size)
    lags = len(segment) - len(sound.match) + 1
    lag = int(np.argmax(correlation[:lags]))
    heard = segment[lag:lag + len(sound.match)]
    likeness = np.dot(heard, sound.match) / (np.linalg.norm(heard) * np.linalg.norm(sound.match)
                                             + 1e-30)
    return lo + lag if likeness > 0.9 else None


def first_above(recording, level, lo, hi):
    above = np.flatnonzero(np.abs(recording[max(lo, 0):hi]) > level)
    return max(lo, 0) + int(above[0]) if len(above) else None


class Figures:
    """Press (or launch) -> first sample and -> attack, in ms, for one player on one server: at
    the monitor, and at the server's read index where that differs (PipeWire)."""

    def __init__(self, name):
        self.name = name
        self.first, self.attack, self.first_read, self.attack_read = [], [], [], []
        self.quanta = []
        # PulseAudio: the null sink's configured latency while the player played, in ms.
        self.periods = []
        # How far apart the recorder's reads put the first sample (PulseAudio).
        self.spread = []
        self.missing = 0
        self.notes = []

    def add(self, timeline, at, start, attack):
        self.first.append((timeline.monitor(start) - at) * 1000)
        self.attack.append((timeline.monitor(attack) - at) * 1000)
        self.first_read.append((timeline.read(start) - at) * 1000)
        self.attack_read.append((timeline.read(attack) - at) * 1000)
        if timeline.quantum(start) is not None:
            self.quanta.append(timeline.quantum(start))
        if not timeline.PER_CYCLE:
            self.spread.append(timeline.jitter(start) * 1000)


def summary(values):
    if not values:
        return "—"
    return (f"{statistics.median(values):6.1f} ({min(values):5.1f}–{max(values):5.1f})")


# --- the server -----------------------------------------------------------------------------------

class Tools:
    def __init__(self, drivers, pulse_timing, pipewire_monitor):
        # (name, path) of each driver measured: the current one first, then the baseline's.
        self.drivers = drivers
        self.pulse_timing = pulse_timing
        self.pipewire_monitor = pipewire_monitor


def pipewire_server(server):
    return isinstance(server, PipeWireServer)


def player_env(server):
    env = server.client_env
    # It would override the players' own buffer settings.
    env.pop("PULSE_LATENCY_MSEC", None)
    # sox's play: through the server, not straight to ALSA.
    env["AUDIODRIVER"] = "pulseaudio"
    return env


def server_version(server):
    info = server.pactl("info").stdout
    fields = dict(line.split(": ", 1) for line in info.splitlines() if ": " in line)
    return f"{fields.get('Server Name', '?')} {fields.get('Server Version', '')}".strip()


# --- clock check ----------------------------------------------------------------------------------

def parse_probe(stdout, kind):
    """pulse_timing's "click"/"press" lines as {n: seconds} and its "taken" lines as
    {n: (before, after)}."""
    events, taken = {}, {}
    for line in stdout.splitlines():
        fields = line.split()
        if fields[0] == kind:
            events[int(fields[1])] = int(fields[2]) / 1e9 + (
                float(fields[3]) / 1e6 if kind == "click" else 0.0)
        elif fields[0] == "taken":
            taken[int(fields[1])] = (int(fields[2]) / 1e9, int(fields[3]) / 1e9)
    return events, taken


def click_positions(samples):
    """The loudest sample of each click (a resampled click spreads over a few samples)."""
    loud = np.flatnonzero(np.abs(samples) > 0.1)
    groups = np.split(loud, np.flatnonzero(np.diff(loud) > SINK_RATE // 100) + 1)
    return [int(g[np.argmax(np.abs(samples[g]))]) for g in groups if len(g)]


def check_clock(tools, server, work):
    """Checks the timeline against what the server reports: clicks written into a running
    stream straight after fresh timing (the stream's own account of when each plays, and when
    the server's read index passed it), then clicks played the way the program plays a clip on
    an idle stream (when the read index passed the first sample). Also measures the monitor's
    level against the stream's. The idle-stream clicks are played once more with no recorder:
    if the recorder changed how soon the server takes a start, the two would differ."""
    alone = subprocess.run(
        [tools.pulse_timing, "press", str(PROXY_PRESSES), str(PROXY_SPACING_MS)],
        env=player_env(server), capture_output=True, text=True, timeout=30,
        preexec_fn=die_with_parent)
    if alone.returncode != 0:
        raise SystemExit(f"the click player failed: {alone.stderr}")
    with Recorder(tools, server, work, "clicks") as recorder:
        time.sleep(0.3)
        runs = [subprocess.run([tools.pulse_timing, mode, str(count), str(spacing)],
                               env=player_env(server), capture_output=True, text=True,
                               timeout=30, preexec_fn=die_with_parent)
                for mode, count, spacing in (("click", CLICKS, CLICK_SPACING_MS),
                                             ("press", PROXY_PRESSES, PROXY_SPACING_MS))]
        time.sleep(0.3)
    for run in runs:
        if run.returncode != 0:
            raise SystemExit(f"the click player failed: {run.stderr}")
    samples, timeline, _ = recorder.load()
    clicks, clicks_taken = parse_probe(runs[0].stdout, "click")
    presses, presses_taken = parse_probe(runs[1].stdout, "press")
    peaks = click_positions(samples)
    if len(peaks) != len(clicks) + len(presses):
        raise SystemExit(f"clock check: {len(clicks) + len(presses)} clicks played, "
                         f"{len(peaks)} samples heard as clicks")
    pressed_alone, taken_alone = parse_probe(alone.stdout, "press")
    check = {"versus_stream": [], "versus_read": [], "delivery": [], "jitter": [],
             "press_read": [], "press_taken": [], "press_monitor": [],
             "press_taken_alone": [((taken_alone[n][0] + taken_alone[n][1]) / 2 - t) * 1000
                                   for n, t in pressed_alone.items()],
             "gain": float(np.median(np.abs(samples[peaks[:len(clicks)]]))) / 0.5}
    for (n, predicted), k in zip(sorted(clicks.items()), peaks):
        check["versus_stream"].append((timeline.monitor(k) - predicted) * 1000)
        before, after = clicks_taken[n]
        check["versus_read"].append(((timeline.taken(k) - after) * 1000,
                                     (timeline.taken(k) - before) * 1000))
        check["delivery"].append(timeline.delivery(k) * 1000)
        if not timeline.PER_CYCLE:
            check["jitter"].append(timeline.jitter(k) * 1000)
    for (n, pressed), k in zip(sorted(presses.items()), peaks[len(clicks):]):
        before, after = presses_taken[n]
        check["press_read"].append(((timeline.taken(k) - after) * 1000,
                                    (timeline.taken(k) - before) * 1000))
        check["press_taken"].append(((before + after) / 2 - pressed) * 1000)
        check["press_monitor"].append((timeline.monitor(k) - pressed) * 1000)
    return check


# --- the program's sound service ------------------------------------------------------------------

class Session:
    """What one run of a driver gave: its presses as recorded, then, with nothing recording,
    its wake-ups and the server's while a clip sounds, the quiet after the last clip, and its
    memory."""

    def __init__(self):
        self.samples = self.timeline = None
        self.holes = 0
        self.presses = []
        self.sounding = []
        self.quiet = None
        self.memory = None
        self.period = None


def sink_period(server):
    """PulseAudio: the null sink's latency as configured now (the block it renders at once),
    in ms, from what the streams ask for; None where the server does not say."""
    listed = server.pactl("list", "sinks").stdout
    ours = False
    for line in listed.splitlines():
        line = line.strip()
        if line.startswith("Name:"):
            ours = line.split(":", 1)[1].strip() == SINK
        elif ours and line.startswith("Latency:") and "configured" in line:
            configured = int(line.split("configured", 1)[1].split()[0])
            return configured / 1000 if configured > 0 else None
    return None


def default_quantum(server):
    """PipeWire: the graph's default quantum in frames, from its settings."""
    listed = subprocess.run(["pw-metadata", "-n", "settings", "0", "clock.quantum"],
                            env=server.client_env, capture_output=True, text=True, timeout=10,
                            preexec_fn=die_with_parent).stdout
    for line in listed.splitlines():
        if "'clock.quantum'" in line and "value:'" in line:
            return int(line.split("value:'", 1)[1].split("'", 1)[0])
    return None


def driver_stream_pids(server):
    """The process ids of the clients that have a playback stream on the server."""
    listed = server.pactl("list", "sink-inputs").stdout
    return {int(line.split("=", 1)[1].strip().strip('"')) for line in listed.splitlines()
            if line.strip().startswith("application.process.id")}


def run_session(tools, driver, clips, sounds, server, work, name):
    """Presses through the driver while the monitor is recorded, then, with the recorder
    gone: one press during which the server is asked for the sink's period and whether the
    driver plays through it, SOUNDING_PRESSES presses whose sounding is measured, and the
    quiet after the last clip."""
    session = Session()
    process = subprocess.Popen([driver, "--prepare", *clips], env=player_env(server),
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True, bufsize=1,
                               preexec_fn=die_with_parent)
    try:
        def press(clip, kind):
            at = time.monotonic()
            process.stdin.write(f"{clip}\n")
            answer = process.stdout.readline()
            if not answer.startswith("start "):
                raise SystemExit(f"{name}: the driver answered {answer!r} to a press")
            fields = dict(f.split("=", 1) for f in answer.split()[1:])
            session.presses.append((clip, int(fields["mono_ns"]) / 1e9, fields["result"] == "1",
                                    kind))
            return at

        with Recorder(tools, server, work, name) as recorder:
            # --prepare connects without waiting: give it the time a window takes to come up.
            time.sleep(1.0)
            for n in range(IDLE_PRESSES):
                press(n % len(clips) + 1, "idle")
                time.sleep(IDLE_SPACING)
            press(1, "idle")
            for n in range(CUT_PRESSES):
                time.sleep(CUT_SPACING)
                press((n + 1) % len(clips) + 1, "cut")
            time.sleep(IDLE_SPACING + 0.2)
        recorded = len(session.presses)
        # Nothing records now, so the server is as busy as it would be.
        time.sleep(0.3)
        at = press(1, "check")
        time.sleep(0.3)
        if process.pid not in driver_stream_pids(server):
            raise SystemExit(f"{name}: the driver has no stream on the server while it plays")
        if not pipewire_server(server):
            session.period = sink_period(server)
        time.sleep(max(0.0, at + IDLE_SPACING - time.monotonic()))
        for n in range(SOUNDING_PRESSES):
            clip = n % len(clips) + 1
            at = press(clip, "sounding")
            window = min(SOUNDING_WINDOW, sounds[clip].seconds - SOUNDING_FROM - 0.1)
            time.sleep(max(0.0, at + SOUNDING_FROM - time.monotonic()))
            driver_, *servers = activity([process.pid, *server.pids], window)
            session.sounding.append({"wakeups": driver_[1], "cpu": driver_[0],
                                     "server_wakeups": [w for _, w in servers],
                                     "server_ms": [c for c, _ in servers]})
            time.sleep(max(0.0, at + IDLE_SPACING - time.monotonic()))
        time.sleep(QUIET_AFTER)
        driver_, *servers = activity([process.pid, *server.pids], QUIET_SECONDS)
        session.quiet = {"wakeups": driver_[1], "server_wakeups": [w for _, w in servers],
                         "server_ms": [c for c, _ in servers]}
        session.memory = memory_kib(process.pid)
        refused = [p for p in session.presses[recorded:] if not p[2]]
        if refused:
            raise SystemExit(f"{name}: {len(refused)} presses refused while not recording")
        session.presses = session.presses[:recorded]
        process.stdin.close()
        process.wait(timeout=10)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    session.samples, session.timeline, session.holes = recorder.load()
    return session


class DriverFigures:
    """Everything measured of one driver on one server, over all its sessions."""

    def __init__(self, name):
        self.name = name
        self.idle = Figures(f"{name}, idle stream")
        self.cut = Figures(f"{name}, cutting a clip")
        self.checks = {"lead_in": [], "attack": []}
        self.sounding, self.quiet, self.memory, self.periods = [], [], [], []
        self.holes = 0

    def add(self, session, sounds, gain):
        press_figures(session, sounds, gain, self)
        self.sounding += session.sounding
        self.quiet.append(session.quiet)
        self.memory.append(session.memory)
        if session.period is not None:
            self.periods.append(session.period)
        self.holes += session.holes

    def driver_wakeups(self, phase):
        return [m["wakeups"] for m in getattr(self, phase)]

    def server_wakeups(self, phase):
        return [sum(m["server_wakeups"]) for m in getattr(self, phase)]

    def server_ms(self, phase):
        return [sum(m["server_ms"]) for m in getattr(self, phase)]


def press_figures(session, sounds, gain, driver):
    samples, timeline = session.samples, session.timeline
    checks = driver.checks
    for n, (clip, at, accepted, kind) in enumerate(session.presses):
        figures = driver.idle if kind == "idle" else driver.cut
        sound = sounds[clip]
        k_press = timeline.index(at)
        start = find_start(samples, sound, k_press - int(0.002 * SINK_RATE),
                           timeline.index(at + PRESS_LISTEN)) if accepted else None
        if start is None:
            figures.missing += 1
            figures.notes.append(f"press {n + 1} (clip {clip}, {kind}) "
                                 f"{'was refused' if not accepted else 'never sounded'}")
            continue
        predicted_attack = start + sound.attack
        if kind == "idle":
            before = np.max(np.abs(samples[timeline.index(at - QUIET_BEFORE):k_press]),
                            initial=0.0)
            if before > SILENCE:
                figures.notes.append(f"press {n + 1}: the sink was not silent before it "
                                     f"(peak {before:.2g})")
            # On a quiet sink the attack is measured, not taken from the clip.
            attack = first_above(samples, ATTACK_LEVEL * gain, start - int(0.001 * SINK_RATE),
                                 predicted_attack + SINK_RATE // 10)
            if attack is None:
                figures.missing += 1
                figures.notes.append(f"press {n + 1} (clip {clip}): no attack heard")
                continue
            checks["attack"].append((attack - predicted_attack) * 1000 / SINK_RATE)
            # Within 2 ms before the match, and not before the press (on PipeWire the samples
            # before it in the record may be from the last time the graph ran).
            sounding = first_above(samples, SILENCE, max(start - SINK_RATE // 500, k_press),
                                   start + SINK_RATE // 100)
            if sounding is not None:
                checks["lead_in"].append((start - sounding) * 1000 / SINK_RATE)
        else:
            # The clip cut is still sounding: its attack is where the new clip puts it.
            attack = predicted_attack
        figures.add(timeline, at, start, attack)


# --- peers ----------------------------------------------------------------------------------------

def launch_players(name, command, server, tools, work, sound, gain):
    """Launches a player LAUNCHES times (after one launch that warms the caches, during which
    the server is asked for the sink's period on PulseAudio), each on a quiet sink, timing from
    just before the launch. sound: what it plays, to be matched; None to take its first
    non-zero sample."""
    figures = Figures(name)
    launches = []
    with Recorder(tools, server, work, name.split()[0]) as recorder:
        time.sleep(0.3)
        for n in range(LAUNCHES + 1):
            started = time.monotonic()
            process = subprocess.Popen(command, env=player_env(server),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       preexec_fn=die_with_parent)
            try:
                if n == 0 and not pipewire_server(server):
                    time.sleep(LAUNCH_LISTEN / 2)
                    period = sink_period(server)
                    if period is not None:
                        figures.periods.append(period)
                time.sleep(max(0.0, started + LAUNCH_LISTEN - time.monotonic()))
            finally:
                process.kill()
                process.wait()
            time.sleep(LAUNCH_QUIET)
            if n > 0:
                launches.append(started)
    samples, timeline, holes = recorder.load()
    for n, started in enumerate(launches):
        k_launch = timeline.index(started)
        hi = timeline.index(started + LAUNCH_LISTEN)
        before = np.max(np.abs(samples[timeline.index(started - QUIET_BEFORE):k_launch]),
                        initial=0.0)
        if before > SILENCE:
            figures.missing += 1
            figures.notes.append(f"launch {n + 1} left out: the previous one still sounded "
                                 f"(peak {before:.2g})")
            continue
        if sound is not None:
            start = find_start(samples, sound, k_launch, hi)
        else:
            start = first_above(samples, SILENCE, k_launch, hi)
        attack = (first_above(samples, ATTACK_LEVEL * gain, start, hi) if start is not None
                  else None)
        if attack is None:
            figures.missing += 1
            figures.notes.append(f"launch {n + 1} not heard within {LAUNCH_LISTEN * 1000:.0f} ms")
            continue
        figures.add(timeline, started, start, attack)
    if holes:
        figures.notes.append(f"the recorder lost {holes} samples")
    return figures


def write_wave(path, samples):
    pcm = np.clip(np.round(samples * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(CLIP_RATE)
        out.writeframes(pcm.tobytes())


# --- report ---------------------------------------------------------------------------------------

def median(values):
    return statistics.median(values) if values else float("nan")


def span(values):
    return f"{median(values):+.2f} ms ({min(values):+.2f} to {max(values):+.2f})"


def period_text(figures, pipewire):
    """The sink's period while the player ran: the quanta its starts came in (PipeWire) or the
    null sink's configured latency (PulseAudio)."""
    if pipewire:
        quanta = sorted(set(figures.quanta))
        if not quanta:
            return "unknown"
        return "/".join(f"{q} frames ({q * 1000 / SINK_RATE:.1f} ms)" for q in quanta)
    periods = sorted(set(round(p, 1) for p in figures.periods))
    return "/".join(f"{p:g} ms" for p in periods) if periods else "unknown"


def periods_line(label, drivers, peers, pipewire, quantum):
    """Which period the sink ran at for each player, as they asked for it."""
    if pipewire:
        start = (f"{label}: the recorder is passive, so the graph runs at the quantum the playing "
                 f"clients ask for, or at the default quantum ({quantum} frames, "
                 f"{quantum * 1000 / SINK_RATE:.1f} ms) when they ask for nothing; it ran at ")
        players = [(d.name, period_text(d.idle, True)) for d in drivers]
    else:
        start = (f"{label}: the recorder asks the null sink for no latency, so it renders at "
                 "what the playing streams ask for, or at its default (the most it allows) when "
                 "they ask for nothing; its configured latency was ")
        players = [(d.name, "/".join(f"{p:g} ms" for p in sorted(set(d.periods))) or "unknown")
                   for d in drivers]
    players += [(f.name.split()[0], period_text(f, pipewire)) for f in peers]
    return start + ", ".join(f"{period} for {name}" for name, period in players) + "."


def print_press_table(rows, pipewire):
    header = f"  {'':40} {'n':>3}  {'first sample':>20}  {'attack (-40 dBFS)':>20}"
    if pipewire:
        header += f"  {'first, read index':>20}  {'attack, read index':>20}  quantum"
    print(header)
    for figures in rows:
        line = (f"  {figures.name:40} {len(figures.first):3}  {summary(figures.first):>20}  "
                f"{summary(figures.attack):>20}")
        if pipewire:
            quanta = sorted(set(figures.quanta))
            line += (f"  {summary(figures.first_read):>20}  {summary(figures.attack_read):>20}"
                     f"  {'/'.join(str(q) for q in quanta)}")
        print(line)
        for remark in figures.notes:
            print(f"      note: {remark}")


def report(label, version, drivers, peers, check, names, pipewire, quantum):
    print()
    print(f"== {label}: {version} ==")
    if pipewire:
        print("ms from the press (tonella) or the launch (peers) to the sound at the null sink's "
              "monitor, by the graph's cycle clock; PipeWire's monitor gets each quantum one "
              "cycle after the server took it, so the monitor adds one quantum; the read-index "
              "columns are when the server took the sample (the cycle before); median (min–max)")
    else:
        print("ms from the press (tonella) or the launch (peers) to the sound at the null sink's "
              "monitor, by the sink's clock (the monitor gets each block as the sink takes it "
              "from the streams: this is also the read index); median (min–max)")
    print_press_table([f for d in drivers for f in (d.idle, d.cut)] + peers, pipewire)
    line = periods_line(label, drivers, peers, pipewire, quantum)
    print(line)
    note(line)
    for driver in drivers:
        for figures, kind in ((driver.idle, "idle stream"), (driver.cut, "cutting a clip")):
            for name, attacks in (("at the monitor", figures.attack),
                                  ("at the read index", figures.attack_read if pipewire else [])):
                if attacks:
                    within = sum(1 for a in attacks if a <= ATTACK_TARGET_MS)
                    print(f"{driver.name}: attack {name} ({kind}): {within} of "
                          f"{len(attacks) + figures.missing} presses within "
                          f"{ATTACK_TARGET_MS:.0f} ms"
                          + (f", {figures.missing} never sounded" if figures.missing else ""))
        for phase, what in (("sounding", f"while a clip sounds ({SOUNDING_PRESSES} presses, "
                                          f"{SOUNDING_WINDOW:.1f} s each"),
                            ("quiet", f"quiet after a clip ({QUIET_SECONDS:.0f} s")):
            runs = getattr(driver, phase)
            per_process = [median([m["server_wakeups"][i] for m in runs])
                           for i in range(len(names))]
            print(f"{driver.name}, {what}, nothing recording): the driver wakes "
                  f"{summary(driver.driver_wakeups(phase)).strip()} times a second (all its "
                  f"threads); the server {summary(driver.server_wakeups(phase)).strip()} times "
                  f"a second and uses {summary(driver.server_ms(phase)).strip()} ms of CPU a "
                  "second"
                  + (" (wake-ups: " + ", ".join(f"{name} {w:.1f}" for name, w in
                                               zip(names, per_process)) + ")"
                     if len(names) > 1 else ""))
        rss = [m[0] / 1024 for m in driver.memory]
        pss = [m[1] / 1024 for m in driver.memory]
        print(f"{driver.name}: the driver's memory after its clips: resident "
              f"{summary(rss).strip()} MiB, PSS {summary(pss).strip()} MiB")
        if driver.checks["lead_in"]:
            print(f"{driver.name}, idle presses: the first non-zero sample came "
                  f"{median(driver.checks['lead_in']):.2f} ms before the clip's first sample as "
                  f"matched (the resampler's filter); the attack "
                  f"{median(driver.checks['attack']):+.2f} ms from where the clip puts it")
        if driver.holes:
            print(f"{driver.name}: the recorder lost {driver.holes} samples during the presses")
    report_clock(label, check, [f for d in drivers for f in (d.idle, d.cut)] + peers, pipewire)
    sys.stdout.flush()
    figure_rows(label, drivers, peers, pipewire)


def report_clock(label, check, rows, pipewire):
    print(f"clock check, {len(check['versus_stream'])} clicks in a running stream and "
          f"{len(check['press_read'])} played as tonella plays a clip on an idle stream:")
    what = "the start of the cycle that took it" if pipewire else "its time"
    worst_outside = 0.0
    for label_, pairs in (("each running-stream click", check["versus_read"]),
                          ("each idle-stream click", check["press_read"])):
        # (a, b): the timeline's time minus the poll after the crossing, and minus the one
        # before; it agrees with the server where a <= 0 <= b.
        after = [-(a + b) / 2 for a, b in pairs]
        inside = sum(1 for a, b in pairs if a <= 0 <= b)
        outside = max([max(a, -b, 0.0) for a, b in pairs])
        worst_outside = max(worst_outside, outside)
        print(f"  the server's read index passed {label_} {median(after):+.2f} ms "
              f"({min(after):+.2f} to {max(after):+.2f}) after {what} on the timeline, as "
              f"bracketed by its polls ({median([b - a for a, b in pairs]):.2f} ms apart): "
              f"{inside} of {len(pairs)} inside the bracket"
              + (f", the others at most {outside:.2f} ms outside" if inside < len(pairs) else ""))
    spread = [x for figures in rows for x in figures.spread]
    worst_spread = max(spread, default=0.0)
    if worst_outside > CLOCK_TOLERANCE_MS or worst_spread > CLOCK_TOLERANCE_MS:
        print(f"  CLOCK CHECK FAILED: the timeline strays up to {worst_outside:.2f} ms from the "
              f"server's read index, and its reads disagree by up to ±{worst_spread:.2f} ms at "
              "a press or launch: figures here may be off by that much (a busy machine?)")
        note(f"{label}: the clock check failed, the sound figures may be off by up to "
             f"{max(worst_outside, worst_spread):.1f} ms (see the details log)")
    else:
        print(f"  clock check passed: the timeline is within {CLOCK_TOLERANCE_MS:.0f} ms of the "
              "server's read index" + (f", and its reads agree within ±{worst_spread:.2f} ms at "
                                       "every press and launch" if spread else ""))
    print(f"  the timeline against the running stream's own latency report: "
          f"{span(check['versus_stream'])}"
          + ("; pipewire-pulse's report drifts, so it is shown, not used" if pipewire else ""))
    if pipewire:
        print(f"  the recorder got each quantum {span(check['delivery'])} after its cycle began")
    else:
        print(f"  the reads' times near a click agree within ±{median(check['jitter']):.2f} ms "
              f"(median; the timeline takes their median); the recorder had each click "
              f"{span(check['delivery'])} from its time (negative: the sink renders ahead)")
    print(f"  idle-stream clicks (a stream set up as tonella's): the server took the first "
          f"sample {summary(check['press_taken']).strip()} ms after the press by its own read "
          f"index ({summary(check['press_taken_alone']).strip()} ms with no recorder running), the "
          f"monitor had it {summary(check['press_monitor']).strip()} ms after")
    print(f"  the monitor's level is {check['gain']:.3f} times the stream's; the attack's "
          f"threshold is scaled to match")


def figure_rows(label, drivers, peers, pipewire):
    """The table's rows: the program's presses against sox's and paplay's launches, its
    wake-ups and the server's while a clip sounds and in the quiet after it, and its memory;
    each with the baseline's figure where there is one."""
    current, baseline = drivers[0], (drivers[1] if len(drivers) > 1 else None)
    paplay, sox = peers

    def row(name, unit, values, peer=None, target=None, digits=1, ratio=True):
        figure("sound", f"{label}: {name}", unit, values(current),
               peer, target, digits, ratio,
               baseline_runs=values(baseline) if baseline is not None else None)

    row("press → first sample, idle stream, vs sox", "ms", lambda d: d.idle.first, sox.first)
    # A press that never sounded misses the target whatever the others did.
    all_heard = {kind: Target("all heard", lambda program, peer, f=f: f.missing == 0)
                 for kind, f in (("idle", current.idle), ("cut", current.cut))}
    within = {kind: all_of(at_most(ATTACK_TARGET_MS, "ms"), all_heard[kind])
              for kind in all_heard}
    row("press → attack, idle stream, vs sox", "ms", lambda d: d.idle.attack, sox.attack,
        all_of(peer_times(0.5), within["idle"]))
    row("press → attack, idle stream, vs paplay", "ms", lambda d: d.idle.attack, paplay.attack)
    row("press → attack, cutting a clip", "ms", lambda d: d.cut.attack, None, within["cut"])
    if pipewire:
        for kind in ("idle", "cut"):
            name = "idle stream" if kind == "idle" else "cutting a clip"
            row(f"press → attack at the read index, {name}", "ms",
                lambda d, k=kind: getattr(d, k).attack_read, None,
                at_most(ATTACK_TARGET_MS, "ms"))
    row("driver wake-ups while a clip sounds", "/s",
        lambda d: d.driver_wakeups("sounding"), digits=1)
    row("server wake-ups while a clip sounds", "/s",
        lambda d: d.server_wakeups("sounding"), digits=1)
    row("driver wake-ups, quiet after a clip", "/s", lambda d: d.driver_wakeups("quiet"),
        digits=2)
    row("server wake-ups, quiet after a clip", "/s", lambda d: d.server_wakeups("quiet"),
        digits=2)
    row("server CPU time, quiet after a clip", "ms/s", lambda d: d.server_ms("quiet"), digits=2)
    row("driver resident after its clips", "MiB", lambda d: [m[0] / 1024 for m in d.memory],
        digits=2)
    row("driver PSS after its clips", "MiB", lambda d: [m[1] / 1024 for m in d.memory],
        digits=2)


# --- main -----------------------------------------------------------------------------------------

def bench_server(label, server_class, tools, clips, sounds, paplay_wave):
    with server_class() as server, tempfile.TemporaryDirectory(prefix="tonella_lat_") as work:
        pipewire = pipewire_server(server)
        version = server_version(server)
        quantum = default_quantum(server) if pipewire else None
        names = [os.path.basename(p.args[0]) for p in server.processes if p.is_server]
        check = check_clock(tools, server, work)
        # The monitor's level against the streams' (PipeWire spreads a mono stream over both
        # channels of the sink and adds them up again): the attack's threshold follows it.
        gain = check["gain"]
        drivers = [DriverFigures(name) for name, _ in tools.drivers]
        # With a baseline, in the order ABBA, so that a drift in the machine's load falls on
        # both alike.
        order = [0] if len(drivers) == 1 else [0, 1, 1, 0]
        for run, n in enumerate(order):
            name, path = tools.drivers[n]
            session = run_session(tools, path, clips, sounds, server, work,
                                  f"presses{run + 1}")
            drivers[n].add(session, sounds, gain)
            print(f"{label}: run {run + 1} of {name} done", flush=True)
        paplay = launch_players("paplay of the decoded clip", ["paplay", paplay_wave], server,
                                tools, work, sounds[1], gain)
        sox = launch_players("sox play -n synth 1.3 pluck E4",
                             ["play", "-q", "-n", "synth", "1.3", "pluck", "E4"],
                             server, tools, work, None, gain)
        report(label, version, drivers, [paplay, sox], check, names, pipewire, quantum)


def baseline_driver():
    """The baseline's driver (see bench/baseline.py): its name for the output and its path;
    None when no baseline is asked for."""
    label, build = os.environ.get("TONELLA_BASELINE"), os.environ.get("TONELLA_BASELINE_BUILD")
    if not label or not build:
        return None
    for folder, _, files in os.walk(build):
        if DRIVER_NAME in files and os.access(os.path.join(folder, DRIVER_NAME), os.X_OK):
            return f"baseline {label}", os.path.join(folder, DRIVER_NAME)
    raise SystemExit(f"no {DRIVER_NAME} in the baseline's build {build}")


def main():
    if len(sys.argv) != 10:
        sys.exit(__doc__)
    drivers = [("tonella", sys.argv[1])]
    baseline = baseline_driver()
    if baseline is not None:
        drivers.append(baseline)
    tools = Tools(drivers, *sys.argv[2:4])
    clips = sys.argv[4:]
    exit_on_sigterm()
    started = time.monotonic()
    contents = [clip_match.played_content(clip) for clip in clips]
    sounds = {n + 1: Sound(content) for n, content in enumerate(contents)}
    with tempfile.TemporaryDirectory(prefix="tonella_lat_") as work:
        paplay_wave = os.path.join(work, "clip1.wav")
        write_wave(paplay_wave, contents[0])
        print(f"sound latency: tonella's sound service ({IDLE_PRESSES + 1} presses on an idle "
              f"stream, {CUT_PRESSES} cutting a clip, each run)"
              + (f" and the baseline's ({baseline[1]}), runs interleaved"
                 if baseline is not None else "")
              + f", paplay and sox ({LAUNCHES} launches each); load average "
              f"{os.getloadavg()[0]:.2f}")
        for label, server_class in (("PulseAudio", PulseServer), ("PipeWire", PipeWireServer)):
            bench_server(label, server_class, tools, clips, sounds, paplay_wave)
    print(f"\n(took {time.monotonic() - started:.0f} s; load average {os.getloadavg()[0]:.2f})")


if __name__ == "__main__":
    main()
