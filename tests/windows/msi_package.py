"""What the Windows group reads of the packages `make windows` builds beside each executable:
their names (from the executable's own version block, read with pefile), and an MSI's tables,
summary and streams, read with msitools."""
import os
import struct
import subprocess
import tempfile

import pefile

# The platform each Windows build's packages are named after, as Windows Installer calls it.
PLATFORMS = {"win32": "x86", "win64": "x64"}
RT_ICON, RT_GROUP_ICON = 3, 14


class VersionBlock:
    """The version resource of an executable: the fixed file version and the strings."""

    def __init__(self, exe):
        pe = pefile.PE(exe)
        try:
            fixed = pe.VS_FIXEDFILEINFO[0]
            self.file_version = (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                                 fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF)
            self.strings = {}
            for info in pe.FileInfo[0]:
                for table in getattr(info, "StringTable", []):
                    for key, value in table.entries.items():
                        self.strings[key.decode("utf-8")] = value.decode("utf-8")
        finally:
            pe.close()


def first_icon_group_as_ico(exe):
    """The executable's first icon group (the one the shell shows for it) as an .ico file: the
    group's directory with each entry's icon id turned into the offset of its image."""
    pe = pefile.PE(exe)
    try:
        def data_of(type_id, wanted=None):
            for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
                if entry.id != type_id:
                    continue
                for name in entry.directory.entries:
                    if wanted is None or name.id == wanted:
                        language = name.directory.entries[0].data.struct
                        return name, pe.get_data(language.OffsetToData, language.Size)
            raise AssertionError(f"no resource {type_id}/{wanted}")

        group_name, group = data_of(RT_GROUP_ICON)
        _, _, count = struct.unpack_from("<HHH", group)
        entries, images = [], []
        offset = 6 + 16 * count
        for n in range(count):
            fields = group[6 + 14 * n:6 + 14 * n + 14]
            size, icon_id = struct.unpack_from("<IH", fields, 8)
            image = data_of(RT_ICON, icon_id)[1]
            entries.append(fields[:12] + struct.pack("<I", offset))
            images.append(image)
            offset += size
        return str(group_name.name), group[:6] + b"".join(entries) + b"".join(images)
    finally:
        pe.close()


def package_path(build, arch, extension):
    """The MSI or zip a Windows build folder holds: tonella-<product version>-<platform>."""
    version = VersionBlock(os.path.join(build, "tonella.exe")).strings["ProductVersion"]
    name = f"tonella-{version}-{PLATFORMS[arch]}.{extension}"
    return os.path.abspath(os.path.join(build, name))


def msiinfo(*args):
    # In a folder of its own: exporting a table with a binary column writes its streams into
    # the current folder.
    with tempfile.TemporaryDirectory(prefix="tonella_msiinfo_") as folder:
        return subprocess.run(["msiinfo", *args], check=True, capture_output=True, timeout=60,
                              cwd=folder).stdout


def table(msi, name):
    """The rows of an MSI table as dictionaries of its columns' text."""
    lines = msiinfo("export", msi, name).decode("utf-8").split("\r\n")
    columns = lines[0].split("\t")
    # The second line gives the columns' types, the third the table's name and keys.
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def properties(msi):
    return {row["Property"]: row["Value"] for row in table(msi, "Property")}


def summary(msi):
    """The summary information as msiinfo prints it, its strings decoded in the summary's code
    page 1251."""
    fields = {}
    for line in msiinfo("suminfo", msi).decode("cp1251").splitlines():
        name, _, value = line.partition(": ")
        fields[name] = value
    return fields


def stream(msi, name):
    return msiinfo("extract", msi, name)
