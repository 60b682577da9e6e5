"""Nothing a test starts outlives it. CTest ends a test that runs over its time with SIGKILL,
which leaves the test no chance to clean up: the desktop (Xvfb, openbox), the program on it and
a sound server must all go with it all the same. Another way out is SIGTERM, which a test that
calls exit_on_sigterm() traps to end its process groups and unwind.

usage: test_harness_cleanup.py PROGRAM
"""
import json
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from child_processes import exit_on_sigterm
from desktop import Desktop
from main_window import MainWindow
from pulse_server import PulseServer

CHILD = sys.argv[1:2] == ["--child"]
if CHILD:
    sys.argv.pop(1)
PROGRAM = sys.argv.pop(1)
GONE_WITHIN = 10.0


def run_child():
    """What a test does before it is killed: a desktop with the program on it and a sound
    server; prints the pids of everything started, then waits to be killed."""
    exit_on_sigterm()
    with PulseServer() as server, Desktop() as desktop:
        window = MainWindow(desktop, PROGRAM, server.env)
        pids = [p.pid for p in desktop.processes] + [p.pid for p in server.processes]
        print(json.dumps({"pids": pids, "program": window.process.pid}), flush=True)
        time.sleep(600)


def running(pid):
    """True while the process exists and is not a zombie waiting for its reaper."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            text = stat.read()
    except (FileNotFoundError, ProcessLookupError):
        return False
    return text[text.rindex(b")") + 2:][:1] != b"Z"


class KilledTest(unittest.TestCase):
    def check_everything_goes(self, end):
        # A child killed outright leaves its temporary folders: they go in one of this test's.
        work = tempfile.TemporaryDirectory(prefix="harness_cleanup_")
        self.addCleanup(work.cleanup)
        child = subprocess.Popen([sys.executable, "-B", os.path.abspath(__file__), "--child",
                                  PROGRAM], stdout=subprocess.PIPE, text=True,
                                 env=dict(os.environ, TMPDIR=work.name))
        try:
            started = json.loads(child.stdout.readline())
            pids = started["pids"]
            self.assertIn(started["program"], pids)
            self.assertTrue(all(running(pid) for pid in pids), "all started")
            end(child)
            child.wait(timeout=GONE_WITHIN)
            deadline = time.monotonic() + GONE_WITHIN
            while any(running(pid) for pid in pids) and time.monotonic() < deadline:
                time.sleep(0.05)
            left = [pid for pid in pids if running(pid)]
            self.assertEqual(left, [], "processes left behind")
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()

    def test_a_test_killed_outright_takes_everything_it_started_with_it(self):
        self.check_everything_goes(lambda child: child.send_signal(signal.SIGKILL))

    def test_a_test_told_to_stop_ends_everything_it_started(self):
        self.check_everything_goes(lambda child: child.send_signal(signal.SIGTERM))


if __name__ == "__main__":
    if CHILD:
        run_child()
    else:
        unittest.main(verbosity=2)
