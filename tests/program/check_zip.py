#!/usr/bin/env python3
"""Checks the Windows ZIP of a cross build: exactly fillvar.exe (a 32-bit Windows console program with a
version resource, read back with the cross toolchain's windres), the Windows quick start README.txt, the
licence LICENSE.txt and the guide GUIDE.md, each text byte for byte its source with CR LF line ends.

    check_zip.py --build build/windows
"""
import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WINDRES = "i686-w64-mingw32-windres"
# The texts of the ZIP and their sources in the repository.
TEXTS = {"README.txt": "docs/README-Windows.txt", "LICENSE.txt": "LICENSE", "GUIDE.md": "README.md"}


def project_version(build):
    with open(os.path.join(build, "CPackConfig.cmake")) as handle:
        for line in handle:
            if line.startswith('set(CPACK_PACKAGE_VERSION "'):
                return line.split('"')[1]
    raise AssertionError("no CPACK_PACKAGE_VERSION in CPackConfig.cmake")


def text_problems(name, data):
    with open(os.path.join(ROOT, TEXTS[name]), "rb") as handle:
        source = handle.read()
    problems = []
    if b"\r" in source:
        problems.append(f"{TEXTS[name]} has CR bytes; the repository keeps LF")
    if data.count(b"\n") != data.count(b"\r\n") or not data.endswith(b"\r\n"):
        problems.append(f"{name} has lines that do not end with CR LF")
    if data.replace(b"\r\n", b"\n") != source:
        problems.append(f"{name} differs from {TEXTS[name]}")
    return problems


def version_resource(program):
    """The version resource of a Windows program as windres writes it in rc form: the numeric FILEVERSION
    and PRODUCTVERSION and the StringFileInfo values, by name."""
    with tempfile.TemporaryDirectory(prefix="fillvar-zip-") as folder:
        path = os.path.join(folder, "fillvar.exe")
        with open(path, "wb") as handle:
            handle.write(program)
        completed = subprocess.run([WINDRES, "-i", path, "-O", "rc"], capture_output=True, text=True)
    if completed.returncode != 0:  # a program without any resource
        return {}
    rc = completed.stdout
    fields = dict(re.findall(r'^\s*(FILEVERSION|PRODUCTVERSION) (.+?)\s*$', rc, re.MULTILINE))
    fields.update(re.findall(r'^\s*VALUE "(\w+)", "(.*)"\s*$', rc, re.MULTILINE))
    return fields


def version_problems(program, version):
    fields = version_resource(program)
    if not fields:
        return ["fillvar.exe has no version resource"]
    numbers = ", ".join((version.split(".") + ["0", "0", "0"])[:4])
    expected = {"FILEVERSION": numbers, "PRODUCTVERSION": numbers, "ProductName": "Fillvar",
                "FileVersion": version, "ProductVersion": version, "OriginalFilename": "fillvar.exe"}
    problems = [f"version resource {key} is {fields.get(key)!r}, not {value!r}"
                for key, value in expected.items() if fields.get(key) != value]
    if not fields.get("LegalCopyright", "").startswith("Copyright (c) 2026 the Fillvar developers"):
        problems.append(f"version resource LegalCopyright is {fields.get('LegalCopyright')!r}")
    if not fields.get("FileDescription", "").startswith("Fillvar"):
        problems.append(f"version resource FileDescription is {fields.get('FileDescription')!r}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    build = parser.parse_args().build
    version = project_version(build)
    archives = glob.glob(os.path.join(build, "fillvar-*-windows-i686.zip"))
    if len(archives) != 1 or os.path.basename(archives[0]) != f"fillvar-{version}-windows-i686.zip":
        print(f"expected fillvar-{version}-windows-i686.zip alone in {build}, found {archives}")
        return 1
    with zipfile.ZipFile(archives[0]) as archive:
        names = sorted(name.split("/", 1)[1] for name in archive.namelist() if not name.endswith("/"))
        problems = []
        if names != ["GUIDE.md", "LICENSE.txt", "README.txt", "fillvar.exe"]:
            problems.append(f"files {names}")
        folder = archive.namelist()[0].split("/", 1)[0]
        program = archive.read(f"{folder}/fillvar.exe")
        header = int.from_bytes(program[0x3C:0x40], "little")
        # "PE\0\0", then the machine field: 0x14c is i386.
        if program[:2] != b"MZ" or program[header:header + 4] != b"PE\0\0" or program[header + 4:header + 6] != b"\x4c\x01":
            problems.append("fillvar.exe is no 32-bit Windows program")
        else:
            problems += version_problems(program, version)
        for name in TEXTS:
            if name in names:
                problems += text_problems(name, archive.read(f"{folder}/{name}"))
    print(f"{os.path.basename(archives[0])}: "
          + ("; ".join(problems) if problems else "fillvar.exe with its version, README.txt, LICENSE.txt and GUIDE.md, as expected"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
