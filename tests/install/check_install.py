"""What `cmake --install` puts in place: the program with its fallback sound module, the
desktop entry, the icon in the hicolor theme (the pixel map's own picture at 32 pixels, the
same picture drawn for 16 to 256 pixels, and as a scalable SVG image), the AppStream metadata
and the manual page; each checked by the desktop's own validators where there is one. The
Debian packages cpack makes hold the same files between them.

usage: check_install.py CMAKE BUILD_DIR ICON_MAP APP_ID PACKAGE FALLBACK_PACKAGE"""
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

CMAKE, BUILD_DIR, ICON_MAP, APP_ID, PACKAGE, FALLBACK_PACKAGE = sys.argv[1:7]
del sys.argv[1:7]
ICON_SIDES = (16, 24, 32, 48, 64, 128, 256)
SVG = "{http://www.w3.org/2000/svg}"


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
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                corner = previous[i - 4] if i >= 4 else 0
                guess = left + up - corner
                nearest = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                              (abs(guess - corner), 2, corner))[2]
                line[i] = (line[i] + nearest) & 0xFF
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
        arch = subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], check=True,
                              capture_output=True, text=True).stdout.strip()
        self.assertIn(f"[$ORIGIN/../lib/{arch}/tonella]", dynamic)
        self.assertTrue(os.path.isfile(
            self.path("lib", arch, "tonella", "libtonella_fallback_output.so")))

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

    def icon(self, side):
        return read_png(self.path("share", "icons", "hicolor", f"{side}x{side}", "apps",
                                  APP_ID + ".png"))

    def test_icon_at_32_pixels_is_the_pixel_map(self):
        picture = icon_picture.read_map(ICON_MAP)
        width, height, rows = self.icon(32)
        self.assertEqual((width, height), (32, 32))
        wrong = []
        for y in range(32):
            for x in range(32):
                index = picture[y][x]
                r, g, b, a = rows[y][x]
                got = None if a == 0 else (r, g, b, a)
                want = None if index is None else (*icon_picture.PALETTE[index], 255)
                if got != want:
                    wrong.append((x, y, got, want))
        self.assertEqual(wrong[:8], [])

    def test_icon_drawn_for_each_size(self):
        black, white = (0, 0, 0, 255), (255, 255, 255, 255)
        for side in ICON_SIDES:
            with self.subTest(side=side):
                width, height, rows = self.icon(side)
                self.assertEqual((width, height), (side, side))
                # The monitor fills the width; above and below it the icon is transparent,
                # and nothing is half transparent.
                opaque = [y for y in range(side) if rows[y][side // 2][3] == 255]
                self.assertTrue(opaque)
                top, bottom = opaque[0], opaque[-1]
                self.assertEqual(opaque, list(range(top, bottom + 1)))
                self.assertAlmostEqual((bottom + 1 - top) / side, 26 / 32, delta=0.1)
                self.assertTrue(all(p[3] in (0, 255) for row in rows for p in row))
                self.assertEqual({rows[top][x] for x in range(side)}, {black})
                self.assertEqual(rows[bottom][0], black)
                # The screen's middle column: black and green grid, the white wave crossing
                # it once, near its middle.
                column = [rows[y][side // 2] for y in range(top, bottom + 1)]
                self.assertIn((0, 128, 0, 255), {p for row in rows for p in row}, "no grid")
                # The screen lies between the face's light grey above and below it.
                greys = [y for y, p in enumerate(column) if p == (192, 192, 192, 255)]
                self.assertTrue(greys, "no face")
                above, below = greys[0], greys[-1]
                while above + 1 in greys:
                    above += 1
                while below - 1 in greys:
                    below -= 1
                screen = column[above + 1:below]
                self.assertTrue(screen and all(p != (192, 192, 192, 255) for p in screen))
                whites = [y for y, p in enumerate(screen) if min(p[:3]) > 200]
                self.assertTrue(whites, "the wave does not cross the screen's middle")
                self.assertLess(abs(sum(whites) / len(whites) - len(screen) / 2), side / 10)
                # Drawn for the size, not enlarged from 32 pixels: the wave's edge has colours
                # between its own and the screen's, or falls off the 32-pixel grid.
                if side % 32 == 0 and side > 32:
                    scale = side // 32
                    blocky = all(rows[y][x] == rows[y - y % scale][x - x % scale]
                                 for y in range(side) for x in range(side))
                    self.assertFalse(blocky, "the picture is the 32-pixel one enlarged")
                if side > 32:
                    colours = {p for row in rows for p in row}
                    self.assertGreater(len(colours), 8, "the wave's edge is not smoothed")

    def test_scalable_icon_is_an_svg_of_the_same_picture(self):
        path = self.path("share", "icons", "hicolor", "scalable", "apps", APP_ID + ".svg")
        root = ElementTree.parse(path).getroot()
        self.assertEqual(root.tag, SVG + "svg")
        self.assertEqual(root.get("viewBox"), "0 0 32 32")
        self.assertEqual({e.tag for e in root.iter()} - {SVG + t for t in (
            "svg", "title", "defs", "clipPath", "rect", "path", "g")}, set())
        # Rendered by librsvg, as the desktop renders theme icons, at the pixel map's size it is
        # the pixel map but where the wave runs (smooth there, drawn by hand in the map).
        with tempfile.TemporaryDirectory(prefix="tonella_svg_") as folder:
            rendered = os.path.join(folder, "icon.png")
            subprocess.run(["rsvg-convert", "-w", "32", "-h", "32", "-o", rendered, path],
                           check=True, timeout=60)
            width, height, rows = read_png(rendered)
        self.assertEqual((width, height), (32, 32))
        picture = icon_picture.read_map(ICON_MAP)
        white = icon_picture.WHITE
        near_wave = {(x + dx, y + dy) for y in range(7, 25) for x in range(4, 28)
                     if picture[y][x] == white for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
        wrong = []
        for y in range(32):
            for x in range(32):
                if (x, y) in near_wave:
                    continue
                index = picture[y][x]
                r, g, b, a = rows[y][x]
                if index is None:
                    if a > 8:
                        wrong.append((x, y, rows[y][x], None))
                    continue
                want = icon_picture.PALETTE[index]
                if a < 247 or max(abs(c - w) for c, w in zip((r, g, b), want)) > 8:
                    wrong.append((x, y, rows[y][x], want))
        self.assertEqual(wrong[:8], [])
        # And the wave itself is there: most of the map's wave pixels render light.
        wave = [(x, y) for y in range(7, 25) for x in range(4, 28) if picture[y][x] == white]
        light = [p for p in wave if min(rows[p[1]][p[0]][:3]) > 128]
        self.assertGreater(len(light), len(wave) * 0.6)

    def test_appstream_metadata(self):
        path = self.path("share", "metainfo", APP_ID + ".metainfo.xml")
        subprocess.run(["appstreamcli", "validate", "--no-net", path], check=True, timeout=60,
                       capture_output=True)
        root = ElementTree.parse(path).getroot()
        self.assertEqual(root.findtext("id"), APP_ID)
        self.assertEqual(root.find("launchable").text, APP_ID + ".desktop")
        self.assertEqual([r.get("version") for r in root.iter("release")], ["1.0b"])
        self.assertEqual(root.findtext("project_license"), "MIT")
        self.assertIn(root.findtext("metadata_license"), ("CC0-1.0", "FSFAP", "MIT"))
        captions = root.findall("screenshots/screenshot/caption")
        self.assertTrue(captions and all(c.text.strip() for c in captions))

    def test_debian_package_holds_the_installation(self):
        packaged = set()
        for package, name in ((PACKAGE, "tonella"), (FALLBACK_PACKAGE, "tonella-sound-fallback")):
            fields = subprocess.run(["dpkg-deb", "-f", package], check=True,
                                    capture_output=True, text=True).stdout
            control = dict(line.split(": ", 1) for line in fields.splitlines() if ": " in line
                           and not line.startswith(" "))
            self.assertEqual((control["Package"], control["Version"], control["Architecture"]),
                             (name, "1.0~b", "amd64"))
            listing = subprocess.run(["dpkg-deb", "-c", package], check=True,
                                     capture_output=True, text=True).stdout
            files = {line.split()[-1][len("./usr/"):] for line in listing.splitlines()
                     if not line.endswith("/")}
            self.assertFalse(files & packaged, "a file in both packages")
            packaged |= files
        # Each package documents itself; the fallback's holds the module and nothing else.
        for name in ("tonella", "tonella-sound-fallback"):
            self.assertIn(f"share/doc/{name}/copyright", packaged)
        installed = {os.path.relpath(os.path.join(folder, name), self.prefix)
                     for folder, _, names in os.walk(self.prefix) for name in names}
        # Only the package has lintian's overrides.
        self.assertEqual(packaged - installed, {"share/lintian/overrides/tonella"})
        self.assertEqual(installed - packaged, set())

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
        # Debian's machine-readable format, with the MIT (Expat) licence in full.
        self.assertTrue(copyright_text.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("\nLicense: Expat\n", copyright_text)
        self.assertIn("Permission is hereby granted, free of charge", copyright_text)
        with open(os.path.join(doc, "..", "tonella-sound-fallback", "copyright"),
                  encoding="utf-8") as f:
            self.assertEqual(f.read(), copyright_text)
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
