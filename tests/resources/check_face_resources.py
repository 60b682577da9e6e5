"""The application icon, the version block and the description resource as the program finds
them through the resource functions, read field by field with readers of this test's own.

usage: check_face_resources.py RESOURCE_DUMP ICON_MAP COMPANY_NAME"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import icon_picture  # noqa: E402

DUMP, ICON_MAP, COMPANY_NAME = sys.argv[1:4]
del sys.argv[1:4]
RUSSIAN = 0x0419
RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_VERSION = 3, 10, 14, 16


def resource(type_, name, language=RUSSIAN):
    """The bytes of one resource, or None when the program does not find it."""
    with tempfile.TemporaryDirectory() as folder:
        wanted = f"{type_}:{name}:{language}"
        run = subprocess.run([DUMP, folder, wanted], capture_output=True, timeout=30)
        if run.returncode != 0:
            return None
        with open(os.path.join(folder, f"{type_}_{name}_{language}.bin"), "rb") as f:
            return f.read()


class Icon(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.group = resource(RT_GROUP_ICON, "MAINICON")
        cls.image = resource(RT_ICON, 1)

    def test_group_lists_one_image_of_32_by_32_in_16_colours(self):
        self.assertIsNotNone(self.group)
        self.assertEqual(resource(RT_GROUP_ICON, "mainicon"), self.group)
        self.assertEqual(len(self.group), 6 + 14)
        self.assertEqual(struct.unpack_from("<HHH", self.group), (0, 1, 1))
        width, height, colours, reserved, planes, bits, size, number = struct.unpack_from(
            "<BBBBHHIH", self.group, 6)
        self.assertEqual((width, height, colours, reserved), (32, 32, 16, 0))
        self.assertEqual((planes, bits, size, number), (1, 4, 744, 1))
        # Only in Russian, as the rest of the module.
        self.assertIsNone(resource(RT_GROUP_ICON, "MAINICON", 0x0409))

    def test_image_header_and_palette(self):
        self.assertIsNotNone(self.image)
        self.assertEqual(len(self.image), 744)
        header = struct.unpack_from("<IiiHHIIiiII", self.image)
        # size, width, height of colour and mask, planes, bits, no compression, 512 + 128.
        self.assertEqual(header, (40, 32, 64, 1, 4, 0, 640, 0, 0, 0, 0))
        palette = [struct.unpack_from("<BBBB", self.image, 40 + 4 * i) for i in range(16)]
        self.assertEqual([(r, g, b) for b, g, r, _ in palette], icon_picture.PALETTE)
        self.assertEqual({q for *_, q in palette}, {0})

    def decoded(self):
        """The picture, top row first: palette index per pixel, None where the mask is set."""
        colour = self.image[104:104 + 512]
        mask = self.image[616:744]
        rows = []
        for y in range(32):
            row_bits = colour[(31 - y) * 16:(32 - y) * 16]
            mask_bits = mask[(31 - y) * 4:(32 - y) * 4]
            row = []
            for x in range(32):
                index = row_bits[x // 2] >> (4 if x % 2 == 0 else 0) & 0xF
                transparent = mask_bits[x // 8] >> (7 - x % 8) & 1
                # A transparent pixel is black in the colour bits, so that it adds nothing.
                if transparent:
                    self.assertEqual(index, 0, f"transparent pixel ({x}, {y}) has a colour")
                row.append(None if transparent else index)
            rows.append(row)
        return rows

    def test_picture_is_the_pixel_map(self):
        self.assertEqual(self.decoded(), icon_picture.read_map(ICON_MAP))

    def test_picture_shows_a_monitor_with_grid_and_wave(self):
        self.assertEqual(icon_picture.picture_problems(self.decoded()), [])


def read_node(data, offset, test):
    """One node of the version block: (key, type, value, children), its padding checked."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    test.assertLessEqual(end, len(data))
    p = offset + 6
    key_end = p
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[p:key_end].decode("utf-16-le")
    p = key_end + 2

    def align(q):
        test.assertEqual(data[q:(q + 3) & ~3], b"\0" * ((-q) % 4), f"padding in {key!r}")
        return (q + 3) & ~3

    p = align(p)
    if kind == 1 and value_length:
        # Text: the length counts characters with the terminating zero.
        raw = data[p:p + 2 * value_length]
        test.assertEqual(raw[-2:], b"\0\0", f"{key!r} ends its text with a zero")
        value = raw[:-2].decode("utf-16-le")
        p += 2 * value_length
    else:
        value = data[p:p + value_length]
        p += value_length
    children = []
    while p < end:
        p = align(p)
        child = read_node(data, p, test)
        children.append(child[:4])
        p = child[4]
    test.assertEqual(p, end, f"{key!r} ends where its length says")
    return key, kind, value, children, end


class VersionBlock(unittest.TestCase):
    def test_whole_block(self):
        data = resource(RT_VERSION, 1)
        self.assertIsNotNone(data)
        key, kind, fixed, children, end = read_node(data, 0, self)
        self.assertEqual(end, len(data))
        self.assertEqual(len(data) % 4, 0)
        self.assertEqual((key, kind, len(fixed)), ("VS_VERSION_INFO", 0, 52))
        self.assertEqual(struct.unpack("<13I", fixed), (
            0xFEEF04BD, 0x00010000,
            0x00010000, 0x00000000,  # file version 1.0.0.0
            0x00010000, 0x00000000,  # product version 1.0.0.0
            0x3F, 0, 0x4, 0x1, 0, 0, 0))
        strings = [(k, 1, v, []) for k, v in [
            ("CompanyName", COMPANY_NAME),
            ("FileDescription", ""),
            ("FileVersion", "1.0.0.0"),
            ("InternalName", ""),
            ("LegalCopyright", ""),
            ("LegalTrademarks", ""),
            ("OriginalFilename", ""),
            ("ProductName", "Тонелла для гитары"),
            ("ProductVersion", "1.0b"),
            ("Comments", "Без комментариев"),
        ]]
        self.assertEqual(children, [
            ("StringFileInfo", 1, b"", [("041904E3", 1, b"", strings)]),
            ("VarFileInfo", 1, b"", [("Translation", 0, struct.pack("<HH", 0x0419, 0x04E3), [])]),
        ])

    def test_empty_text_is_one_zero_character(self):
        data = resource(RT_VERSION, 1)
        at = data.find("FileDescription".encode("utf-16-le"))
        self.assertGreater(at, 0)
        length, value_length, kind = struct.unpack_from("<HHH", data, at - 6)
        self.assertEqual((length, value_length, kind), (6 + 32 + 2 + 2, 1, 1))


class Description(unittest.TestCase):
    def test_product_word_in_utf16_with_two_zero_characters(self):
        self.assertEqual(resource(RT_RCDATA, "DESCRIPTION"),
                         "Тонелла".encode("utf-16-le") + b"\0\0\0\0")


if __name__ == "__main__":
    unittest.main(verbosity=2)
