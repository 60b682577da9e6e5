"""Runs each benchmark given (command lines separated by "--") to its end, then fails if any
of them failed, a missed target included.

usage: run_all.py -- COMMAND ARGS... [-- COMMAND ARGS...]...
"""
import os
import subprocess
import sys


def main():
    commands, current = [], None
    for arg in sys.argv[1:]:
        if arg == "--":
            current = []
            commands.append(current)
        elif current is None:
            sys.exit(__doc__)
        else:
            current.append(arg)
    failed = [os.path.basename(command[2] if len(command) > 2 else command[0]) for command in commands
              if subprocess.run(command).returncode != 0]
    if failed:
        print(f"\nfailed or missed a target: {', '.join(failed)}")
        sys.exit(1)


if __name__ == "__main__":
    main()
