#!/usr/bin/env python3
"""Checks the Windows ZIP of a cross build: exactly fillvar.exe (a 32-bit Windows console program) and the
guide, byte for byte the README.

    check_zip.py --build build/windows
"""
import argparse
import glob
import os
import sys
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    build = parser.parse_args().build
    archives = glob.glob(os.path.join(build, "fillvar-*-windows-i686.zip"))
    if len(archives) != 1:
        print(f"expected one Windows ZIP in {build}, found {archives}")
        return 1
    with zipfile.ZipFile(archives[0]) as archive:
        names = sorted(name.split("/", 1)[1] for name in archive.namelist() if not name.endswith("/"))
        problems = []
        if names != ["README.md", "fillvar.exe"]:
            problems.append(f"files {names}")
        folder = archive.namelist()[0].split("/", 1)[0]
        program = archive.read(f"{folder}/fillvar.exe")
        header = int.from_bytes(program[0x3C:0x40], "little")
        # "PE\0\0", then the machine field: 0x14c is i386.
        if program[:2] != b"MZ" or program[header:header + 4] != b"PE\0\0" or program[header + 4:header + 6] != b"\x4c\x01":
            problems.append("fillvar.exe is no 32-bit Windows program")
        with open(os.path.join(ROOT, "README.md"), "rb") as handle:
            if archive.read(f"{folder}/README.md") != handle.read():
                problems.append("README.md differs from the guide")
    print(f"{os.path.basename(archives[0])}: " + ("; ".join(problems) if problems else "fillvar.exe and README.md, as expected"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
