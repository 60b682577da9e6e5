"""A resource list compiled by the Windows resource compiler (windres, to a .res file) gives
every resource with the same type, name, language and bytes as the table embed_resources made
of the same list, which RESOURCE_DUMP carries; the resources named after the folders must be
among them.

usage: check_windres_agrees.py WINDRES LIST RESOURCE_DUMP SOURCE_DIR BUILD_DIR TYPE:NAME:LANGUAGE...
  TYPE and NAME are numbers or names, LANGUAGE a number."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

WINDRES, LIST, DUMP, SOURCE_DIR, BUILD_DIR = sys.argv[1:6]
EXPECTED = [tuple(int(p) if p.isdigit() else p for p in argument.split(":"))
            for argument in sys.argv[6:]]
del sys.argv[1:]


def read_id(data, p):
    """A type or name in a .res header: 0xFFFF and a number, or a zero-terminated string."""
    (first,) = struct.unpack_from("<H", data, p)
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, p + 2)[0], p + 4
    end = p
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[p:end].decode("utf-16-le"), end + 2


def read_res(path):
    """{(type, name, language): bytes} of a .res file."""
    with open(path, "rb") as f:
        data = f.read()
    resources = {}
    p = 0
    while p < len(data):
        size, header_size = struct.unpack_from("<II", data, p)
        type_, q = read_id(data, p + 8)
        name, q = read_id(data, q)
        q = (q + 3) & ~3
        _, _, language, _, _ = struct.unpack_from("<IHHII", data, q)
        body = data[p + header_size:p + header_size + size]
        # The file opens with an empty entry that marks it as 32-bit.
        if (type_, name, size) != (0, 0, 0):
            resources[(type_, name, language)] = body
        p = (p + header_size + size + 3) & ~3
    return resources


class WindresAgrees(unittest.TestCase):
    def test_every_resource_has_the_same_bytes(self):
        with tempfile.TemporaryDirectory() as folder:
            res = os.path.join(folder, "tonella.res")
            subprocess.run([WINDRES, "-I", SOURCE_DIR, "-I", BUILD_DIR, "-i", LIST,
                            "-O", "res", "-o", res], check=True, timeout=60)
            compiled = read_res(res)
            self.assertTrue(EXPECTED)
            for key in EXPECTED:
                self.assertIn(key, compiled)
            wanted = [f"{t}:{n}:{lang}" for t, n, lang in compiled]
            dumped = os.path.join(folder, "dump")
            os.mkdir(dumped)
            subprocess.run([DUMP, dumped, *wanted], check=True, timeout=30)
            for (type_, name, language), data in compiled.items():
                with self.subTest(type=type_, name=name, language=language):
                    path = os.path.join(dumped, f"{type_}_{name}_{language}.bin")
                    with open(path, "rb") as f:
                        embedded = f.read()
                    self.assertEqual(len(embedded), len(data))
                    self.assertEqual(embedded, data)


if __name__ == "__main__":
    unittest.main(verbosity=2)
