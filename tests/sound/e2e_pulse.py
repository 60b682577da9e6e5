"""End-to-end test of the sound service through a real PulseAudio server: a private daemon
with a 48 kHz null sink whose monitor parec records. Each of the six clips must arrive whole
and sound its note; then the server is killed mid-run, the service must refuse to play, and
must sound again once a new server is up.

usage: e2e_pulse.py DRIVER CLIP1.wav ... CLIP6.wav
"""

import ctypes
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

import numpy as np

import sound_analysis as sa

SINK = "tonella_null"
SINK_RATE = 48000
NOMINAL_HZ = [329.63, 246.94, 196.00, 146.83, 110.00, 82.41]


def die_with_parent():
    # Children must not outlive this script, even when it is killed on a time-out.
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)


class PulseServer:
    def __init__(self, work):
        self.work = work
        self.socket = os.path.join(work, "native")
        for sub in ("home", "runtime", "state"):
            os.makedirs(os.path.join(work, sub), exist_ok=True)
        self.script = os.path.join(work, "server.pa")
        with open(self.script, "w") as f:
            f.write(f"load-module module-native-protocol-unix socket={self.socket} "
                    "auth-anonymous=1\n"
                    f"load-module module-null-sink sink_name={SINK} rate={SINK_RATE} "
                    "norewinds=1\n"
                    f"set-default-sink {SINK}\n")
        client_conf = os.path.join(work, "client.conf")
        with open(client_conf, "w") as f:
            f.write("autospawn = no\n")
        self.env = dict(os.environ, HOME=os.path.join(work, "home"),
                        XDG_RUNTIME_DIR=os.path.join(work, "runtime"),
                        PULSE_RUNTIME_PATH=os.path.join(work, "runtime"),
                        PULSE_STATE_PATH=os.path.join(work, "state"),
                        PULSE_CLIENTCONFIG=client_conf, PULSE_SERVER=f"unix:{self.socket}")
        self.process = None
        self.log = open(os.path.join(work, "server.log"), "ab")

    def start(self):
        # --system=false with -n and our own script: a per-user style daemon that also runs
        # as root, with nothing loaded but the socket and the null sink.
        self.process = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "--system=false", "-n", "-F", self.script,
             "--exit-idle-time=-1", "--use-pid-file=no", "--disallow-exit=yes",
             "--log-target=stderr"],
            env=self.env, stdout=self.log, stderr=self.log, preexec_fn=die_with_parent)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise AssertionError("pulseaudio exited at start; see server.log")
            ready = subprocess.run(["pactl", "info"], env=self.env, capture_output=True)
            if ready.returncode == 0:
                return
            time.sleep(0.1)
        raise AssertionError("pulseaudio did not come up")

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def record(self, path):
        return subprocess.Popen(
            ["parec", "--latency-msec=20", "-d", f"{SINK}.monitor", "--format=float32le",
             f"--rate={SINK_RATE}", "--channels=1", "--raw"],
            env=self.env, stdout=open(path, "wb"), stderr=self.log, preexec_fn=die_with_parent)


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGINT)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def driver_command(driver, clips, events, tail_ms=1700):
    return [driver, "--tail-ms", str(tail_ms), *clips, "--", *events]


def results(stdout):
    return re.findall(r"start clip=\d+ \S+ result=(\d)", stdout)


def check(condition, message):
    if not condition:
        raise AssertionError(message)
    print("ok:", message)


def level_envelope(samples, window):
    frames = len(samples) // window
    return np.sqrt(np.mean(samples[:frames * window].reshape(frames, window) ** 2, axis=1))


def check_recording(path, clip, nominal, label):
    recording = sa.read_f32(path)
    peak = np.max(np.abs(recording), initial=0.0)
    check(peak > 0.1, f"{label}: the clip reached the sink (peak {peak:.2f})")
    reference = sa.reference_decode(clip)
    resampled = np.interp(np.arange(int(len(reference) * SINK_RATE / 44100)) / SINK_RATE,
                          np.arange(len(reference)) / 44100, reference)
    lag = sa.find_lag(recording, resampled)
    heard = recording[lag:lag + len(resampled)]
    check(len(heard) == len(resampled), f"{label}: the recording holds the clip's whole length")
    # A whole clip at the right gain: the same energy, sounding as long as the clip does.
    # (Sample-exact likeness is only reported: a scheduling hiccup of the machine can drop
    # a few milliseconds and shift the rest.)
    energy = np.sum(heard ** 2) / np.sum(resampled ** 2)
    check(0.85 <= energy <= 1.15, f"{label}: energy {energy:.3f} of the clip's")
    window = SINK_RATE // 100
    heard_level, clip_level = level_envelope(heard, window), level_envelope(resampled, window)
    last_sounding = [np.flatnonzero(level > np.max(level) * 10 ** (-30 / 20))[-1]
                     for level in (heard_level, clip_level)]
    check(last_sounding[0] >= 0.95 * last_sounding[1],
          f"{label}: sounds for {last_sounding[0] * 10} ms of the clip's {last_sounding[1] * 10} ms")
    similarity = np.dot(heard, resampled) / (np.linalg.norm(heard) * np.linalg.norm(resampled))
    print(f"info: {label}: correlation with the clip {similarity:.3f}")
    onset = int(np.argmax(np.abs(heard) > 0.1 * np.max(np.abs(heard))))
    frequency = sa.fundamental(heard[onset:onset + SINK_RATE], SINK_RATE)
    off = sa.cents(frequency, nominal)
    check(abs(off) <= 10, f"{label}: fundamental {frequency:.2f} Hz, {off:+.1f} cents from {nominal} Hz")


def play_each_clip(server, driver, clips, work):
    for n, (clip, nominal) in enumerate(zip(clips, NOMINAL_HZ), start=1):
        path = os.path.join(work, f"clip{n}.raw")
        recorder = server.record(path)
        time.sleep(0.3)
        run = subprocess.run(driver_command(driver, clips, [f"{n}@0"]), env=dict(
            server.env, SDL_AUDIODRIVER="pulseaudio"), capture_output=True, text=True,
            timeout=30, preexec_fn=die_with_parent)
        time.sleep(0.2)
        stop(recorder)
        check(results(run.stdout) == ["1"], f"clip {n}: the call returns true")
        check_recording(path, clip, nominal, f"clip {n}")


def survive_server_loss(server, driver, clips, work):
    # Play at 0 s; the server dies at 1.2 s; play at 2.5 s (must fail); a new server is up
    # by about 4.5 s; play at 5.5 s (must sound).
    driver_run = subprocess.Popen(
        driver_command(driver, clips, ["1@0", "1@2500", "1@5500"]),
        env=dict(server.env, SDL_AUDIODRIVER="pulseaudio"), stdout=subprocess.PIPE,
        stderr=subprocess.PIPE, text=True, preexec_fn=die_with_parent)
    try:
        time.sleep(1.2)
        server.kill()
        time.sleep(2.3)
        server.start()
        path = os.path.join(work, "after_restart.raw")
        recorder = server.record(path)
        stdout, _ = driver_run.communicate(timeout=30)
        stop(recorder)
    finally:
        if driver_run.poll() is None:
            driver_run.kill()
    check(results(stdout) == ["1", "0", "1"],
          f"play, play with the server gone, play after its restart: {results(stdout)}")
    check_recording(path, clips[0], NOMINAL_HZ[0], "after the restart")


def main():
    driver, clips = sys.argv[1], sys.argv[2:]
    missing = [c for c in clips if not os.path.exists(c)]
    if missing:
        sys.exit(f"FAIL: clip files missing (written by the clip builder): {missing}")
    with tempfile.TemporaryDirectory(prefix="pulse_e2e_") as work:
        server = PulseServer(work)
        try:
            server.start()
            play_each_clip(server, driver, clips, work)
            survive_server_loss(server, driver, clips, work)
        except Exception:
            with open(os.path.join(work, "server.log"), "rb") as log:
                sys.stderr.write(log.read().decode(errors="replace")[-3000:])
            raise
        finally:
            server.kill()
    print("pulseaudio: passed")


if __name__ == "__main__":
    main()
