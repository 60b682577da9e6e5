#!/usr/bin/python3
"""Fails when a source or header of the layer's core reaches a toolkit's header.

Each file given is preprocessed alone with the compiler's -M, with the project's root and the
toolkits' include folders on the include path, so that a toolkit header the file reaches,
directly or through other headers, resolves and shows up in the dependency list. A header of
Qt, SDL, PulseAudio, an MP3 decoder (libmad, mpg123), xcb or X11, one of a backend's folder
(vcl/qt/, vcl/win32/, the tests' null backend in tests/null_backend/), or one of the Linux
services in services/, in that list fails the check; so does a file that does not preprocess at
all.

usage: check_core_includes.py --compiler CXX --root DIR [--include-dirs DIR:DIR...] FILE...
"""

import argparse
import os
import re
import subprocess
import sys

# Path patterns of the toolkits' headers as Debian installs them.
TOOLKITS = [
    ("Qt", re.compile(r"/(qt[56]|Qt[A-Z]\w*)/")),
    ("SDL", re.compile(r"/SDL2?/")),
    ("PulseAudio", re.compile(r"/pulse/")),
    ("libmad", re.compile(r"/mad\.h$")),
    ("mpg123", re.compile(r"/(mpg123|out123|syn123|fmt123)\.h$")),
    ("xcb", re.compile(r"/xcb/")),
    ("X11", re.compile(r"/X11/")),
]
BACKEND_DIRS = ("vcl/qt", "tests/null_backend", "vcl/win32")
# vcl/linux/ holds the platform-API headers the core is written against; services/ the Linux
# services that implement the calls (sound, resources, the opener), which it must not reach.
SERVICES_DIR = "services"


def toolkit_of(path, root):
    """The toolkit or backend a dependency belongs to, or None for one the core may have."""
    real = os.path.realpath(path)
    for backend in BACKEND_DIRS:
        folder = os.path.join(os.path.realpath(root), backend)
        if os.path.commonpath([real, folder]) == folder:
            return "the backend in " + backend + "/"
    services = os.path.join(os.path.realpath(root), SERVICES_DIR)
    if os.path.commonpath([real, services]) == services:
        return "the Linux services in " + SERVICES_DIR + "/"
    for name, pattern in TOOLKITS:
        if pattern.search(path) or pattern.search(real):
            return name
    return None


def parse_dependencies(make_rule):
    """The prerequisites of the make rule that -M prints."""
    text = make_rule.replace("\\\n", " ")
    _, _, prerequisites = text.partition(": ")
    # Spaces inside a path come escaped with a backslash.
    return [p.replace("\\ ", " ") for p in re.split(r"(?<!\\)\s+", prerequisites) if p]


def default_include_dirs(compiler):
    """The folders the compiler searches without being told, as it lists them with -v."""
    result = subprocess.run([compiler, "-x", "c++", "-E", "-v", "-"], input="",
                            capture_output=True, text=True, check=True)
    lines = result.stderr.splitlines()
    start = lines.index("#include <...> search starts here:") + 1
    end = lines.index("End of search list.")
    return {os.path.realpath(line.strip()) for line in lines[start:end]}


def toolkit_include_dirs(compiler, root, joined):
    """The folders of a DIR:DIR... list less the project's root and the compiler's own: naming
    one of those with -isystem would change the order the standard library's headers rely on."""
    skip = default_include_dirs(compiler) | {os.path.realpath(root)}
    folders = [d for d in joined.split(os.pathsep) if d]
    return list(dict.fromkeys(d for d in folders if os.path.realpath(d) not in skip))


def dependencies(compiler, root, include_dirs, file):
    """Every file the preprocessor opens for the given file; raises on a preprocessor error."""
    command = [compiler, "-std=c++20", "-M", "-I", root]
    for folder in include_dirs:
        command += ["-isystem", folder]
    # Through an include from standard input, so a header is read as a header.
    command += ["-x", "c++", "-"]
    result = subprocess.run(command, input=f'#include "{os.path.abspath(file)}"\n',
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(result.stderr.strip())
    return parse_dependencies(result.stdout)


def violations(compiler, root, include_dirs, file):
    """Messages for what the file reaches that the core must not."""
    try:
        deps = dependencies(compiler, root, include_dirs, file)
    except RuntimeError as error:
        return [f"{file}: does not preprocess on its own:\n{error}"]
    # One message per toolkit, naming the first of its headers the file reaches.
    first = {}
    for dep in deps:
        owner = toolkit_of(dep, root)
        if owner:
            first.setdefault(owner, dep)
    return [f"{file}: reaches {dep} ({owner})" for owner, dep in first.items()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--include-dirs", default="")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    include_dirs = toolkit_include_dirs(args.compiler, args.root, args.include_dirs)

    found = []
    for file in args.files:
        found += violations(args.compiler, args.root, include_dirs, file)
    for message in found:
        print(message)
    if found:
        print(f"The layer's core must not reach a toolkit's or a backend's headers "
              f"({len(found)} found).")
        return 1
    print(f"{len(args.files)} files of the layer's core reach no toolkit's header.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
