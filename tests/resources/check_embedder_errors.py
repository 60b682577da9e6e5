"""The resource embedder refuses a bad list with one clear message and exit status 1: no crash,
no exception, no number cut short, and no output written.

usage: check_embedder_errors.py EMBED_RESOURCES
"""
import os
import subprocess
import sys
import tempfile

EMBED = sys.argv[1]

VERSION_HEAD = "1 VERSIONINFO\nFILEVERSION 1,0,0,0\n"
DEEP = 200_000

# (case, list text, what the message must say)
CASES = [
    ("a version block nested 200,000 deep",
     VERSION_HEAD + "{\n" + 'BLOCK "a" {' * DEEP + "}" * DEEP + "\n}\n", "nested more than"),
    ("a listed file that is a folder", 'DATA RCDATA "folder"\n', "is a folder"),
    ("a DWORD past 32 bits", "DATA RCDATA { 4294967296L }\n", "does not fit in 32 bits"),
    ("a number past 64 bits", "DATA RCDATA { 99999999999999999999999L }\n",
     "does not fit in 32 bits"),
    ("a WORD past 16 bits in data", "DATA RCDATA { 70000 }\n", "does not fit in a WORD"),
    ("a WORD past 16 bits in a version value",
     VERSION_HEAD + '{\nBLOCK "VarFileInfo" { VALUE "Translation", 70000, 1200 }\n}\n',
     "does not fit in a WORD"),
    ("a version number past 16 bits", "1 VERSIONINFO\nFILEVERSION 70000,0,0,0\n{\n}\n",
     "does not fit in a WORD"),
]


def main():
    failures = []
    with tempfile.TemporaryDirectory(prefix="embedder_errors_") as work:
        os.mkdir(os.path.join(work, "folder"))
        for name, text, expected in CASES:
            listed = os.path.join(work, "list.rc")
            output = os.path.join(work, "out.cpp")
            with open(listed, "w") as f:
                f.write(text)
            result = subprocess.run([EMBED, listed, output, work], capture_output=True,
                                    text=True, timeout=60)
            lines = result.stderr.splitlines()
            problems = []
            if result.returncode != 1:
                problems.append(f"exit status {result.returncode}")
            if len(lines) != 1 or expected not in lines[0] or not lines[0].startswith(listed):
                problems.append(f"message {result.stderr!r}")
            if os.path.exists(output):
                problems.append("an output was written")
                os.remove(output)
            print(f"{'FAIL' if problems else 'ok'}: {name}: {'; '.join(problems) or lines[0]}")
            if problems:
                failures.append(name)
        # The list itself may not be a folder either.
        result = subprocess.run([EMBED, os.path.join(work, "folder"), output, work],
                                capture_output=True, text=True, timeout=60)
        if result.returncode != 1 or "is a folder" not in result.stderr:
            failures.append("the list is a folder")
            print(f"FAIL: the list is a folder: {result.returncode} {result.stderr!r}")
        else:
            print("ok: the list is a folder:", result.stderr.strip())
    if failures:
        sys.exit(f"{len(failures)} case(s) failed")


if __name__ == "__main__":
    main()
