"""Whether this machine's kernel starts 32-bit x86 programs, found out by starting one: a
hand-made ELF of 84 bytes of headers and three instructions that exit with the code 7. Wine's
32-bit loader is such a program, so without this the 32-bit Windows executable cannot run.

usage: runs_32bit.py        prints the answer; exits 0 when it runs, 77 when it cannot"""
import os
import struct
import subprocess
import sys
import tempfile

SKIP = 77
EXIT_CODE = 7


def tiny_elf32():
    # mov eax, 1 (exit); mov ebx, 7; int 0x80
    code = bytes([0xB8, 1, 0, 0, 0, 0xBB, EXIT_CODE, 0, 0, 0, 0xCD, 0x80])
    base, header, program_header = 0x08048000, 52, 32
    size = header + program_header + len(code)
    ident = b"\x7fELF" + bytes([1, 1, 1]) + bytes(9)  # 32-bit, little-endian, version 1
    elf = ident + struct.pack("<HHIIIIIHHHHHH", 2, 3, 1, base + header + program_header,
                              header, 0, 0, header, program_header, 1, 0, 0, 0)
    # One loadable, readable and executable segment: the whole file.
    elf += struct.pack("<IIIIIIII", 1, 0, base, base, size, size, 5, 0x1000)
    return elf + code


def why_not():
    """None where a 32-bit program runs here, else why not, in words."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "exit7")
        with open(path, "wb") as f:
            f.write(tiny_elf32())
        os.chmod(path, 0o755)
        try:
            code = subprocess.run([path], timeout=30).returncode
        except OSError as e:
            return f"this kernel cannot start 32-bit programs (a 32-bit ELF: {e.strerror})"
        if code != EXIT_CODE:
            return f"a 32-bit ELF ran but exited with {code}, not {EXIT_CODE}"
    return None


def skip_unless_32bit():
    """Ends a test of the 32-bit executable as skipped, with the reason, where it cannot run."""
    reason = why_not()
    if reason:
        print(f"SKIPPED: the 32-bit Windows executable cannot run here: {reason}", flush=True)
        sys.exit(SKIP)


if __name__ == "__main__":
    reason = why_not()
    print(reason or "32-bit programs run here")
    sys.exit(SKIP if reason else 0)
