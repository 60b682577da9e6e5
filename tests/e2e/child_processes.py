"""The processes a test starts (X servers, window managers, sound servers, the program) must
not outlive it, on any exit path: a CTest time-out kills the test with SIGKILL, and a signal
that a test traps ends what it started before unwinding."""
import ctypes
import os
import signal
import subprocess

PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL("libc.so.6", use_errno=True)
# The process that forks next: a child compares it with its parent.
_forking_pid = os.getpid()


def _note_forking_pid():
    global _forking_pid
    _forking_pid = os.getpid()


os.register_at_fork(before=_note_forking_pid)


def die_with_parent(sig=signal.SIGKILL):
    # Every child of a test gets SIGKILL when the test dies, a time-out's SIGKILL included;
    # a child that cleans up after itself on SIGTERM may ask for that instead.
    _libc.prctl(PR_SET_PDEATHSIG, sig)
    # A parent killed between fork and prctl sends no signal: the child has been handed to
    # another process already.
    if os.getppid() != _forking_pid:
        os._exit(1)


def end_process(process, timeout):
    """Asks the process to end (SIGTERM), and kills it if it has not within timeout seconds."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


# Process groups running now (servers, desktops), for ending them from a signal handler.
_live_groups = set()


def _end_on_sigterm(signum, frame):
    # Ends the groups first, without waiting (the handler may have interrupted a wait for
    # them), so they are gone even if the KeyboardInterrupt is lost in a finalizer, where
    # Python only prints it.
    for group in list(_live_groups):
        try:
            os.killpg(group, signal.SIGKILL)
        except ProcessLookupError:
            pass
    raise KeyboardInterrupt


def exit_on_sigterm():
    """Makes SIGTERM (from kill, or timeout(1)) end every process group at once and then unwind
    the test like Ctrl-C, so that the context managers clean up; unittest stops at
    KeyboardInterrupt but records SystemExit and goes on."""
    signal.signal(signal.SIGTERM, _end_on_sigterm)




class ProcessGroup:
    """The processes of one private desktop or server, in one process group of their own: the
    first started leads it. end() asks each to end, newest first, then kills the group."""

    def __init__(self):
        self.leader = None
        self.processes = []

    def spawn(self, args, **popen_args):
        process = subprocess.Popen(args, preexec_fn=die_with_parent,
                                   process_group=self.leader or 0, **popen_args)
        if self.leader is None:
            self.leader = process.pid
            _live_groups.add(process.pid)
        self.processes.append(process)
        return process

    def end(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    pass
        if self.leader is not None:
            try:
                os.killpg(self.leader, signal.SIGKILL)
            except ProcessLookupError:
                pass
            _live_groups.discard(self.leader)
        for process in self.processes:
            process.wait()


def start_xvfb(group, size):
    """Starts a private X server in the group; returns its display (":N") once it accepts
    clients. -noreset: an X server resets when its last client leaves, and a client that
    connects meanwhile (a window manager, as a probe leaves) is turned away."""
    read_fd, write_fd = os.pipe()
    try:
        group.spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % size,
                     "-nolisten", "tcp", "-noreset"], pass_fds=[write_fd],
                    stderr=subprocess.DEVNULL)
    finally:
        os.close(write_fd)
    # Xvfb writes the display's number once it accepts clients.
    with os.fdopen(read_fd) as pipe:
        number = pipe.readline().strip()
    if not number:
        raise AssertionError("Xvfb did not start")
    return ":" + number
