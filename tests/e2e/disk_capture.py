"""What the program plays, captured through SDL's disk audio driver, with the wall-clock time at
which each part of it was played.

The disk driver renders one 512-sample period, writes it, then sleeps a whole number of
milliseconds (SDL_DISKAUDIODELAY, 11 by default). A period holds 11.61 ms of sound, so the
file's sample clock runs 3 to 6 % fast at the default (sleep plus rendering, measured here at
about 11.25 ms a period) and can never be set to the real rate.
Positions in the file are therefore not taken as times. Instead the driver writes into a FIFO
that a thread here reads; every read is stamped with the monotonic clock, which maps each
period of the file to the moment it was rendered. With a delay of 1 ms a period is rendered
about every 1.1 ms of real time, so a clip start is placed in real time to about a millisecond
while the file runs roughly ten times fast.
"""

import bisect
import os
import tempfile
import threading
import time

import numpy as np

SAMPLE_RATE = 44100
PERIOD = 512
BYTES_PER_SAMPLE = 4


class DiskCapture:
    def __init__(self, delay_ms=None):
        self.delay_ms = delay_ms
        self.work = tempfile.TemporaryDirectory(prefix="tonella_disk_")
        self.path = os.path.join(self.work.name, "output.f32")
        os.mkfifo(self.path)
        self.chunks = []
        self.arrivals = []  # (monotonic time of the read, bytes received up to and with it)
        self.opened = threading.Event()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    @property
    def env(self):
        env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": self.path}
        if self.delay_ms is not None:
            env["SDL_DISKAUDIODELAY"] = str(self.delay_ms)
        return env

    def _read(self):
        # Blocks until the program opens its output; reads until the program closes it.
        fd = os.open(self.path, os.O_RDONLY)
        self.opened.set()
        received = 0
        try:
            while True:
                data = os.read(fd, 1 << 16)
                now = time.monotonic()
                if not data:
                    break
                self.chunks.append(data)
                received += len(data)
                self.arrivals.append((now, received))
        finally:
            os.close(fd)

    def recent_samples(self, seconds):
        """The samples the program has played in about the last `seconds`, while it runs."""
        wanted = int(seconds * SAMPLE_RATE) * BYTES_PER_SAMPLE
        chunks = list(self.chunks)
        total = sum(len(chunk) for chunk in chunks)
        tail, size = [], 0
        for chunk in reversed(chunks):
            tail.append(chunk)
            size += len(chunk)
            if size >= wanted:
                break
        raw = b"".join(reversed(tail))
        # Whole samples only: the stream's samples start at byte 0.
        first = total - len(raw)
        raw = raw[-first % BYTES_PER_SAMPLE:]
        raw = raw[:len(raw) - len(raw) % BYTES_PER_SAMPLE]
        return np.frombuffer(raw, dtype="<f4")[-wanted // BYTES_PER_SAMPLE:]

    def wait_opened(self, timeout=15):
        if not self.opened.wait(timeout):
            raise AssertionError("the program did not open its audio output")

    def finish(self, timeout=10):
        """Waits for the end of the stream (the program must have ended) and returns the
        samples."""
        if not self.opened.is_set():
            # Nobody opened the FIFO: open and close its other end to release the reader.
            os.close(os.open(self.path, os.O_WRONLY | os.O_NONBLOCK))
        self.reader.join(timeout)
        if self.reader.is_alive():
            raise AssertionError("the audio output was not closed")
        self.work.cleanup()
        raw = b"".join(self.chunks)
        usable = len(raw) // BYTES_PER_SAMPLE * BYTES_PER_SAMPLE
        self.samples = np.frombuffer(raw[:usable], dtype="<f4")
        self._times = np.array([t for t, _ in self.arrivals])
        self._ends = np.array([n for _, n in self.arrivals]) // BYTES_PER_SAMPLE
        return self.samples

    def time_of(self, sample):
        """Monotonic time at which the period holding this sample was rendered.

        stdio hands the FIFO a few periods at a time; within such a burst the periods are
        spread evenly back to the previous burst, bounded by the driver's own pace."""
        end_of_period = (sample // PERIOD + 1) * PERIOD
        i = bisect.bisect_left(self._ends, end_of_period)
        if i >= len(self._ends):
            raise ValueError(f"sample {sample} is past the end of the capture")
        arrived = self._times[i]
        if i == 0:
            return arrived
        previous_end, previous_time = self._ends[i - 1], self._times[i - 1]
        periods_after = (self._ends[i] - end_of_period) / PERIOD
        burst_periods = (self._ends[i] - previous_end) / PERIOD
        spacing = min((arrived - previous_time) / burst_periods, self.period_seconds())
        return arrived - periods_after * spacing

    def period_seconds(self):
        """Real time the driver takes per period, measured over the whole capture."""
        if len(self._times) < 2:
            return PERIOD / SAMPLE_RATE
        periods = (self._ends[-1] - self._ends[0]) / PERIOD
        return (self._times[-1] - self._times[0]) / periods
