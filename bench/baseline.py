"""Builds an earlier revision of the program for `make bench BASELINE=REV`, so that the
benchmarks measure it beside the current build in the same run: the revision's files go into
BUILD/baseline/src (exported with git archive, so that the repository's worktrees stay as they
are) and are built in BUILD/baseline/build with the current build's type. Exporting the same
revision again is skipped and the build is then incremental.

usage: baseline.py REV BUILD JOBS
Prints, as its last line, the full commit it built.
"""
import os
import shutil
import subprocess
import sys

# What the benchmarks that compare with a baseline run of it: the sound service's driver (the
# sound benchmark; the others measure the current build alone).
TARGETS = ["play_clips_driver"]


def build_type(build):
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as cache:
            for line in cache:
                if line.startswith("CMAKE_BUILD_TYPE:"):
                    return line.split("=", 1)[1].strip() or "RelWithDebInfo"
    except FileNotFoundError:
        pass
    return "RelWithDebInfo"


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    revision, build, jobs = sys.argv[1:]
    repository = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    resolved = subprocess.run(["git", "-C", repository, "rev-parse", "--verify",
                               f"{revision}^{{commit}}"], capture_output=True, text=True)
    if resolved.returncode != 0:
        sys.exit(f"baseline: no revision {revision!r} in {repository}")
    commit = resolved.stdout.strip()
    root = os.path.join(os.path.abspath(build), "baseline")
    source, binary = os.path.join(root, "src"), os.path.join(root, "build")
    stamp = os.path.join(root, "commit")
    exported = open(stamp).read().strip() if os.path.exists(stamp) else None
    if exported != commit or not os.path.isdir(source):
        print(f"baseline: exporting {commit[:12]} ({revision}) into {source}", flush=True)
        shutil.rmtree(source, ignore_errors=True)
        os.makedirs(source)
        # Files stamped now (tar -m), not with the commit's time: a build folder that held
        # a newer revision must see every file as changed.
        archive = subprocess.Popen(["git", "-C", repository, "archive", commit],
                                   stdout=subprocess.PIPE)
        extract = subprocess.run(["tar", "-x", "-m", "-C", source], stdin=archive.stdout)
        archive.stdout.close()
        if archive.wait() != 0 or extract.returncode != 0:
            sys.exit("baseline: git archive failed")
        with open(stamp, "w") as f:
            f.write(commit + "\n")
    subprocess.run(["cmake", "-S", source, "-B", binary, f"-DCMAKE_BUILD_TYPE={build_type(build)}",
                    "-DTONELLA_TESTS=ON"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", binary, "-j", jobs, "--target", *TARGETS], check=True)
    print(commit)


if __name__ == "__main__":
    main()
