"""Configuring with the maker's details left at their placeholders prints a notice naming
them and goes on; with the maker's own details it says nothing of them.

usage: test_maker_notice.py CMAKE SOURCE_DIR"""
import subprocess
import sys
import tempfile
import unittest

CMAKE, SOURCE = sys.argv[1:3]
del sys.argv[1:3]
PLACEHOLDERS = ("TONELLA_MAKER_EMAIL", "TONELLA_MAKER_WEB", "TONELLA_COMPANY_NAME")
OWN = {"TONELLA_MAKER_EMAIL": "anna@tuner.test", "TONELLA_MAKER_WEB": "https://tuner.test",
       "TONELLA_COMPANY_NAME": "Anna Tuner"}


def configure(settings):
    with tempfile.TemporaryDirectory(prefix="tonella_notice_") as folder:
        run = subprocess.run([CMAKE, "-S", SOURCE, "-B", folder, "-DTONELLA_TESTS=OFF",
                              *(f"-D{k}={v}" for k, v in settings.items())],
                             capture_output=True, text=True, timeout=120)
    return run.returncode, run.stdout + run.stderr


class MakerNotice(unittest.TestCase):
    def test_cases(self):
        cases = {
            "placeholders": ({}, PLACEHOLDERS),
            "own details": (OWN, ()),
            "own web address only": ({"TONELLA_MAKER_WEB": "https://tuner.test"},
                                     ("TONELLA_MAKER_EMAIL", "TONELLA_COMPANY_NAME")),
        }
        for name, (settings, named) in cases.items():
            with self.subTest(case=name):
                code, output = configure(settings)
                self.assertEqual(code, 0, output)
                notice = [line for line in output.splitlines() if "placeholders" in line]
                if not named:
                    self.assertEqual(notice, [])
                    continue
                self.assertEqual(len(notice), 1, output)
                for setting in PLACEHOLDERS:
                    self.assertEqual(setting + "," in notice[0] or setting + ")" in notice[0],
                                     setting in named, notice[0])


if __name__ == "__main__":
    unittest.main(verbosity=2)
