"""What /proc tells about a running process: its memory, the CPU time of all its threads and
how often they went to sleep, and a wait for its end that notices the moment it happens."""
import os
import select
import time


def memory_kib(pid):
    """Resident set and proportional set size (shared pages divided among the processes that
    map them), in KiB, from one read of smaps_rollup."""
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            fields = line.split()
            if fields[0] in ("Rss:", "Pss:"):
                values[fields[0]] = int(fields[1])
    return values["Rss:"], values["Pss:"]


def thread_counters(pid):
    """For each thread of the process: its CPU time in ns (schedstat's run time) and its
    voluntary context switches, each a time the thread went to sleep and so woke again."""
    counters = {}
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return counters
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
                cpu = int(schedstat.read().split()[0])
            with open(f"/proc/{pid}/task/{task}/status") as status:
                switches = next(int(line.split()[1]) for line in status
                                if line.startswith("voluntary_ctxt_switches"))
        except (FileNotFoundError, ProcessLookupError):
            continue
        counters[task] = (cpu, switches)
    return counters


def activity(pids, seconds):
    """CPU milliseconds and wake-ups per second of each process over the next `seconds`, from
    its threads' counters. A thread that ends meanwhile takes its counters with it (Qt's pooled
    threads end 30 s after their last task): it counts one wake-up, the one to end, and the
    rest of what it did in the time is lost."""
    before = [thread_counters(pid) for pid in pids]
    started = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - started
    figures = []
    for pid, then in zip(pids, before):
        now = thread_counters(pid)
        cpu = sum(c - then.get(task, (0, 0))[0] for task, (c, _) in now.items())
        woke = sum(w - then.get(task, (0, 0))[1] for task, (_, w) in now.items())
        woke += len(then.keys() - now.keys())
        figures.append((cpu / 1e6 / elapsed, woke / elapsed))
    return figures


def wait_exit(process, timeout):
    """Waits for the process to end and returns the monotonic time it ended, or None after
    timeout seconds. Popen.wait with a time-out polls up to 50 ms apart; a pidfd is readable
    the moment the process ends."""
    fd = os.pidfd_open(process.pid)
    try:
        ready, _, _ = select.select([fd], [], [], timeout)
        ended = time.monotonic()
    finally:
        os.close(fd)
    if not ready:
        return None
    process.wait()
    return ended
