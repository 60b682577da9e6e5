"""End-to-end tests of the sound service under SDL's disk audio driver, which writes exactly
what would reach the speakers: here 44.1 kHz mono float samples, the stream's own format.

usage: e2e_disk.py first-sample|cut|no-device|refusing-server DRIVER CLIP1.wav ... CLIP6.wav
"""

import os
import re
import socket
import struct
import subprocess
import sys
import tempfile
import threading

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import clip_match  # noqa: E402

RATE = 44100
PERIOD = clip_match.PERIOD
FADE_LIMIT = int(0.005 * RATE)


def run_driver(driver, clips, events, env_changes, tail_ms=1700, prepare=False):
    env = dict(os.environ, **env_changes)
    command = [driver, *(["--prepare"] if prepare else []), "--tail-ms", str(tail_ms), *clips,
               "--", *events]
    result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        raise AssertionError(f"driver failed ({result.returncode}): {result.stderr}")
    starts = [dict(re.findall(r"(\w+)=(\S+)", line))
              for line in result.stdout.splitlines() if line.startswith("start ")]
    return starts, result


def read_f32(path):
    return np.fromfile(path, dtype="<f4").astype(np.float64)


def only_start(written, clip, what):
    starts = clip_match.clip_starts(written, clip)
    check(len(starts) == 1, f"{what} starts once, from its first sample ({starts})")
    return starts[0]


def disk_env(output):
    return {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": output}


def check(condition, message):
    if not condition:
        raise AssertionError(message)
    print("ok:", message)


def first_sample(driver, clips, work):
    output = os.path.join(work, "out.raw")
    # No device is open at the call: it opens off the calling thread, and the clip sounds as
    # soon as it is.
    # The driver stays long enough for the clip and the silence after it even where a busy
    # machine opens the device late.
    starts, _ = run_driver(driver, clips, ["3@0"], disk_env(output), tail_ms=3000)
    check(int(starts[0]["call_us"]) < 100_000, "the call returns before the device is open")
    written = read_f32(output)
    reference = clip_match.played_content(clips[2])
    check(len(written) >= len(reference) + RATE // 4,
          f"the driver wrote the whole clip and the silence after it ({len(written)} samples)")
    # The device may write a block of silence while it starts, so the clip begins with the
    # first or second period.
    lag = only_start(written, reference, "clip 3")
    check(lag in (0, PERIOD) and np.all(written[:lag] == 0.0),
          f"the clip begins with the first or second period (at sample {lag})")
    error = np.max(np.abs(written[lag:lag + len(reference)] - reference))
    check(error < 1e-4, f"clip 3 is written sample for sample from its start (max error {error:.2g})")
    check(np.all(written[lag + len(reference):] == 0.0), "nothing sounds after the clip ends")


def cut(driver, clips, work):
    output = os.path.join(work, "out.raw")
    starts, _ = run_driver(driver, clips, ["1@300", "2@600"], disk_env(output), prepare=True)
    check([s["result"] for s in starts] == ["1", "1"], "both starts succeed")
    written = read_f32(output)
    first, second = clip_match.played_content(clips[0]), clip_match.played_content(clips[1])
    # Positions in the written file: clip 1 starts at `start`, clip 2 at `cut`; clip 1 has
    # played `played` samples when it is cut.
    cut = only_start(written, second, "clip 2")
    start = only_start(written[:cut], first, "clip 1")
    played = cut - start
    check(start % PERIOD == 0 and np.all(written[:start] == 0.0),
          f"clip 1 begins on a period boundary after silence (at sample {start})")
    check(cut % PERIOD == 0, "clip 2 starts on a period boundary")
    requested = (float(starts[1]["at_ms"]) - float(starts[0]["at_ms"])) / 1000.0
    # The cut comes at the second start, not at clip 1's end a second later. The disk driver
    # paces itself in whole milliseconds per period (11 ms for 11.6 ms of audio), and on a
    # busy machine falls behind the clock, so its file is no stopwatch: 0.2 s tells the two.
    tolerance = 0.2
    check(abs(played / RATE - requested) <= tolerance,
          f"clip 2 starts {played / RATE * 1000:.1f} ms into clip 1, asked for "
          f"{requested * 1000:.1f} ms (tolerance {tolerance * 1000:.1f} ms)")
    before = np.max(np.abs(written[start:cut] - first[:played]))
    check(before < 1e-4, f"up to the cut the output is clip 1 from its start (error {before:.2g})")

    rest = written[cut:cut + len(second)]
    check(len(rest) == len(second), "clip 2 plays to its end")
    leftover = rest - second
    tail_error = np.max(np.abs(leftover[FADE_LIMIT:]))
    check(tail_error < 1e-4,
          f"5 ms after the cut only clip 2 sounds, from its first sample (error {tail_error:.2g})")
    faded = leftover[:FADE_LIMIT]
    original = first[played:played + FADE_LIMIT]
    loud = np.abs(original) > 0.02
    gains = faded[loud] / original[loud]
    check(np.all((gains >= 0.0) & (gains <= 1.0)) and np.all(np.diff(gains) <= 1e-6),
          "clip 1 fades out with a falling gain")
    audible = np.flatnonzero(np.abs(faded) > 1e-6)
    ramp_ms = (audible[-1] + 1) / RATE * 1000 if len(audible) else 0.0
    check(1.0 <= ramp_ms <= 5.0, f"clip 1 ramps down over {ramp_ms:.1f} ms, not at once")
    window = slice(cut - RATE // 100, cut + FADE_LIMIT + RATE // 100)
    largest_step = np.max(np.abs(np.diff(written[window])))
    normal_step = max(np.max(np.abs(np.diff(first[played - RATE // 10:played + RATE // 10]))),
                      np.max(np.abs(np.diff(second[:FADE_LIMIT + RATE // 100]))))
    check(largest_step <= 1.05 * normal_step,
          f"no click: largest step at the cut {largest_step:.4f}, normal step {normal_step:.4f}, "
          f"clip 1 level there {np.max(np.abs(original)):.3f}")


def no_device(driver, clips, work):
    output = os.path.join(work, "out.raw")
    cases = {
        "no such audio driver": {"SDL_AUDIODRIVER": "nonexistent"},
        "no PulseAudio server": {"SDL_AUDIODRIVER": "pulseaudio",
                                 "PULSE_SERVER": f"unix:{work}/no-server",
                                 "SDL_DISKAUDIOFILE": output},
    }
    for name, env in cases.items():
        starts, result = run_driver(driver, clips, ["1@0", "2@100"], env, tail_ms=100)
        check([s["result"] for s in starts] == ["0", "0"], f"{name}: the calls return false")
        slowest = max(int(s["call_us"]) for s in starts)
        check(slowest < 1_000_000, f"{name}: the calls return at once (slowest {slowest} us)")
        check(result.stderr.splitlines() == [
            "play_clips_driver: no sound: no sound server answers, and no sound device can be "
            "opened"], f"{name}: one line says why, once ({result.stderr!r})")
    check(not os.path.exists(output), "no audio was written anywhere")


def refusing_server(driver, clips, work):
    """Where the sound server cannot be used at all, the fallback plays: a socket with no
    server, a server that denies the program access (as on a bad cookie), and one that never
    answers."""
    output = os.path.join(work, "out.raw")
    reference = clip_match.played_content(clips[1])
    for name, answer in (("no server", None), ("a server that denies access", "deny"),
                         ("a server that never answers", "silence")):
        path = os.path.join(work, f"server-{answer}")
        listener = None
        if answer is not None:
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            listener.bind(path)
            listener.listen(8)
            if answer == "deny":
                threading.Thread(target=deny_access, args=(listener,), daemon=True).start()
        try:
            env = {"TONELLA_AUDIO_DRIVER": "pulse,sdl", "PULSE_SERVER": f"unix:{path}",
                   **disk_env(output)}
            # The second start comes after the service has given up on the server: at once
            # where the server says no, after the wait for an answer where it says nothing.
            second = "2@5000" if answer == "silence" else "2@1000"
            starts, _ = run_driver(driver, clips, ["1@0", second], env, prepare=True)
        finally:
            if listener is not None:
                listener.close()
        slowest = max(int(s["call_us"]) for s in starts)
        check(slowest < 1_000_000, f"{name}: the calls return at once (slowest {slowest} us)")
        written = read_f32(output)
        only_start(written, reference, f"{name}: clip 2 on the fallback")
        os.remove(output)


def deny_access(listener):
    """Answers each client's first packet (its authentication) with the native protocol's
    error reply "access denied", as a server does for a bad cookie."""
    connections = []
    while True:
        try:
            connection, _ = listener.accept()
        except OSError:
            break
        connections.append(connection)
        # A packet: five 32-bit big-endian words (length, channel, offset, flags), then a tag
        # structure whose first two entries are the command and the tag, each 'L' and a word.
        header = connection.recv(20, socket.MSG_WAITALL)
        if len(header) < 20:
            continue
        body = connection.recv(struct.unpack(">I", header[:4])[0], socket.MSG_WAITALL)
        tag = struct.unpack(">I", body[6:10])[0]
        error, access = 0, 1
        reply = b"L" + struct.pack(">I", error) + b"L" + struct.pack(">I", tag) + \
            b"L" + struct.pack(">I", access)
        connection.sendall(struct.pack(">IIIII", len(reply), 0xFFFFFFFF, 0, 0, 0) + reply)
    for connection in connections:
        connection.close()


def main():
    scenario, driver, clips = sys.argv[1], sys.argv[2], sys.argv[3:]
    missing = [c for c in clips if not os.path.exists(c)]
    if missing:
        sys.exit(f"FAIL: clip files missing (written by the clip builder): {missing}")
    with tempfile.TemporaryDirectory() as work:
        {"first-sample": first_sample, "cut": cut, "no-device": no_device,
         "refusing-server": refusing_server}[scenario](
            driver, clips, work)
    print(f"{scenario}: passed")


if __name__ == "__main__":
    main()
