"""Runs each benchmark given (command lines separated by "--") to its end, gathers the figures
they print (see targets.py) into one table, prints it, and writes it into the performance
section of README.md with the machine it ran on. What the benchmarks print besides their
figures goes to the details log. Fails afterwards if a benchmark failed or a target was
missed; README.md is left as it was when a benchmark failed.

In a comparison with an earlier revision (TONELLA_BASELINE names it, see bench/baseline.py)
the benchmarks that can measure that revision's build too add its figures, and the table gets
a column for them. README.md is then left as it was: the table goes to bench-comparison.md
beside the details log.

usage: report.py --readme README.md --log DETAILS.log -- COMMAND ARGS... [-- COMMAND ARGS...]...
"""
import datetime
import json
import os
import platform
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from child_processes import die_with_parent, end_process, exit_on_sigterm  # noqa: E402
from targets import MARK  # noqa: E402

SECTIONS = ["start-up", "memory", "sound", "repeat", "idle", "close"]
HEADING = "## Performance"
BEGIN = "<!-- make bench writes from here to the end marker; edits in between are lost -->"
END = "<!-- end of what make bench writes -->"
LEGEND = """\
Each figure is the median of its runs (the runs column: the program's, and the peer's where
they differ). The peer is measured in the same invocation, run by run in turn with the program
or side by side with it: for the window figures `bench/peer_window.cpp`, the same main window
written directly in Qt Widgets, with the same title, fonts, controls, menu and About window
(`bench/compare_windows.py` shows the two alike, pixel for pixel); for the sound figures sox's `play -n synth 1.3 pluck E4` and
`paplay` of the decoded clip, each timed from its launch, as the figure's name says. The
recorder of the sound figures leaves the sink's period to the players, as on a desktop with no
recorder: the notes above say which period each ran at. The attack is the first sample at or
above −40 dBFS at the sound server's null sink, and includes the clips' own lead-in of about
5 ms; wake-ups are the voluntary context switches of all the process's threads (of all the
server's processes, for the server's)."""


def parse_commands(args):
    options, commands, current = {}, [], None
    args = iter(args)
    for arg in args:
        if arg == "--":
            current = []
            commands.append(current)
        elif current is not None:
            current.append(arg)
        elif arg in ("--readme", "--log"):
            options[arg[2:]] = next(args, None)
        else:
            sys.exit(__doc__)
    if not commands or None in options.values() or len(options) != 2:
        sys.exit(__doc__)
    return options, commands


def script_name(command):
    scripts = [os.path.basename(arg) for arg in command if arg.endswith(".py")]
    return scripts[0] if scripts else os.path.basename(command[0])


def run_benchmark(command, log):
    """Runs one benchmark; returns its rows, its notes, its exit status and its last lines."""
    name = script_name(command)
    rows, notes, lines = [], [], []
    log.write(f"\n===== {name} =====\n")
    # A benchmark ends what it started on SIGTERM, so that is what it gets if this ends first.
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True, bufsize=1,
                               preexec_fn=lambda: die_with_parent(signal.SIGTERM))
    try:
        for line in process.stdout:
            if line.startswith(MARK):
                record = json.loads(line[len(MARK):])
                (notes if "note" in record else rows).append(record)
            else:
                log.write(line)
                log.flush()
                lines = (lines + [line.rstrip("\n")])[-20:]
        process.wait()
    except BaseException:
        end_process(process, 60)
        raise
    return rows, [record["note"] for record in notes], process.returncode, lines


def value(number, row):
    return "—" if number is None else f"{number:.{row['digits']}f} {row['unit']}"


def ratio_text(row, program, other):
    return (f"{program / other:.2f}×" if row["ratio"] and program is not None
            and other is not None and other > 0 else "—")


def table_lines(rows, baseline=None):
    """The rows as a Markdown table, in the order of SECTIONS, padded to line up; with the
    baseline's column when baseline names one."""
    header = ["figure", "runs", "program", "peer", "program / peer", "target", "result"]
    if baseline:
        header[3:3] = [f"baseline {baseline}", "program / baseline"]
    cells = []
    for row in sorted(rows, key=lambda r: SECTIONS.index(r["section"])):
        program, peer = row["program"], row["peer"]
        runs = str(row["runs"])
        if row["peer_runs"] and row["peer_runs"] != row["runs"]:
            runs += f" / {row['peer_runs']}"
        result = {True: "met", False: "MISSED", None: "—"}[row["met"]]
        line = [row["figure"], runs, value(program, row), value(peer, row),
                ratio_text(row, program, peer), row["target"] or "—", result]
        if baseline:
            line[3:3] = [value(row.get("baseline"), row),
                         ratio_text(row, program, row.get("baseline"))]
        cells.append(line)
    widths = [max(len(line[i]) for line in [header] + cells) for i in range(len(header))]

    def line(fields):
        return "| " + " | ".join(f.ljust(w) for f, w in zip(fields, widths)) + " |"

    return [line(header), line(["-" * w for w in widths])] + [line(c) for c in cells]


def machine(load_before):
    """The machine the figures were measured on, and when."""
    model = "unknown CPU"
    with open("/proc/cpuinfo") as cpuinfo:
        for entry in cpuinfo:
            if entry.startswith("model name"):
                model = entry.split(":", 1)[1].strip()
                break
    with open("/etc/debian_version") as version:
        debian = version.read().strip()
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    return (f"Measured on {now}: {model}, {os.cpu_count()} cores, Linux {platform.release()}, "
            f"Debian {debian}; load average {load_before:.1f} at the start and "
            f"{os.getloadavg()[0]:.1f} at the end.")


def section(table, notes, machine_line):
    parts = [machine_line, "\n".join(table)]
    if notes:
        parts.append("\n".join(f"- {text}" for text in notes))
    parts += [LEGEND, "Regenerate with `make bench`, which measures everything again and "
              "rewrites this section."]
    return f"{BEGIN}\n" + "\n\n".join(parts) + f"\n{END}"


def with_section(readme, content):
    """README text with its performance section's content replaced: between the markers where
    they are, else everything under the heading up to the next one; a section is added at the
    end where there is none."""
    if BEGIN in readme and END in readme:
        start, end = readme.index(BEGIN), readme.index(END) + len(END)
        return readme[:start] + content + readme[end:]
    heading = re.search(rf"^{re.escape(HEADING)}[ \t]*$", readme, re.M)
    if heading is None:
        return readme.rstrip("\n") + f"\n\n{HEADING}\n\n{content}\n"
    following = re.compile(r"^## ", re.M).search(readme, heading.end())
    rest = readme[following.start():] if following else ""
    return readme[:heading.end()] + f"\n\n{content}\n" + ("\n" + rest if rest else "")


def main():
    options, commands = parse_commands(sys.argv[1:])
    exit_on_sigterm()
    load_before = os.getloadavg()[0]
    rows, notes, failed = [], [], []
    with open(options["log"], "w") as log:
        for command in commands:
            name = script_name(command)
            started = time.monotonic()
            got, said, code, last_lines = run_benchmark(command, log)
            rows += got
            notes += said
            print(f"{name}: {len(got)} figures in {time.monotonic() - started:.0f} s", flush=True)
            if code != 0:
                failed.append(name)
                print(f"{name} FAILED (exit status {code}); its last lines:\n  "
                      + "\n  ".join(last_lines), flush=True)
    baseline = os.environ.get("TONELLA_BASELINE") or None
    table = table_lines(rows, baseline)
    print()
    print("\n".join(table))
    if notes:
        print()
    for text in notes:
        print(f"- {text}")
    print(f"\n(what the benchmarks printed besides: {options['log']})")
    if baseline:
        comparison = os.path.join(os.path.dirname(os.path.abspath(options["log"])),
                                  "bench-comparison.md")
        with open(comparison, "w") as f:
            f.write(section(table, notes, machine(load_before)) + "\n")
        print(f"{options['readme']} left as it was in a comparison with {baseline}; the table "
              f"is in {comparison}")
    elif failed:
        print(f"{options['readme']} left as it was: {', '.join(failed)} failed")
    else:
        with open(options["readme"]) as f:
            readme = f.read()
        with open(options["readme"], "w") as f:
            f.write(with_section(readme, section(table, notes, machine(load_before))))
        print(f"written into the performance section of {options['readme']}")
    missed = [row["figure"] for row in rows if row["met"] is False]
    if missed:
        print(f"MISSED: {'; '.join(missed)}")
    if missed or failed:
        sys.exit(1)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        # The benchmark that ran has ended what it started.
        sys.exit("interrupted")
