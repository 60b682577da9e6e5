"""What `cmake --install` puts in place: the program with its fallback sound module, the
desktop entry, the icon in the hicolor theme at 32 pixels and enlarged by whole numbers, the
AppStream metadata and the manual page; each checked by the desktop's own validators where
there is one, and the icon images pixel by pixel against the icon's pixel map. The Debian
package cpack makes holds the same files, with the control fields the package needs.

usage: check_install.py CMAKE BUILD_DIR ICON_MAP APP_ID PACKAGE"""
import configparser
import gzip
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
import icon_picture  # noqa: E402

CMAKE, BUILD_DIR, ICON_MAP, APP_ID, PACKAGE = sys.argv[1:6]
del sys.argv[1:6]


def read_png(path):
    """(width, height, rows of (r, g, b, a)) of an 8-bit RGBA PNG without interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    p, header, packed = 8, None, b""
    while p < len(data):
        (length,) = struct.unpack_from(">I", data, p)
        kind, body = data[p + 4:p + 8], data[p + 8:p + 8 + length]
        (crc,) = struct.unpack_from(">I", data, p + 8 + length)
        assert zlib.crc32(kind + body) == crc, f"bad checksum of {kind}"
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            packed += body
        p += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert (depth, colour, interlace) == (8, 6, 0), header
    raw = zlib.decompress(packed)
    stride = 4 * width
    rows, previous = [], bytes(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = previous[i]
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind != 0:
                raise AssertionError(f"filter {kind} not read here")
        previous = bytes(line)
        rows.append([tuple(line[x:x + 4]) for x in range(0, stride, 4)])
    return width, height, rows


class Installation(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="tonella_install_")
        cls.prefix = os.path.join(cls.folder.name, "usr")
        subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", cls.prefix], check=True,
                       capture_output=True, timeout=120)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_program_finds_its_fallback_module_from_bin(self):
        program = self.path("bin", "tonella")
        self.assertTrue(os.access(program, os.X_OK))
        dynamic = subprocess.run(["readelf", "-d", program], check=True, capture_output=True,
                                 text=True).stdout
        self.assertIn("[$ORIGIN/../lib/tonella]", dynamic)
        self.assertTrue(os.path.isfile(self.path("lib", "tonella", "libtonella_fallback_output.so")))

    def test_desktop_entry(self):
        entry_path = self.path("share", "applications", APP_ID + ".desktop")
        subprocess.run(["desktop-file-validate", entry_path], check=True, timeout=30)
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(entry_path, encoding="utf-8")
        keys = entry["Desktop Entry"]
        self.assertEqual(keys["Name"], "Тонелла для гитары")
        self.assertEqual(keys["Exec"], "tonella")
        self.assertEqual(keys["Icon"], APP_ID)
        self.assertEqual(keys["StartupWMClass"], "tonella")
        self.assertTrue({"Audio", "Music"} <= set(keys["Categories"].split(";")))
        self.assertTrue(keys["Comment"].isascii())
        self.assertRegex(keys["Comment[ru]"], "[а-я]")

    def test_icon_theme_images_are_the_picture_enlarged(self):
        picture = icon_picture.read_map(ICON_MAP)
        for scale in (1, 2, 4, 8):
            side = 32 * scale
            with self.subTest(side=side):
                width, height, rows = read_png(self.path(
                    "share", "icons", "hicolor", f"{side}x{side}", "apps", APP_ID + ".png"))
                self.assertEqual((width, height), (side, side))
                wrong = []
                for y in range(side):
                    for x in range(side):
                        index = picture[y // scale][x // scale]
                        r, g, b, a = rows[y][x]
                        got = None if a == 0 else (r, g, b, a)
                        want = None if index is None else (*icon_picture.PALETTE[index], 255)
                        if got != want:
                            wrong.append((x, y, got, want))
                self.assertEqual(wrong[:8], [])

    def test_appstream_metadata(self):
        path = self.path("share", "metainfo", APP_ID + ".metainfo.xml")
        subprocess.run(["appstreamcli", "validate", "--no-net", path], check=True, timeout=60,
                       capture_output=True)
        root = ElementTree.parse(path).getroot()
        self.assertEqual(root.findtext("id"), APP_ID)
        self.assertEqual(root.find("launchable").text, APP_ID + ".desktop")
        self.assertEqual([r.get("version") for r in root.iter("release")], ["1.0b"])
        captions = root.findall("screenshots/screenshot/caption")
        self.assertTrue(captions and all(c.text.strip() for c in captions))

    def test_debian_package_holds_the_installation(self):
        package = PACKAGE
        fields = subprocess.run(["dpkg-deb", "-f", package], check=True, capture_output=True,
                                text=True).stdout
        control = dict(line.split(": ", 1) for line in fields.splitlines() if ": " in line
                       and not line.startswith(" "))
        self.assertEqual((control["Package"], control["Version"], control["Architecture"]),
                         ("tonella", "1.0~b", "amd64"))
        depends = control["Depends"]
        for needed in ("libqt6widgets6", "libpulse0", "libmad0", "qt6-qpa-plugins",
                       "fonts-wine"):
            self.assertIn(needed, depends)
        listing = subprocess.run(["dpkg-deb", "-c", package], check=True, capture_output=True,
                                 text=True).stdout
        packaged = {line.split()[-1][len("./usr/"):] for line in listing.splitlines()
                    if not line.endswith("/")}
        installed = {os.path.relpath(os.path.join(folder, name), self.prefix)
                     for folder, _, names in os.walk(self.prefix) for name in names}
        self.assertEqual(packaged, installed)

    def test_manual_page_renders_without_warnings(self):
        with gzip.open(self.path("share", "man", "man1", "tonella.1.gz")) as page:
            source = page.read()
        # -k: through preconv, as man reads a page in UTF-8.
        run = subprocess.run(["groff", "-k", "-man", "-Tutf8", "-ww", "-z"], input=source,
                             capture_output=True, timeout=30)
        self.assertEqual((run.returncode, run.stderr), (0, b""))

    def test_package_documents_are_debian_s_own(self):
        doc = self.path("share", "doc", "tonella")
        with open(os.path.join(doc, "copyright"), encoding="utf-8") as f:
            copyright_text = f.read()
        self.assertRegex(copyright_text, r"\nCopyright: 2026 \S")
        self.assertIn("All rights reserved", copyright_text)
        # Compressed without a name or time stamp: the same sources give the same bytes.
        for packed in (os.path.join(doc, "changelog.gz"),
                       self.path("share", "man", "man1", "tonella.1.gz")):
            with open(packed, "rb") as f:
                header = f.read(10)
            with self.subTest(file=os.path.basename(packed)):
                self.assertEqual(header[:3], b"\x1f\x8b\x08")
                self.assertEqual(header[3] & 0x08, 0, "the original name is kept")
                self.assertEqual(header[4:8], bytes(4), "a time stamp is kept")
        with gzip.open(os.path.join(doc, "changelog.gz"), "rt", encoding="utf-8") as f:
            first = f.readline()
        self.assertEqual(first, "tonella (1.0~b) unstable; urgency=medium\n")


if __name__ == "__main__":
    unittest.main(verbosity=2)
