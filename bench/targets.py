"""How a benchmark hands its figures to bench/report.py: one JSON line per figure on standard
output, marked so that the report tells them from the benchmark's other lines (which go to the
details log). A figure is the program's median over repeated runs, the peer's median measured
in the same invocation (None where there is no peer), the target it is held to, if any, and,
in a comparison with an earlier revision (make bench BASELINE=...), that revision's median
measured in the same invocation."""
import json
import statistics

MARK = "bench-row "


class Target:
    """A target: its text for the table and the test of (program, peer) medians."""

    def __init__(self, text, test):
        self.text = text
        self.test = test

    def met(self, program, peer):
        return bool(self.test(program, peer))


def at_most(limit, unit):
    return Target(f"≤ {limit:g} {unit}", lambda program, peer: program <= limit)


def within(centre, tolerance, unit):
    return Target(f"{centre:g} ± {tolerance:g} {unit}",
                  lambda program, peer: abs(program - centre) <= tolerance)


def peer_times(factor):
    return Target(f"≤ {factor:g}× peer", lambda program, peer: program <= factor * peer)


def no_more_than_peer():
    return Target("≤ peer", lambda program, peer: program <= peer)


def all_of(*targets):
    return Target(" and ".join(t.text for t in targets),
                  lambda program, peer: all(t.test(program, peer) for t in targets))


def median(values):
    return statistics.median(values) if values else None


def figure(section, name, unit, program_runs, peer_runs=None, target=None, digits=1, ratio=True,
           baseline_runs=None):
    """Prints the row of one figure from its runs: the program's and the peer's lists of
    values (peer_runs None when the figure has no peer), and the baseline's where there is
    one. ratio=False where program / peer means nothing (differences near zero)."""
    program = median(program_runs)
    peer = median(peer_runs) if peer_runs is not None else None
    met = None
    if target is not None:
        met = program is not None and (peer is not None or peer_runs is None) and \
            target.met(program, peer)
    print(MARK + json.dumps({
        "section": section, "figure": name, "unit": unit, "digits": digits,
        "program": program, "peer": peer, "runs": len(program_runs),
        "peer_runs": len(peer_runs) if peer_runs is not None else 0,
        "ratio": ratio, "target": target.text if target is not None else None, "met": met,
        "baseline": median(baseline_runs) if baseline_runs is not None else None,
        "baseline_runs": len(baseline_runs) if baseline_runs is not None else 0,
    }, ensure_ascii=False), flush=True)


def note(text):
    """A remark printed under the table, e.g. a measurement that may be off."""
    print(MARK + json.dumps({"note": text}, ensure_ascii=False), flush=True)
