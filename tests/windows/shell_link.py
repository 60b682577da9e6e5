"""What a shortcut (.lnk, the Shell Link binary format) points at: the local path of its target,
its working folder and its icon location, if it has one."""
import struct

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80
HEADER_SIZE = 0x4C


def _c_string(data, offset, encoding):
    if encoding == "utf-16-le":
        end = offset
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[offset:end].decode(encoding)
    return data[offset:data.index(b"\0", offset)].decode(encoding)


def read(path, ansi="cp1251"):
    """{"target", "working_dir", "icon_location", "icon_index"}; ANSI texts are read in the
    system's code page."""
    with open(path, "rb") as f:
        data = f.read()
    if struct.unpack_from("<I", data)[0] != HEADER_SIZE:
        raise ValueError(f"{path} is not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    icon_index = struct.unpack_from("<i", data, 0x38)[0]
    offset = HEADER_SIZE
    if flags & HAS_ID_LIST:
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    link = {"target": None, "working_dir": None, "icon_location": None, "icon_index": icon_index}
    if flags & HAS_LINK_INFO:
        size, header_size, _, _, local_path, _, suffix = struct.unpack_from("<7I", data, offset)
        if header_size >= 0x24:
            local_path_unicode = struct.unpack_from("<I", data, offset + 0x1C)[0]
            link["target"] = _c_string(data, offset + local_path_unicode, "utf-16-le")
        elif local_path:
            link["target"] = (_c_string(data, offset + local_path, ansi)
                              + _c_string(data, offset + suffix, ansi))
        offset += size
    encoding = "utf-16-le" if flags & IS_UNICODE else ansi
    width = 2 if flags & IS_UNICODE else 1
    for flag, field in ((HAS_NAME, None), (HAS_RELATIVE_PATH, None),
                        (HAS_WORKING_DIR, "working_dir"), (HAS_ARGUMENTS, None),
                        (HAS_ICON_LOCATION, "icon_location")):
        if flags & flag:
            count = struct.unpack_from("<H", data, offset)[0]
            # Some writers count the terminating zero too.
            text = data[offset + 2:offset + 2 + count * width].decode(encoding).rstrip("\0")
            offset += 2 + count * width
            if field:
                link[field] = text
    return link
