"""A benchmark's targets: each is printed met or MISSED, and a missed one makes the benchmark
end with a failure status once it has printed everything."""
import sys

_missed = []


def verdict(name, met):
    """"met" or "MISSED" for the target called name, remembering a miss."""
    if not met:
        _missed.append(name)
    return "met" if met else "MISSED"


def exit_with_verdict():
    if _missed:
        print(f"MISSED: {'; '.join(_missed)}")
        sys.exit(1)
