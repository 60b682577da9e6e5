"""The registry of a Wine prefix as its wineserver saves it on exit: system.reg holds
HKEY_LOCAL_MACHINE, user.reg HKEY_CURRENT_USER, each a text of keys ("[Software\\\\Wine] 1234")
and their values ("name"="text", "name"=dword:0000001, "name"=str(2):"text", hex:...)."""
import os
import re

FILES = {"HKLM": "system.reg", "HKCU": "user.reg"}
_ESCAPE = re.compile(r'\\(x[0-9a-fA-F]{1,4}|.)')
_SIMPLE = {"n": "\n", "r": "\r", "t": "\t", "0": "\0", "a": "\a", "b": "\b", "e": "\x1b",
           "f": "\f", "v": "\v"}
_KEY = re.compile(r"^\[(.*)\]( \d+)?$")
_VALUE = re.compile(r'^("(?:[^"\\]|\\.)*"|@)=(.*)$')


def unescape(text):
    """Wine's escapes: \\xHHHH (one to four hex digits, four when a hex digit follows), \\\\,
    \\" and C's letters."""
    def replace(match):
        code = match.group(1)
        if code[0] == "x" and len(code) > 1:
            return chr(int(code[1:], 16))
        return _SIMPLE.get(code, code)
    return _ESCAPE.sub(replace, text)


def _value(raw):
    """A value's data: text for strings, a number for a dword, the raw text otherwise."""
    match = re.match(r'^(?:str\(\d+\):)?"(.*)"$', raw)
    if match:
        return unescape(match.group(1))
    if raw.startswith("dword:"):
        return int(raw[6:], 16)
    return raw


class Registry:
    """keys: {(hive, key path): {value name: data}}, the default value named ""."""

    def __init__(self, prefix_path):
        self.keys = {}
        for hive, name in FILES.items():
            with open(os.path.join(prefix_path, name), encoding="utf-8", errors="replace") as f:
                self._parse(hive, f.read())

    def _parse(self, hive, content):
        values = None
        # Long hex data goes on over lines that end in a backslash.
        for line in content.replace("\\\n  ", "").splitlines():
            key = _KEY.match(line)
            if key:
                values = self.keys.setdefault((hive, unescape(key.group(1))), {})
                continue
            value = _VALUE.match(line)
            if value and values is not None:
                name = "" if value.group(1) == "@" else unescape(value.group(1)[1:-1])
                values[name] = _value(value.group(2))

    def values(self, hive, path):
        """The values of a key, or None where there is no such key (case as Windows: ignored)."""
        wanted = (hive, path.lower())
        for (key_hive, key_path), values in self.keys.items():
            if (key_hive, key_path.lower()) == wanted:
                return values
        return None

    def find(self, text):
        """Every (hive, key, value name) whose key path, name or text data holds the text, case
        ignored; the value name is None for a key's own path."""
        text = text.lower()
        found = []
        for (hive, path), values in self.keys.items():
            if text in path.lower():
                found.append((hive, path, None))
            for name, data in values.items():
                if text in name.lower() or (isinstance(data, str) and text in data.lower()):
                    found.append((hive, path, name))
        return found

    def value_names(self):
        return {(hive, path.lower(), name.lower())
                for (hive, path), values in self.keys.items() for name in values}

    def key_paths(self):
        return {(hive, path.lower()) for hive, path in self.keys}
