"""The private sound servers the tests play through: PulseAudio, and PipeWire with
pipewire-pulse and WirePlumber. Each must carry a tone played with pacat to its null sink's
monitor whole and at its pitch, reach only the clients given its env, hang while frozen and
answer again once thawed, and leave no process behind when killed, and start again after.
PipeWire must also report the cycles it misses, since a stalled machine makes it drop audio,
and each server's log must tell a playback stream that ran dry from one that drained.

usage: test_sound_servers.py
"""
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import numpy as np

from pipewire_server import PipeWireServer
from pulse_server import PulseServer
from sound_server import (SINK, SINK_RATE, die_with_parent, exit_on_sigterm, is_stopped,
                          remove_dirs_of_dead_tests, stop_recording)

# Each server, with the names of its own processes (those in its pids).
SERVERS = [("pulseaudio", PulseServer, ["pulseaudio"]),
           ("pipewire", PipeWireServer, ["pipewire", "pipewire-pulse", "wireplumber"])]
WORK_PREFIX = "tonella_servers_"

TONE_HZ = 440.0
TONE_SECONDS = 1.0
# Starting a quarter period in, the first and last samples are far from zero, so the sounding
# part is exactly as long as the tone.
TONE_PHASE = np.pi / 4
# Audio is lost a whole server cycle at a time, which is 32 samples or more.
LENGTH_TOLERANCE = 16
CENTS_LIMIT = 3
LONGEST_SILENCE = int(0.002 * SINK_RATE)
# Recorded after the end of the tone before stopping the recorder.
TAIL_SECONDS = 0.3
# On a busy machine a stall drops a cycle of PipeWire's graph about once a minute.
ATTEMPTS = 3


def tone():
    times = np.arange(int(TONE_SECONDS * SINK_RATE)) / SINK_RATE
    return (0.5 * np.sin(2 * np.pi * TONE_HZ * times + TONE_PHASE)).astype("<f4")


def peak_frequency(samples, rate):
    """Frequency of the strongest peak of a zero-padded Hann-window spectrum, refined by a
    parabola through the log magnitudes of its top three bins."""
    size = 1 << 22
    magnitude = np.abs(np.fft.rfft((samples - samples.mean()) * np.hanning(len(samples)), size))
    peak = int(np.argmax(magnitude[1:-1])) + 1
    left, centre, right = np.log(magnitude[peak - 1:peak + 2])
    return (peak + 0.5 * (left - right) / (left - 2 * centre + right)) * rate / size


def tone_faults(heard):
    """What is wrong with the tone in a recording: missing, samples lost or added, a gap,
    or off pitch."""
    sounding = np.flatnonzero(heard)
    if len(sounding) == 0:
        return ["the tone was not recorded"]
    part = heard[sounding[0]:sounding[-1] + 1]
    faults = []
    if abs(len(part) - len(tone())) > LENGTH_TOLERANCE:
        faults.append(f"{len(part)} samples sound instead of {len(tone())}")
    if longest_zero_run(part) >= LONGEST_SILENCE:
        faults.append(f"a gap of {longest_zero_run(part)} samples in the tone")
    frequency = peak_frequency(part, SINK_RATE)
    if abs(1200 * np.log2(frequency / TONE_HZ)) >= CENTS_LIMIT:
        faults.append(f"the tone is at {frequency:.3f} Hz")
    return faults


def longest_zero_run(samples):
    zero = np.concatenate(([0], (samples == 0).astype(np.int8), [0]))
    edges = np.flatnonzero(np.diff(zero))
    return int((edges[1::2] - edges[::2]).max()) if len(edges) else 0


def command_name(pid):
    with open(f"/proc/{pid}/comm") as f:
        return f.read().strip()


def group_members(pgid):
    members = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat", "rb") as f:
                    stat = f.read()
            except (FileNotFoundError, ProcessLookupError):
                continue
            if int(stat[stat.rindex(b")") + 2:].split()[2]) == pgid:
                members.append(int(entry))
    return members


def processes_with_env(name, value):
    """Processes started with NAME=VALUE in their environment: those of a server and its
    clients."""
    needle = f"{name}={value}".encode() + b"\0"
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit() and int(entry) != os.getpid():
            try:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if needle in f.read() + b"\0":
                        found.append(int(entry))
            except (FileNotFoundError, ProcessLookupError, PermissionError):
                continue
    return found


def wait_for_size(path, size, recorder, deadline):
    while os.path.getsize(path) < size:
        if recorder.poll() is not None:
            raise AssertionError(f"parec exited with {recorder.returncode}")
        if time.monotonic() > deadline:
            raise AssertionError(f"{path} stayed at {os.path.getsize(path)} bytes")
        time.sleep(0.01)


class SoundServers(unittest.TestCase):
    def setUp(self):
        remove_dirs_of_dead_tests(WORK_PREFIX)
        self.work = tempfile.TemporaryDirectory(prefix=f"{WORK_PREFIX}{os.getpid()}_")
        self.addCleanup(self.work.cleanup)
        self.tone_path = os.path.join(self.work.name, "tone.f32")
        tone().tofile(self.tone_path)

    def record_tone(self, server, bystander, name):
        """Plays the tone through server while recording both servers' sinks; returns the two
        recordings."""
        paths = [os.path.join(self.work.name, f"{name}{i}.f32") for i in range(2)]
        recorders = [s.record(path) for s, path in zip((server, bystander), paths)]
        try:
            # Recording has begun once the sinks' silence reaches the files.
            deadline = time.monotonic() + 10
            for recorder, path in zip(recorders, paths):
                wait_for_size(path, 4, recorder, deadline)
            played = subprocess.run(
                ["pacat", "--playback", "--raw", "--format=float32le",
                 f"--rate={SINK_RATE}", "--channels=1", self.tone_path],
                env=server.client_env, capture_output=True, text=True, timeout=20,
                preexec_fn=die_with_parent)
            self.assertEqual(played.returncode, 0, played.stderr)
            # pacat returns once the sink has played the tone; its end is in the recording
            # once a little more than that has come in.
            deadline = time.monotonic() + 10
            for recorder, path in zip(recorders, paths):
                wait_for_size(path, os.path.getsize(path) + 4 * int(TAIL_SECONDS * SINK_RATE),
                              recorder, deadline)
        except BaseException:
            print(server.log_tail())
            raise
        finally:
            for recorder in recorders:
                stop_recording(recorder)
        return [np.fromfile(path, dtype="<f4").astype(np.float64) for path in paths]

    def test_tone_arrives_whole_at_its_pitch_and_only_at_its_server(self):
        for name, server_class, _ in SERVERS:
            with self.subTest(server=name), server_class() as server, \
                    server_class() as bystander:
                for attempt in range(ATTEMPTS):
                    xruns = server.xruns()
                    heard, overheard = self.record_tone(server, bystander, f"{name}{attempt}")
                    faults = tone_faults(heard)
                    # A machine that stalls the server makes PipeWire drop a cycle, and it
                    # says so; only then is the tone played again.
                    if not faults or server.xruns() == xruns:
                        break
                    print(f"{name} missed a cycle ({'; '.join(faults)}): playing the tone again",
                          file=sys.stderr)
                self.assertEqual(faults, [], f"after {attempt + 1} attempts, "
                                 f"{server.xruns()} cycles missed")
                self.assertGreater(len(overheard), 0)
                self.assertFalse(np.any(overheard), "the other server played the tone too")

    def test_pipewire_reports_missed_cycles(self):
        with PipeWireServer() as server:
            pulse = next(pid for pid in server.pids if command_name(pid) == "pipewire-pulse")
            recorder = server.record(os.path.join(self.work.name, "stalled.f32"))
            try:
                wait_for_size(os.path.join(self.work.name, "stalled.f32"), 4, recorder,
                              time.monotonic() + 10)
                xruns = server.xruns()
                # The recorder's node lives in pipewire-pulse: stopped, it misses its cycles.
                os.kill(pulse, signal.SIGSTOP)
                try:
                    deadline = time.monotonic() + 5
                    while server.xruns() == xruns and time.monotonic() < deadline:
                        time.sleep(0.01)
                finally:
                    os.kill(pulse, signal.SIGCONT)
                self.assertGreater(server.xruns(), xruns, server.log_tail())
            finally:
                stop_recording(recorder)

    def test_frozen_server_does_not_answer_until_thawed(self):
        for name, server_class, _ in SERVERS:
            with self.subTest(server=name), server_class() as server:
                server.freeze()
                try:
                    self.assertTrue(all(is_stopped(pid) for pid in server.pids))
                    with self.assertRaises(subprocess.TimeoutExpired):
                        server.pactl("info", timeout=1)
                finally:
                    server.thaw()
                info = server.pactl("info", timeout=10)
                self.assertEqual(info.returncode, 0, info.stderr)
                self.assertIn(f"Default Sink: {SINK}\n", info.stdout)

    def assert_all_gone(self, runtime_dir, pids, pgid):
        for pid in pids:
            with self.assertRaises(ProcessLookupError, msg=f"process {pid} left"):
                os.kill(pid, 0)
        with self.assertRaises(ProcessLookupError, msg=f"process group {pgid} left"):
            os.killpg(pgid, 0)
        self.assertEqual(processes_with_env("XDG_RUNTIME_DIR", runtime_dir), [],
                         "processes started by the server left")

    def test_killed_server_leaves_nothing_and_starts_again(self):
        for name, server_class, process_names in SERVERS:
            with self.subTest(server=name):
                with server_class() as server:
                    pgid = server.process_group
                    pids = group_members(pgid)
                    self.assertTrue(set(server.pids) <= set(pids), "a server process outside "
                                    "the group")
                    self.assertEqual(sorted(command_name(pid) for pid in server.pids),
                                     sorted(process_names))
                    runtime_dir = server.env["XDG_RUNTIME_DIR"]
                    server.kill()
                    self.assert_all_gone(runtime_dir, pids, pgid)

                    server.start()
                    self.assertTrue(set(server.pids).isdisjoint(pids))
                    info = server.pactl("info")
                    self.assertEqual(info.returncode, 0, info.stderr)
                    self.assertIn(f"Default Sink: {SINK}\n", info.stdout)
                    pgid = server.process_group
                    pids = group_members(pgid)
                # Leaving the block kills it too.
                self.assert_all_gone(runtime_dir, pids, pgid)


# Lines as each server logs them (pulseaudio at debug level, pipewire-pulse at info level).
PULSE_LINES = {
    "drain": "D: [null-sink] protocol-native.c: Implicit drain of 'Note'",
    "drain acknowledged": "D: [null-sink] protocol-native.c: Drain acknowledged of 'Note'",
    "underrun": "D: [null-sink] protocol-native.c: Implicit underrun of 'Note'",
    "actual underrun": "D: [null-sink] protocol-native.c: Actual underrun of 'Note'",
    "end of underrun": "D: [null-sink] protocol-native.c: Requesting rewind due to end of "
                       "underrun.",
}
PIPEWIRE_LINES = {
    "uncork": "[I][1.0] mod.protocol-pulse | [  pulse-server.c: 2695 do_cork_stream()] "
              "[Tonella] CORK_PLAYBACK_STREAM tag:4 channel:{channel} cork:no",
    "cork": "[I][1.0] mod.protocol-pulse | [  pulse-server.c: 2695 do_cork_stream()] "
            "[Tonella] CORK_PLAYBACK_STREAM tag:7 channel:{channel} cork:yes",
    "drain": "[I][1.0] mod.protocol-pulse | [  pulse-server.c: 3457 do_drain_stream()] "
             "[Tonella] DRAIN tag:5 channel:{channel}",
    "drained": "[I][1.0] mod.protocol-pulse | [  pulse-server.c: 1536 stream_drained()] "
               "[Tonella] drained channel:{channel} tag:5",
    "underflow": "[I][1.0] mod.protocol-pulse | [        stream.c:  234 "
                 "stream_send_underflow()] [Tonella]: UNDERFLOW channel:{channel} offset:26112",
}


class UnderrunReports(unittest.TestCase):
    """Which of a server's log lines report a playback stream that ran dry while it had not
    been asked to drain: the program's underrun, as the sound tests judge it."""

    def underruns(self, server_class, lines, events):
        server = server_class()
        self.addCleanup(server.work.cleanup)
        with open(server.log_path, "w") as log:
            for event in events:
                name, _, channel = event.partition("@")
                log.write(lines[name].format(channel=channel or "0") + "\n")
        return server.underruns()

    def test_a_stream_found_dry_is_an_underrun_unless_it_was_draining(self):
        cases = [
            (PulseServer, PULSE_LINES, ["end of underrun", "drain", "drain acknowledged"], 0),
            (PulseServer, PULSE_LINES, ["end of underrun", "underrun", "end of underrun",
                                        "drain", "drain acknowledged"], 1),
            (PulseServer, PULSE_LINES, ["actual underrun"], 1),
            (PipeWireServer, PIPEWIRE_LINES, ["uncork", "drain", "drained", "cork"], 0),
            # Drained, and still running until its client corks it.
            (PipeWireServer, PIPEWIRE_LINES, ["uncork", "drain", "drained", "underflow",
                                              "cork"], 0),
            # Dry at the end of what was written, reported before the drain's answer.
            (PipeWireServer, PIPEWIRE_LINES, ["uncork", "drain", "underflow", "drained",
                                              "cork"], 0),
            (PipeWireServer, PIPEWIRE_LINES, ["uncork", "underflow", "drain", "drained"], 1),
            # The next clip's stream runs dry before its drain is asked for.
            (PipeWireServer, PIPEWIRE_LINES, ["uncork", "drain", "drained", "cork", "uncork",
                                              "underflow"], 1),
            # Another stream's drain excuses nothing.
            (PipeWireServer, PIPEWIRE_LINES, ["uncork@1", "drain@1", "drained@1",
                                              "uncork@2", "underflow@2"], 1),
        ]
        for server_class, lines, events, expected in cases:
            with self.subTest(server=server_class.NAME, events=events):
                found = self.underruns(server_class, lines, events)
                self.assertEqual(len(found), expected, found)
                for line in found:
                    self.assertRegex(line, "underrun of|UNDERFLOW")


if __name__ == "__main__":
    exit_on_sigterm()
    unittest.main()
