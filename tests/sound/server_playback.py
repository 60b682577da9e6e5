"""The sound service through a real sound server, started privately: PulseAudio, or PipeWire
with pipewire-pulse and wireplumber. The server's null sink runs at the clips' own rate with
one channel, so what reaches it can be compared with the independent decoder's output sample
for sample, to within one 16-bit step.

usage: server_playback.py pulseaudio|pipewire DRIVER CLIP1.wav ... CLIP6.wav [CLASS ...]
"""
import json
import os
import subprocess
import sys
import tempfile
import time
import unittest

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import clip_match  # noqa: E402
from child_processes import end_process  # noqa: E402
from pipewire_server import PipeWireServer  # noqa: E402
from pulse_server import PulseServer  # noqa: E402
from sound_server import SINK, die_with_parent, exit_on_sigterm, stop_recording  # noqa: E402

SERVERS = {"pulseaudio": PulseServer, "pipewire": PipeWireServer}
SERVER = SERVERS[sys.argv.pop(1)]
DRIVER = sys.argv.pop(1)
CLIP_PATHS = [sys.argv.pop(1) for _ in range(6)]
RATE = 44100
# The program's desktop id, which names its mixer entry.
APP_ID = os.environ["TONELLA_APP_ID"]
FADE = 4 * RATE // 1000
# The service hands its decoder's samples to the server at 16 bits (as played_content has the
# reference decoder's); a float sink at their own rate passes them on unchanged. The two decoders
# (libmad in the service, the mpg123 program here) agree to within a millionth of full scale, so
# at 16 bits a sample lying at a rounding boundary may come out one step apart, never more.
EXACT = 1.5 / 32768
# The longest cycle of a server's graph: the most audio a missed cycle loses.
CYCLE = 1024


def setUpModule():
    global CLIPS
    CLIPS = {n: clip_match.played_content(path) for n, path in enumerate(CLIP_PATHS, start=1)}


class Driver:
    """The sound service in a process of its own, told which clip to start when."""

    def __init__(self, env):
        self.process = subprocess.Popen(
            [DRIVER, "--prepare", *CLIP_PATHS], env=env, stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, preexec_fn=die_with_parent)

    def press(self, clip):
        """Starts a clip; returns the start line's fields."""
        try:
            self.process.stdin.write(f"{clip}\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            _, err = self.close()
            raise AssertionError(f"the driver ended with {self.process.returncode}: {err}")
        line = self.process.stdout.readline()
        fields = dict(field.split("=") for field in line.split()[1:])
        return {key: float(value) for key, value in fields.items()}

    def close(self):
        if getattr(self, "ended", None) is not None:
            return self.ended
        self.ended = self._end()
        return self.ended

    def _end(self):
        if self.process.poll() is None:
            try:
                out, err = self.process.communicate(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                out, err = self.process.communicate()
        else:
            out, err = self.process.communicate()
        return out, err


def exact_start(recording, clip, search_from=0, dropouts=0):
    """Where the clip starts in the recording, sample for sample, from search_from on; None
    when it is nowhere there whole. With dropouts > 0, up to that many runs of the clip, each
    at most one graph cycle long, may have come out as digital silence in their place: what a
    server that missed a cycle loses. Anything else that differs (other samples, a shift in
    time, a longer gap) still fails."""
    span = recording[search_from:]
    if len(span) < len(clip):
        return None
    size = 1 << int(np.ceil(np.log2(len(span) + len(clip))))
    correlation = np.fft.irfft(np.fft.rfft(span, size) * np.conj(np.fft.rfft(clip, size)), size)
    correlation = correlation[:len(span) - len(clip) + 1]
    # Where the clip lies whole, the correlation comes to nearly the clip's own energy; another
    # sound mixed in (a clip fading out under it) may make the peak elsewhere. The clip may be
    # there more than once, each copy as good a match: the earliest that holds is the one.
    energy = np.dot(clip, clip)
    candidates = np.flatnonzero((correlation >= 0.99 * np.max(correlation))
                                | (correlation >= 0.9 * energy))
    for lag in candidates[:2000]:
        lost = lost_runs(span[lag:lag + len(clip)], clip)
        if lost is not None and len(lost) <= dropouts:
            return search_from + int(lag)
    return None


def lost_runs(recorded, clip):
    """(offset, length) of each run where the recording differs from the clip by digital
    silence no longer than a cycle; None if any sample differs otherwise."""
    differs = np.abs(recorded - clip) >= EXACT
    if np.any(recorded[differs] != 0.0):
        return None
    edges = np.flatnonzero(np.diff(np.concatenate(([0], differs.astype(np.int8), [0]))))
    runs = list(zip(edges[::2], edges[1::2] - edges[::2]))
    if any(length > CYCLE for _, length in runs):
        return None
    return runs


def preload_list(program, library):
    """LD_PRELOAD for running the program with the library preloaded: a build with the
    sanitizers has their runtimes linked in, which must come before anything preloaded."""
    linked = subprocess.run(["ldd", program], capture_output=True, text=True, check=True).stdout
    runtimes = [line.split("=>")[1].split()[0] for line in linked.splitlines()
                if "=>" in line and line.split()[0].startswith(("libasan.", "libubsan."))]
    return " ".join([*runtimes, library])


class ServerTest(unittest.TestCase):
    # The tests of a class share one server, put back as it was before each (see
    # SoundServer.reset); a class whose tests freeze, kill or restart it gets a fresh one for
    # each test instead.
    FRESH_SERVER = False

    @classmethod
    def setUpClass(cls):
        cls.shared = None
        if not cls.FRESH_SERVER:
            cls.shared = SERVER(rate=RATE, channels=1).__enter__()
            cls.addClassCleanup(cls.shared.__exit__, None, None, None)
            cls.server_modules = cls.shared.modules()

    def setUp(self):
        self.work = tempfile.TemporaryDirectory(prefix="server_playback_")
        self.addCleanup(self.work.cleanup)
        if self.shared is None:
            self.server = SERVER(rate=RATE, channels=1).__enter__()
            self.addCleanup(self.server.__exit__, None, None, None)
        else:
            self.server = self.shared
            type(self).server_modules = self.server.reset(self.server_modules)
        self.recorder = None

    def driver(self):
        driver = Driver(self.server.client_env)
        self.addCleanup(driver.close)
        return driver

    def record(self):
        path = os.path.join(self.work.name, f"sink{time.monotonic_ns()}.f32")
        self.recorder = self.server.record(path)
        self.xruns_at_record = self.server.xruns()
        self.addCleanup(stop_recording, self.recorder)
        return path

    def recording(self, path):
        # Whatever is still on its way from the server's monitor arrives within this.
        time.sleep(0.3)
        stop_recording(self.recorder)
        return np.fromfile(path, dtype="<f4").astype(np.float64)

    def missed_since_record(self):
        return self.server.xruns() - self.xruns_at_record

    def wait_until_clip_ended(self, clip):
        time.sleep(len(CLIPS[clip]) / RATE + 0.3)

    def assert_fed_in_time(self, underruns_before):
        """The program's stream never ran dry while it had more to play. The program writes
        each clip whole before it lets the stream go, and asks for a drain with it, so the
        server may find the stream dry only at a clip's end, draining; a report of it found
        dry with no drain asked for is the program's own underrun, whatever else the server
        missed meanwhile. The program's stream is the only one that plays here."""
        report = self.server.underrun_report(underruns_before)
        if report is not None:
            self.fail(report)

    def unless_the_server_drops_audio(self, attempt, check):
        """Plays and records with attempt(), then checks what it returns with
        check(result, dropouts), where dropouts is how many cycles the server reported it
        missed meanwhile: PipeWire does that on a machine whose virtual processors stall its
        real-time threads, and each missed cycle may turn a run of the audio into silence.
        An underrun of the program's own stream fails at once. A check that fails all the
        same is tried again, twice at most, when cycles were missed and the program's stream
        did not run dry: a lost run can fall where no check can tell it from a fault (on a
        cut)."""
        for tries in range(3):
            missed = self.server.xruns()
            underruns = len(self.server.underruns())
            result = attempt()
            dropouts = self.server.xruns() - missed
            self.assert_fed_in_time(underruns)
            try:
                return check(result, dropouts)
            except AssertionError as failure:
                if dropouts == 0 or tries == 2:
                    raise
                print(f"\n  {failure.args[0].splitlines()[-1]}, with {dropouts} cycles missed by "
                      "the server: once more", end="")

    def assert_sounded(self, recording, clip):
        """The clip's first tenth of a second arrived sample for sample: the start sounded."""
        head = CLIPS[clip][:RATE // 10]
        dropouts = self.missed_since_record()
        if exact_start(recording, head, dropouts=dropouts) is None:
            # What did arrive, to tell a start that never sounded from one that came broken,
            # and the server's own account of the time.
            audible = np.flatnonzero(np.abs(recording) >= 0.01)
            self.fail(f"clip {clip} sounded: {len(recording) / RATE:.2f} s recorded, "
                      + (f"sound from {audible[0] / RATE:.3f} s to {audible[-1] / RATE:.3f} s"
                         if len(audible) else "all of it silent")
                      + f", {dropouts} cycles missed by the server; its log ends:\n"
                      + self.server.log_tail(1500))

    def assert_each_press_plays_whole(self, presses):
        """Presses each clip in turn once the one before has ended; each arrives whole."""
        driver = self.driver()

        def play_all():
            path = self.record()
            for n in presses:
                driver.press(n)
                self.wait_until_clip_ended(n)
            return self.recording(path)

        def check(recording, dropouts):
            self.assert_played_in_order(recording, presses, dropouts)

        self.unless_the_server_drops_audio(play_all, check)

    def assert_played_in_order(self, recording, presses, dropouts):
        """Each pressed clip arrived whole, sample for sample, one after the other, with
        nothing but silence between them: no other clip, no tail, no gap but those the
        server's missed cycles explain."""
        search_from = 0
        previous = None
        for n in presses:
            start = exact_start(recording, CLIPS[n], search_from, dropouts)
            self.assertIsNotNone(start, f"clip {n} did not arrive whole "
                                        f"({dropouts} cycles missed by the server)")
            if previous is not None:
                # A press held up by a busy machine may start its clip soon after the one
                # before ends; only what lies between them has to be silent.
                after = recording[search_from:min(search_from + RATE // 10, start)]
                self.assertEqual(np.max(np.abs(after), initial=0.0), 0.0, f"after clip {previous}")
            before = recording[max(search_from, start - RATE // 10):start]
            self.assertEqual(np.max(np.abs(before), initial=0.0), 0.0, f"before clip {n}")
            search_from = start + len(CLIPS[n])
            previous = n
        after = recording[search_from:search_from + RATE // 10]
        self.assertEqual(np.max(np.abs(after), initial=0.0), 0.0, f"after clip {previous}")


class WholeClips(ServerTest):
    def test_each_clip_arrives_whole_sample_for_sample(self):
        self.assert_each_press_plays_whole(range(1, 7))


class CutClips(ServerTest):
    def test_a_new_start_cuts_the_old_clip_with_a_short_fade(self):
        driver = self.driver()
        self.unless_the_server_drops_audio(lambda: self.cut_one(driver, 0.3), self.check_cut)

    def test_on_pulseaudio_cuts_fade_the_old_clip_from_their_first_sample(self):
        # PulseAudio tells how long its sink plays before it reads the stream again, so a cut
        # goes where the sink reads next, or a read further on, wherever the press falls among
        # the sink's reads: the old clip fades from the cut's first sample on. A cut written
        # where the sink has already read loses the start of its fade. On a busy machine the
        # server may take the write in late now and then, so most cuts, not all, must be
        # exact. PipeWire tells nothing of when its graph's next cycle comes, and one that
        # comes while the write travels may take the first part of the fade's place.
        if SERVER is not PulseServer:
            self.skipTest("PipeWire does not tell when it reads next")
        driver = self.driver()
        exact = []
        for gap in (0.3, 0.2113, 0.4271, 0.3389, 0.2557, 0.3702):
            with self.subTest(gap=gap):
                exact.append(self.unless_the_server_drops_audio(
                    lambda: self.cut_one(driver, gap), self.check_cut))
        self.assertGreaterEqual(exact.count(True), 4,
                                f"clip 1 fades from the first sample of clip 2 on: {exact}")

    def cut_one(self, driver, gap):
        path = self.record()
        first = driver.press(1)
        time.sleep(gap)
        second = driver.press(2)
        self.wait_until_clip_ended(2)
        return first, second, self.recording(path)

    def test_of_starts_in_quick_succession_the_last_plays_on_whole(self):
        # The second start goes to the quiet stream; the third and fourth find neither stream
        # quiet (one sounding, one fading) and cut in place.
        driver = self.driver()

        def cut_thrice():
            path = self.record()
            driver.press(1)
            time.sleep(0.3)
            last = [driver.press(n) for n in (2, 3, 4)][-1]
            self.wait_until_clip_ended(4)
            return last, self.recording(path)

        def check(played_out, dropouts):
            _, recording = played_out
            start = exact_start(recording, CLIPS[1][:RATE // 10], dropouts=dropouts)
            self.assertIsNotNone(start, "clip 1 did not start")
            tail = self.alone_from_some_point(recording, CLIPS[4], dropouts)
            self.assertIsNotNone(tail, "clip 4 did not play on whole, alone")
            begins, _ = tail
            self.assertAlmostEqual((begins - start) / RATE, 0.3, delta=0.1,
                                   msg="clip 4 begins when it was asked for")
            after = recording[begins + len(CLIPS[4]):]
            self.assertEqual(np.max(np.abs(after), initial=0.0), 0.0, "nothing sounds after it")

        self.unless_the_server_drops_audio(cut_thrice, check)

    def alone_from_some_point(self, recording, clip, dropouts):
        """(where the clip begins, from where on it sounds alone) in the recording: alone to
        its end from a point within a quarter of a second of its start; None if nowhere."""
        for alone_from in (FADE, RATE // 50, RATE // 10, RATE // 4):
            tail = exact_start(recording, clip[alone_from:], dropouts=dropouts)
            if tail is not None:
                return tail - alone_from, alone_from
        return None

    def check_cut(self, played_out, dropouts):
        """Checks a cut; returns whether clip 1 fades from clip 2's first sample on."""
        first, second, recording = played_out
        old, new = CLIPS[1], CLIPS[2]
        # Clip 2 alone from some point on, to its end: from where the old clip has faded out.
        # A start on a quiet stream begins at once, while the old clip goes on for a moment on
        # its own stream before fading; a start written over the old clip fades it from its
        # first sample. Either way the old clip is gone a fade's length after it begins to fade.
        found = self.alone_from_some_point(recording, new, dropouts)
        self.assertIsNotNone(found, "clip 2 did not arrive whole after the old clip faded")
        begins, alone_from = found
        tail = begins + alone_from
        # Before clip 2 begins, clip 1 from its start, sample for sample.
        start = exact_start(recording[:begins], old[:RATE // 10], dropouts=dropouts)
        self.assertIsNotNone(start, "clip 1 did not start")
        played = begins - start
        lost = lost_runs(recording[start:begins], old[:played])
        self.assertTrue(lost is not None and len(lost) <= dropouts,
                        "clip 1 sounds unbroken up to the start of clip 2")
        # Under clip 2's first samples, what is left is clip 1 going on from where it was, then
        # under a falling gain. Should the server have read part of the fade's place before the
        # write came, the fade begins part way down its ramp; either way no step may be larger
        # than the two clips make on their own there, or the cut clicks.
        under = recording[begins:tail] - new[:alone_from]
        going_on = old[played:played + alone_from]
        fade_at = int(np.argmax(np.abs(under - going_on) >= EXACT))
        gains = np.arange(FADE, 0, -1) / (FADE + 1)
        exact_fade = any(
            np.max(np.abs(under[at:at + FADE] - going_on[at:at + FADE] * gains)) < EXACT
            and np.max(np.abs(under[at + FADE:]), initial=0.0) < EXACT
            for at in range(max(fade_at - 3, 0), fade_at + 1))
        fade_end = fade_at + FADE
        around = recording[begins - RATE // 100:begins + fade_end + RATE // 100]
        largest_step = np.max(np.abs(np.diff(around)))
        both = new[:fade_end + RATE // 100].copy()
        overlap = min(fade_end, len(going_on))
        both[:overlap] += going_on[:overlap]
        normal_step = max(np.max(np.abs(np.diff(old[played - RATE // 10:played + fade_end]))),
                          np.max(np.abs(np.diff(both))))
        # Clip 2 begins when its start was asked for, and clip 1 fades soon after, give or
        # take the difference of the two starts' latencies (a start from silence wakes the
        # server's graph first); a cut at the old clip's end would be a second late.
        asked = (second["mono_ns"] - first["mono_ns"]) / 1e9
        print(f"\n  clip 2 begins {played / RATE * 1000:.1f} ms into clip 1, asked at "
              f"{asked * 1000:.1f} ms; clip 1 fades {fade_at / RATE * 1000:.1f} ms later, "
              f"{'sample-exact' if exact_fade else 'begun late'}; largest step "
              f"{largest_step:.4f} against {normal_step:.4f}", end="")
        self.assertLessEqual(largest_step, 1.05 * normal_step, "the cut clicks")
        # A new clip's attack can hide a step of the old one, so the fade itself is looked
        # for: where clip 1 stops going on as it was, it goes on under a falling gain, not
        # straight to nothing (a fade begun late still has most of its ramp to go).
        ramp = slice(fade_at, fade_at + FADE // 2)
        self.assertGreater(np.max(np.abs(under[ramp]), initial=0.0),
                           0.25 * np.max(np.abs(going_on[ramp]), initial=0.0),
                           "clip 1 stops dead instead of fading out")
        self.assertAlmostEqual(played / RATE, asked, delta=0.1,
                               msg=f"clip 2 starts {played / RATE * 1000:.1f} ms into clip 1, "
                                   f"asked for at {asked * 1000:.1f} ms")
        self.assertLess(fade_at / RATE, 0.1, "clip 1 fades soon after clip 2 begins")
        return exact_fade


class BusyMachine(ServerTest):
    # The service hands each clip whole to the server, so no thread of it has to run in
    # time for the note to go on: with every core busy the clips still arrive whole.
    def test_clips_arrive_without_a_gap_while_every_core_is_busy(self):
        stress = subprocess.Popen(["stress-ng", "--cpu", "4", "--quiet"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  preexec_fn=die_with_parent)

        def stop_stress():
            end_process(stress, 10)

        self.addCleanup(stop_stress)
        time.sleep(1.0)
        self.assert_each_press_plays_whole((1, 2, 3, 4, 5, 6, 1, 6))
        stop_stress()


def context_switches(pid):
    """Voluntary and involuntary context switches of all the process's threads together."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as status:
                for line in status:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total


class Idle(ServerTest):
    # Nothing of the service runs while nothing sounds: no timer, no callback, no poll. A
    # service that polled even once a second would show ten times this.
    MOST_WAKEUPS = 2
    SECONDS = 10

    def wakeups(self, driver):
        before = context_switches(driver.process.pid)
        time.sleep(self.SECONDS)
        return context_switches(driver.process.pid) - before

    def test_nothing_runs_before_the_first_start_or_after_a_clip_has_ended(self):
        driver = self.driver()
        time.sleep(1.0)
        before_any = self.wakeups(driver)
        driver.press(3)
        self.wait_until_clip_ended(3)
        time.sleep(0.5)
        after_clip = self.wakeups(driver)
        print(f"\n  wake-ups in {self.SECONDS} s: {before_any} before the first start, "
              f"{after_clip} after a clip")
        self.assertLessEqual(before_any, self.MOST_WAKEUPS)
        self.assertLessEqual(after_clip, self.MOST_WAKEUPS)


    def test_while_nothing_sounds_the_sink_may_suspend(self):
        # A desktop's server suspends a sink nothing plays to after a few seconds (PulseAudio
        # with its default module-suspend-on-idle, PipeWire's session manager); the program's
        # stream, connected but quiet, must not keep it running.
        if SERVER is PulseServer:
            loaded = self.server.pactl("load-module", "module-suspend-on-idle", "timeout=2")
            self.assertEqual(loaded.returncode, 0, loaded.stderr)
        driver = self.driver()
        driver.press(3)
        self.wait_until_clip_ended(3)
        self.assertEqual(len(Mixer.streams(self)), 1, "the program is still connected")
        deadline = time.monotonic() + 15
        while True:
            sinks = self.server.pactl("list", "short", "sinks").stdout
            if "SUSPENDED" in sinks:
                break
            if time.monotonic() > deadline:
                self.fail(f"the sink did not suspend: {sinks}")
            time.sleep(0.25)


class Mixer(ServerTest):
    # The notes play on one stream of the service's: the desktop's mixer shows one entry for the
    # program, idle and after cuts, and what the user sets there holds for every later note.
    def streams(self):
        listed = self.server.pactl("-f", "json", "list", "sink-inputs")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        return [stream for stream in json.loads(listed.stdout)
                if stream["properties"].get("application.name") == "Tonella"]

    def only_stream(self, when):
        streams = self.streams()
        self.assertEqual(len(streams), 1, f"one mixer entry {when}: {streams}")
        return streams[0]

    def test_the_program_has_one_mixer_entry_idle_and_after_cuts(self):
        driver = self.driver()
        driver.press(1)
        self.wait_until_clip_ended(1)
        stream = self.only_stream("after a clip")
        result = self.server.pactl("set-sink-input-volume", str(stream["index"]), "30%")
        self.assertEqual(result.returncode, 0, result.stderr)
        for n in (2, 3, 4):
            driver.press(n)
            time.sleep(0.2)
        self.wait_until_clip_ended(4)
        after_cuts = self.only_stream("after cuts")
        self.assertEqual(after_cuts["index"], stream["index"], "the same entry")
        self.assertEqual(after_cuts["volume"]["mono"]["value_percent"], "30%",
                         "the volume set in the mixer holds")
        # The entry names the program as its desktop entry does, with its icon, and a role
        # that no server policy for music or event sounds lowers or mutes.
        properties = after_cuts["properties"]
        for name, value in (("application.id", APP_ID), ("application.icon_name", APP_ID),
                            ("media.role", "production")):
            self.assertEqual(properties.get(name), value, name)
        _, err = driver.close()
        self.assertNotIn("no sound", err, "nothing said while the server answers")


class TroubleTest(ServerTest):
    # Each test freezes, kills or restarts its server.
    FRESH_SERVER = True
    # A start never waits for the server: it returns within this even when the server is
    # frozen (a wait for it would last 30 s, libpulse's time-out).
    CALL_LIMIT_US = 500_000


class LongFreeze(TroubleTest):
    # The most that may be heard of a start made while the server was frozen (its clip lasts
    # over a second).
    MOST_OF_A_STALE_START = 0.25
    # Longer than libpulse waits for an answer (30 s): a start that outlives the questions asked
    # about it is no longer watched by them.
    FREEZE = 35.0

    def test_a_start_made_while_the_server_is_frozen_does_not_sound_when_it_goes_on(self):
        # A note that comes seconds after its press is worse than none: the start is dropped.
        # PulseAudio's null sink, once it goes on, renders the time it missed as fast as it
        # can: the server's few milliseconds between taking the start and taking its
        # withdrawal would become most of a clip of sound. A sound card's sink does not catch
        # up; here the sink is held suspended over the freeze and let go a moment after it.
        holds_sink = SERVER is PulseServer
        driver = self.driver()
        path = self.record()
        driver.press(1)
        self.wait_until_clip_ended(1)
        if holds_sink:
            self.suspend_sink(True)
        self.server.freeze()
        frozen = driver.press(2)
        self.assertLess(frozen["call_us"], self.CALL_LIMIT_US, "the call returned at once")
        time.sleep(self.FREEZE)
        self.server.thaw()
        time.sleep(1.0)
        if holds_sink:
            self.suspend_sink(False)
            # Time for a start still standing to play whole before clip 3 could cut it.
            time.sleep(2.0)
        driver.press(3)
        self.wait_until_clip_ended(3)
        recording = self.recording(path)
        self.assert_sounded(recording, 3)
        # Between clips 1 and 3, nothing of clip 2 but, at most, its first moments: a server
        # that goes on under a heavy load may play those before it reads that they are dropped.
        first = exact_start(recording, CLIPS[1][:RATE // 10])
        third = exact_start(recording, CLIPS[3][:RATE // 10])
        self.assertIsNotNone(first, "clip 1 sounded")
        between = recording[first + len(CLIPS[1]):third]
        sounding = np.flatnonzero(np.abs(between) > 0)
        heard = (sounding[-1] - sounding[0] + 1) / RATE if len(sounding) else 0.0
        print(f"\n  after the freeze, {heard * 1000:.0f} ms of sound before clip 3", end="")
        self.assertLess(heard, self.MOST_OF_A_STALE_START,
                        "the start made while the server was frozen sounded when it went on")

    def suspend_sink(self, suspend):
        done = self.server.pactl("suspend-sink", SINK, "1" if suspend else "0")
        self.assertEqual(done.returncode, 0, done.stderr)


class ServerTrouble(TroubleTest):

    def test_a_frozen_server_holds_up_no_start_and_the_first_start_after_its_restart_sounds(self):
        self.server.freeze()
        driver = self.driver()
        time.sleep(0.5)
        for n in (1, 2):
            start = driver.press(n)
            self.assertLess(start["call_us"], self.CALL_LIMIT_US, "the call returned at once")
            self.assertEqual(start["result"], 0, "nothing could be played")
        self.server.kill()
        self.server.start()
        path = self.record()
        driver.press(3)
        self.wait_until_clip_ended(3)
        self.assert_sounded(self.recording(path), 3)

    def test_with_no_server_at_start_the_first_start_after_one_came_sounds(self):
        # With the server the only output, the service has none left once it found no server;
        # a press looks for one again.
        self.server.kill()
        driver = Driver(dict(self.server.client_env, TONELLA_AUDIO_DRIVER="pulse"))
        self.addCleanup(driver.close)
        time.sleep(1.0)
        self.assertEqual(driver.press(1)["result"], 0, "nothing could be played")
        self.server.start()
        path = self.record()
        driver.press(2)
        self.wait_until_clip_ended(2)
        self.assert_sounded(self.recording(path), 2)
        _, err = driver.close()
        said = [line for line in err.splitlines() if "no sound" in line]
        self.assertEqual(len(said), 1, f"the silent press is said, once: {err!r}")

    def test_the_first_start_after_the_server_came_back_sounds(self):
        driver = self.driver()
        path = self.record()
        driver.press(1)
        self.wait_until_clip_ended(1)
        self.assert_sounded(self.recording(path), 1)

        # Whether the service has noticed the loss yet or not, the call returns at once.
        # The first press that cannot sound says so, once for the whole outage.
        self.server.kill()
        for n in (2, 5):
            gone = driver.press(n)
            self.assertLess(gone["call_us"], self.CALL_LIMIT_US)
            time.sleep(0.5)
        self.server.start()
        path = self.record()
        driver.press(4)
        self.wait_until_clip_ended(4)
        self.assert_sounded(self.recording(path), 4)
        # A new outage is said again.
        self.server.kill()
        time.sleep(0.5)
        driver.press(6)
        time.sleep(0.5)
        _, err = driver.close()
        said = [line for line in err.splitlines() if "no sound" in line]
        self.assertEqual(len(said), 2, f"one line per outage: {err!r}")
        for line in said:
            self.assertRegex(line, r"^play_clips_driver: no sound: the sound server cannot be "
                                   r"reached \(.+\)$")

    def test_without_libpulse_the_fallback_plays(self):
        # Where libpulse cannot be loaded, no server can be spoken to through it: the output
        # goes to the fallback, as on a machine with no server. Here the fallback's own
        # back end (SDL's, which brings libpulse in as a dependency of its client library)
        # still reaches the server, so what it plays can be heard.
        env = dict(self.server.client_env,
                   LD_PRELOAD=preload_list(DRIVER, os.environ["TONELLA_NO_LIBPULSE_PRELOAD"]))
        driver = Driver(env)
        self.addCleanup(driver.close)
        time.sleep(0.5)
        # The fallback keeps only a few periods queued, so a busy machine may break its note
        # up; the rule is that it plays at all, so a broken one is pressed again.
        errors = []
        for _ in range(3):
            path = self.record()
            driver.press(3)
            self.wait_until_clip_ended(3)
            errors.append(self.error_of_head(self.recording(path), 3))
            if errors[-1] < 1e-4:
                break
        # The server's own account: the program's stream there is SDL's, not the service's.
        names = [stream["properties"].get("media.name")
                 for stream in json.loads(self.server.pactl("-f", "json", "list",
                                                            "sink-inputs").stdout)
                 if stream["properties"].get("application.name") == "Tonella"]
        self.assertTrue(names and "Note" not in names,
                        f"the clip went through the fallback over SDL (streams {names})")
        # The fallback mixes in floats from the 16-bit samples: within a ten-thousandth.
        self.assertLess(min(errors), 1e-4, f"clip 3 sounded, as it is (errors {errors})")

    def error_of_head(self, recording, clip):
        """The largest difference between the clip's first tenth of a second and where it
        fits the recording best."""
        head = CLIPS[clip][:RATE // 10]
        if len(recording) <= len(head):
            return np.inf
        size = 1 << int(np.ceil(np.log2(len(recording) + len(head))))
        correlation = np.fft.irfft(np.fft.rfft(recording, size) *
                                   np.conj(np.fft.rfft(head, size)), size)
        lag = int(np.argmax(correlation[:len(recording) - len(head) + 1]))
        return float(np.max(np.abs(recording[lag:lag + len(head)] - head)))

    def test_a_start_the_server_leaves_standing_is_played_on_a_new_stream(self):
        # A stream the server has stopped taking samples from (as PipeWire now and then
        # leaves one on a busy machine, with nothing in its log) is made here by moving it to
        # a sink that is suspended. The start must still sound: on a new stream, at the
        # default sink. PipeWire's null sink plays on while suspended, so only PulseAudio
        # can stand a stream still this way.
        if SERVER is not PulseServer:
            self.skipTest("a suspended null sink goes on playing")
        driver = self.driver()
        driver.press(1)
        self.wait_until_clip_ended(1)
        standby = "tonella_standby"
        for command in (("load-module", "module-null-sink", f"sink_name={standby}",
                         f"rate={RATE}", "channels=1"),
                        *(("move-sink-input", stream, standby) for stream in self.stream_indices()),
                        ("suspend-sink", standby, "1")):
            result = self.server.pactl(*command)
            self.assertEqual(result.returncode, 0, f"pactl {' '.join(command)}: {result.stderr}")
        path = self.record()
        pressed = driver.press(2)
        self.assertEqual(pressed["result"], 1, "the start was taken")
        self.wait_until_clip_ended(2)
        self.assert_sounded(self.recording(path), 2)

    def stream_indices(self):
        inputs = self.server.pactl("list", "short", "sink-inputs").stdout.split("\n")
        streams = [line.split()[0] for line in inputs if line.strip()]
        self.assertTrue(streams, "the service has its streams")
        return streams


if __name__ == "__main__":
    exit_on_sigterm()
    unittest.main(verbosity=2)
