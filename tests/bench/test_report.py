"""The benchmark report: the table it prints and the README section it rewrites. Runs no
benchmark."""
import contextlib
import io
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import report  # noqa: E402
import targets  # noqa: E402

SECTION = "NEW CONTENT"
BLOCK = f"{report.BEGIN}\nold table\n{report.END}"


def row(**fields):
    """The row targets.figure prints for these arguments."""
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        targets.figure(**fields)
    line = out.getvalue()
    assert line.startswith(targets.MARK)
    return json.loads(line[len(targets.MARK):])


class ReadmeSection(unittest.TestCase):
    CASES = [
        ("no section: one is added at the end",
         "# T\n\n## Sound\n\ntext\n",
         f"# T\n\n## Sound\n\ntext\n\n{report.HEADING}\n\n{SECTION}\n"),
        ("markers: only what is between them changes",
         f"# T\n\n{report.HEADING}\n\nkept above\n\n{BLOCK}\n\nkept below\n\n## Next\n",
         f"# T\n\n{report.HEADING}\n\nkept above\n\n{SECTION}\n\nkept below\n\n## Next\n"),
        ("heading without markers: its content up to the next heading is replaced",
         f"# T\n\n{report.HEADING}\n\nstale\n\n## Next\n\nkept\n",
         f"# T\n\n{report.HEADING}\n\n{SECTION}\n\n## Next\n\nkept\n"),
        ("heading without markers at the end",
         f"# T\n\n{report.HEADING}\nstale\n",
         f"# T\n\n{report.HEADING}\n\n{SECTION}\n"),
        ("a longer heading is another section",
         f"# T\n\n{report.HEADING} of the old build\n",
         f"# T\n\n{report.HEADING} of the old build\n\n{report.HEADING}\n\n{SECTION}\n"),
    ]

    def test_cases(self):
        for name, before, after in self.CASES:
            with self.subTest(name):
                self.assertEqual(report.with_section(before, SECTION), after)

    def test_a_second_run_replaces_the_first(self):
        once = report.with_section("# T\n", report.section(["| a |"], ["n1"], "machine 1"))
        twice = report.with_section(once, report.section(["| b |"], [], "machine 2"))
        self.assertEqual(twice, report.with_section("# T\n",
                                                    report.section(["| b |"], [], "machine 2")))
        self.assertEqual(twice.count(report.HEADING), 1)
        self.assertNotIn("machine 1", twice)


class Table(unittest.TestCase):
    def cells(self, **fields):
        table = report.table_lines([row(section="start-up", name="f", **fields)])
        return [cell.strip() for cell in table[2].strip("|").split("|")]

    def test_rows(self):
        cases = [
            # program and peer medians, their ratio, a target and whether it is met
            (dict(unit="ms", program_runs=[10, 30, 20], peer_runs=[10, 11, 10],
                  target=targets.peer_times(1.1)),
             ["f", "3", "20.0 ms", "10.0 ms", "2.00×", "≤ 1.1× peer", "MISSED"]),
            (dict(unit="ms", program_runs=[10, 11, 12], peer_runs=[10, 10, 10, 10, 11],
                  target=targets.peer_times(1.1)),
             ["f", "3 / 5", "11.0 ms", "10.0 ms", "1.10×", "≤ 1.1× peer", "met"]),
            # no peer and no target
            (dict(unit="ms", program_runs=[1000.25], digits=2),
             ["f", "1", "1000.25 ms", "—", "—", "—", "—"]),
            # a peer of zero gives no ratio; the target allows what the peer does
            (dict(unit="/s", program_runs=[0, 0, 1], peer_runs=[0, 0, 0],
                  target=targets.no_more_than_peer()),
             ["f", "3", "0.0 /s", "0.0 /s", "—", "≤ peer", "met"]),
            (dict(unit="/s", program_runs=[1, 1, 0], peer_runs=[0, 0, 0],
                  target=targets.no_more_than_peer()),
             ["f", "3", "1.0 /s", "0.0 /s", "—", "≤ peer", "MISSED"]),
            (dict(unit="MiB", program_runs=[1.5], peer_runs=[0.1], ratio=False,
                  target=targets.at_most(1, "MiB")),
             ["f", "1", "1.5 MiB", "0.1 MiB", "—", "≤ 1 MiB", "MISSED"]),
            (dict(unit="ms", program_runs=[998.9], target=targets.within(1000, 1, "ms")),
             ["f", "1", "998.9 ms", "—", "—", "1000 ± 1 ms", "MISSED"]),
            # nothing measured misses its target
            (dict(unit="ms", program_runs=[], peer_runs=[80],
                  target=targets.all_of(targets.peer_times(0.5), targets.at_most(10, "ms"))),
             ["f", "0 / 1", "—", "80.0 ms", "—", "≤ 0.5× peer and ≤ 10 ms", "MISSED"]),
        ]
        for fields, expected in cases:
            with self.subTest(expected):
                self.assertEqual(self.cells(**fields), expected)

    def test_sections_keep_their_order(self):
        rows = [row(section=s, name=s, unit="ms", program_runs=[1])
                for s in ("close", "sound", "start-up")]
        names = [line.split("|")[1].strip() for line in report.table_lines(rows)[2:]]
        self.assertEqual(names, ["start-up", "sound", "close"])


if __name__ == "__main__":
    unittest.main()
