#!/usr/bin/python3
"""The include check of the layer's core finds what it is meant to find, and only that.

usage: test_check_core_includes.py --compiler CXX --root DIR --include-dirs DIR:DIR...
"""

import argparse
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_core_includes as check  # noqa: E402

ARGS = None


class ToolkitOfTest(unittest.TestCase):
    ROOT = "/src/tonella"

    def test_paths(self):
        cases = [
            ("/usr/include/x86_64-linux-gnu/qt6/QtCore/qstring.h", "Qt"),
            ("/usr/include/x86_64-linux-gnu/qt6/QtWidgets/QWidget", "Qt"),
            ("/usr/include/SDL2/SDL_audio.h", "SDL"),
            ("/usr/include/pulse/simple.h", "PulseAudio"),
            ("/usr/include/mad.h", "libmad"),
            ("/usr/include/x86_64-linux-gnu/mpg123.h", "mpg123"),
            ("/usr/include/x86_64-linux-gnu/fmt123.h", "mpg123"),
            ("/usr/include/xcb/xproto.h", "xcb"),
            ("/usr/include/X11/Xlib.h", "X11"),
            ("/src/tonella/vcl/qt/FormWindow.h", "the backend in vcl/qt/"),
            ("/src/tonella/vcl/qt/sub/Any.h", "the backend in vcl/qt/"),
            ("/src/tonella/services/StartupTasks.h", "the Linux services in services/"),
            ("/src/tonella/services/sound/WaveClip.h", "the Linux services in services/"),
            ("/src/tonella/services/sound/MMSystem.h", "the Linux services in services/"),
            ("/src/tonella/vcl/linux/MMSystem.h", None),
            ("/src/tonella/vcl/linux/Resources.h", None),
            ("/src/tonella/vcl/win32/Peers.h", "the backend in vcl/win32/"),
            ("/src/tonella/tests/null_backend/NullPlatform.h", "the backend in tests/null_backend/"),
            ("/src/tonella/vcl/Forms.h", None),
            ("/src/tonella/vcl/linux/WinTypes.h", None),
            ("/src/tonella/vcl/qtish/Forms.h", None),
            ("/usr/include/c++/12/vector", None),
            ("/usr/include/linux/errno.h", None),
            ("/usr/include/x86_64-linux-gnu/bits/types.h", None),
        ]
        for path, owner in cases:
            with self.subTest(path=path):
                self.assertEqual(check.toolkit_of(path, self.ROOT), owner)

    def test_make_rule(self):
        rule = "-.o: /a/b.h \\\n /c/d\\ e.h\\\n /f.h\n"
        self.assertEqual(check.parse_dependencies(rule), ["/a/b.h", "/c/d e.h", "/f.h"])


class ViolationsTest(unittest.TestCase):
    """Files with one include each, preprocessed as the check does it."""

    def found(self, text, extra_files=None):
        with tempfile.TemporaryDirectory() as work:
            for name, content in (extra_files or {}).items():
                with open(os.path.join(work, name), "w") as f:
                    f.write(content)
            source = os.path.join(work, "unit.cpp")
            with open(source, "w") as f:
                f.write(text)
            return check.violations(ARGS.compiler, ARGS.root, ARGS.include_dirs, source)

    def test_includes(self):
        cases = [
            ("#include <vector>\n", None),
            ('#include "vcl/Forms.h"\n', None),
            ('#include "vcl/MMSystem.h"\n#include "vcl/Resources.h"\n', None),
            ("#include <QString>\n", "(Qt)"),
            ("#include <SDL2/SDL.h>\n", "(SDL)"),
            ("#include <pulse/simple.h>\n", "(PulseAudio)"),
            ("#include <mad.h>\n", "(libmad)"),
            ("#include <xcb/xcb.h>\n", "(xcb)"),
            ('#include "vcl/qt/FormWindow.h"\n', "(the backend in vcl/qt/)"),
            ('#include "services/sound/SoundService.h"\n', "(the Linux services in services/)"),
            ("#include <no_such_header.h>\n", "does not preprocess"),
        ]
        for text, expected in cases:
            with self.subTest(text=text):
                found = self.found(text)
                if expected is None:
                    self.assertEqual(found, [])
                else:
                    self.assertTrue(any(expected in m for m in found), found)

    def test_reached_through_another_header(self):
        found = self.found('#include "outer.h"\n', {
            "outer.h": '#pragma once\n#include "inner.h"\n',
            "inner.h": "#pragma once\n#include <pulse/simple.h>\n",
        })
        self.assertTrue(any("/pulse/simple.h (PulseAudio)" in m for m in found), found)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--include-dirs", default="")
    ARGS, rest = parser.parse_known_args()
    ARGS.include_dirs = check.toolkit_include_dirs(ARGS.compiler, ARGS.root, ARGS.include_dirs)
    unittest.main(argv=[sys.argv[0]] + rest)
