#!/usr/bin/env python3
"""Checks the Debian package of a Linux build: runs lintian on it, unpacks it into a temporary root (never
onto the machine itself), checks its fields and files (licence, changelog, manual page), the bash
completion it installs, and runs the installed program: the usage text, a small generation, and every
example of the user guide and the manual page (test_docs.py). Also checks exactly what `cmake --install`
of the build puts under a prefix.

    check_package.py --build build/linux
"""
import argparse
import gzip
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BUILD = ""  # the build folder, from the command line
PACKAGE = ""  # the package file in it
INSTALLED = ""  # the temporary root into which the package is unpacked


def package_version(build):
    """The version CPack gave the package, <version>-<release>, from the configuration it wrote into the
    build folder."""
    values = {}
    with open(os.path.join(build, "CPackConfig.cmake")) as handle:
        for line in handle:
            for name in ("CPACK_PACKAGE_VERSION", "CPACK_DEBIAN_PACKAGE_RELEASE"):
                if line.startswith(f'set({name} "'):
                    values[name] = line.split('"')[1]
    return f"{values['CPACK_PACKAGE_VERSION']}-{values['CPACK_DEBIAN_PACKAGE_RELEASE']}"


def read(path):
    with open(path, "rb") as handle:
        return handle.read()


def read_gzip(path):
    """The content of a gzip file, after checking that it is compressed as Debian wants: no file name and
    no time stamp in its header (gzip -n), so the same input always gives the same bytes."""
    data = read(path)
    flags, mtime = data[3], int.from_bytes(data[4:8], "little")
    if data[:2] != b"\x1f\x8b" or flags & 0x08 or mtime != 0:
        raise AssertionError(f"{path}: not gzip -n output (flags {flags:#x}, time {mtime})")
    return gzip.decompress(data)


def licence_of_copyright_file(text):
    """The licence text of a machine-readable copyright file with one License paragraph: the lines after
    "License:", their one-blank indent removed and " ." read as an empty line."""
    lines = text.split("\n")
    start = next(at for at, line in enumerate(lines) if line.startswith("License:")) + 1
    body = []
    for line in lines[start:]:
        if not line.startswith(" "):
            break
        body.append("" if line == " ." else line[1:])
    return "\n".join(body)


# What every install puts under its prefix; the package adds its changelog and lintian overrides.
INSTALLED_FILES = ["bin/fillvar", "share/bash-completion/completions/fillvar", "share/doc/fillvar/README.md",
                   "share/doc/fillvar/copyright", "share/man/man1/fillvar.1.gz"]


def files_under(root):
    return sorted(os.path.relpath(os.path.join(folder, name), root)
                  for folder, _, names in os.walk(root) for name in names)


class InstalledPackage(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.package, self.root, self.version = PACKAGE, INSTALLED, package_version(BUILD)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.package, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_fields(self):
        self.assertEqual((self.field("Package"), self.field("Version"), self.field("Section")),
                         ("fillvar", self.version, "utils"))
        self.assertTrue(self.field("Maintainer"))
        self.assertTrue(self.field("Description").startswith("fills configuration templates"))
        dependencies = [item.split()[0] for item in self.field("Depends").split(", ")]
        # The C++ runtime is linked into the program, so the C library is all it needs.
        self.assertEqual(dependencies, ["libc6"])
        # The completion is only loaded where bash-completion is installed.
        self.assertEqual(self.field("Recommends"), "bash-completion")

    def test_files(self):
        listing = subprocess.run(["dpkg-deb", "-c", self.package], capture_output=True, text=True,
                                 check=True).stdout.split("\n")
        files = sorted(line.split()[-1] for line in listing if line.startswith("-"))
        self.assertEqual(files, sorted(["./usr/" + name for name in INSTALLED_FILES]
                                       + ["./usr/share/doc/fillvar/changelog.Debian.gz",
                                          "./usr/share/lintian/overrides/fillvar"]))
        self.assertTrue(os.access(os.path.join(self.root, "usr/bin/fillvar"), os.X_OK))
        self.assertEqual(read_gzip(os.path.join(self.root, "usr/share/man/man1/fillvar.1.gz")),
                         read(os.path.join(ROOT, "docs", "fillvar.1")))
        self.assertEqual(read(os.path.join(self.root, "usr/share/doc/fillvar/README.md")),
                         read(os.path.join(ROOT, "README.md")))

    def test_copyright_is_the_licence_in_debian_format(self):
        text = read(os.path.join(self.root, "usr/share/doc/fillvar/copyright")).decode("ascii")
        self.assertTrue(text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("\nFiles: *\nCopyright: 2026 the Fillvar developers\nLicense: Expat\n", text)
        licence = read(os.path.join(ROOT, "LICENSE")).decode("ascii")
        self.assertIn("Copyright (c) 2026 the Fillvar developers", licence)
        self.assertEqual(licence_of_copyright_file(text), licence[licence.index("Permission"):].strip())

    def test_changelog_names_this_version(self):
        changelog = read_gzip(os.path.join(self.root, "usr/share/doc/fillvar/changelog.Debian.gz")).decode("ascii")
        self.assertEqual(changelog.split("\n", 1)[0], f"fillvar ({self.version}) unstable; urgency=medium")
        self.assertEqual(changelog, read(os.path.join(ROOT, "docs", "debian", "changelog")).decode("ascii"))

    def test_lintian_finds_no_error_or_warning(self):
        completed = subprocess.run(["lintian", "--fail-on", "error,warning", self.package], capture_output=True,
                                   text=True)
        self.assertEqual((completed.stdout, completed.returncode), ("", 0), completed.stderr)

    def test_installed_bash_completion_completes_options(self):
        import test_completion

        script = os.path.join(self.root, "usr/share/bash-completion/completions/fillvar")
        self.assertEqual(read(script), read(test_completion.COMPLETION))
        with tempfile.TemporaryDirectory(prefix="fillvar-package-completion-") as folder:
            self.assertEqual(test_completion.complete(["fillvar", "-st"], folder, script),
                             ["complete -F _fillvar fillvar", "[-strict]"])

    def run_installed(self, *args, cwd=None):
        return subprocess.run([os.path.join(self.root, "usr/bin/fillvar"), *args], capture_output=True,
                              cwd=cwd, env={"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"}, timeout=60)

    def test_installed_program_shows_its_usage(self):
        completed = self.run_installed()
        self.assertEqual((completed.stdout, completed.stderr, completed.returncode),
                         (read(os.path.join(HERE, "expected", "usage.txt")), b"", 0))

    def test_installed_program_fills_a_template(self):
        with tempfile.TemporaryDirectory(prefix="fillvar-package-run-") as folder:
            with open(os.path.join(folder, "db.txt"), "w") as handle:
                handle.write("name = orders\n")
            with open(os.path.join(folder, "in.txt"), "w") as handle:
                handle.write("db=${DB.NAME}\n")
            completed = self.run_installed("-quiet", "in.txt", "out.txt", "-Ddb=db.txt", cwd=folder)
            self.assertEqual((completed.stdout, completed.stderr, completed.returncode), (b"", b"", 0))
            self.assertEqual(read(os.path.join(folder, "out.txt")), b"db=orders\r\n")


class CmakeInstall(unittest.TestCase):
    def test_install_puts_the_files_of_the_package_but_its_debian_files_under_the_prefix(self):
        with tempfile.TemporaryDirectory(prefix="fillvar-install-") as prefix:
            subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True, capture_output=True)
            self.assertEqual(files_under(prefix), INSTALLED_FILES)
            self.assertTrue(os.access(os.path.join(prefix, "bin", "fillvar"), os.X_OK))
            for name in INSTALLED_FILES[1:]:
                self.assertEqual(read(os.path.join(prefix, name)), read(os.path.join(INSTALLED, "usr", name)), name)


def main():
    global BUILD, PACKAGE, INSTALLED
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the Linux build folder that cpack has packaged")
    BUILD = os.path.abspath(parser.parse_args().build)
    architecture = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                                  check=True).stdout.strip()
    PACKAGE = os.path.join(BUILD, f"fillvar_{package_version(BUILD)}_{architecture}.deb")
    with tempfile.TemporaryDirectory(prefix="fillvar-package-") as INSTALLED:
        subprocess.run(["dpkg-deb", "-x", PACKAGE, INSTALLED], check=True)
        # The examples of the guide and the manual page run against the installed program too.
        os.environ["FILLVAR_TEST_BINARY"] = os.path.join(INSTALLED, "usr", "bin", "fillvar")
        sys.path.insert(0, HERE)
        import test_docs  # fillvar_case takes the binary's path from the environment when it is imported

        loader = unittest.defaultTestLoader
        suite = unittest.TestSuite([loader.loadTestsFromTestCase(InstalledPackage),
                                    loader.loadTestsFromTestCase(CmakeInstall),
                                    loader.loadTestsFromModule(test_docs)])
        result = unittest.TextTestRunner(verbosity=1).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
