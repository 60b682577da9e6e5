"""End-to-end test of the sound service through a real PulseAudio server: a private daemon
with a 48 kHz null sink whose monitor parec records. Each of the six clips must arrive whole
and sound its note; then the server is killed mid-run, the service must refuse to play, and
must sound again once a new server is up.

usage: e2e_pulse.py DRIVER CLIP1.wav ... CLIP6.wav
"""

import os
import re
import subprocess
import sys
import tempfile
import time

import numpy as np

import sound_analysis as sa

# The private server is shared with the program's end-to-end tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from pulse_server import SINK_RATE, PulseServer, die_with_parent, stop_recording  # noqa: E402

NOMINAL_HZ = [329.63, 246.94, 196.00, 146.83, 110.00, 82.41]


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
            os.environ, **server.env, SDL_AUDIODRIVER="pulseaudio"), capture_output=True, text=True,
            timeout=30, preexec_fn=die_with_parent)
        time.sleep(0.2)
        stop_recording(recorder)
        check(results(run.stdout) == ["1"], f"clip {n}: the call returns true")
        check_recording(path, clip, nominal, f"clip {n}")


def survive_server_loss(server, driver, clips, work):
    # Play at 0 s; the server dies at 1.2 s; play at 2.5 s (must fail); a new server is up
    # by about 4.5 s; play at 5.5 s (must sound).
    driver_run = subprocess.Popen(
        driver_command(driver, clips, ["1@0", "1@2500", "1@5500"]),
        env=dict(os.environ, **server.env, SDL_AUDIODRIVER="pulseaudio"), stdout=subprocess.PIPE,
        stderr=subprocess.PIPE, text=True, preexec_fn=die_with_parent)
    try:
        time.sleep(1.2)
        server.kill()
        time.sleep(2.3)
        server.start()
        path = os.path.join(work, "after_restart.raw")
        recorder = server.record(path)
        stdout, _ = driver_run.communicate(timeout=30)
        stop_recording(recorder)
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
        with PulseServer() as server:
            try:
                play_each_clip(server, driver, clips, work)
                survive_server_loss(server, driver, clips, work)
            except Exception:
                sys.stderr.write(server.log_tail())
                raise
    print("pulseaudio: passed")


if __name__ == "__main__":
    main()
