"""The Windows quick start runs as written: its files, taken from the README and from the ZIP's README.txt
(which must show the same ones), in a fresh folder, its command and its batch file run by Wine's cmd."""
import os
import re
import subprocess
import unittest

from fillvar_case import BINARY, ON_WINE, WINE, WINE_VARIABLES, FillvarCase, windows_path

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
COMMAND = "(command)"  # the key of the one-line command the guide shows before the batch file


def guide_files():
    """The files of the README's Windows quick start, by name: each block whose paragraph ends with
    "`<name>`:", and the first command ("in that folder:")."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as handle:
        text = handle.read()
    section = text.split("\n## Windows quick start\n", 1)[1].split("\n## ", 1)[0]
    files = {}
    for intro, body in re.findall(r"([^\n]*):\n\n```(?:text|bat)\n(.*?)```", section, re.S):
        named = re.findall(r"`([^`]+)`$", intro)
        name = named[0] if named else COMMAND
        files.setdefault(name, body)
    return files


def zip_readme_files():
    """The same from docs/README-Windows.txt, whose blocks are indented by four blanks."""
    with open(os.path.join(ROOT, "docs", "README-Windows.txt"), encoding="utf-8") as handle:
        text = handle.read()
    files = {}
    for intro, body in re.findall(r"([^\n]*):\n\n((?:    [^\n]*\n|\n)+)", text):
        name = intro.split()[-1] if intro.split() else ""
        if re.fullmatch(r"[\w-]+\.\w+(\.\w+)?", name) or intro.endswith("in that folder"):
            lines = body.rstrip("\n").split("\n")
            files.setdefault(name if "." in name else COMMAND, "".join(line[4:] + "\n" for line in lines))
    return files


class QuickStartFiles(unittest.TestCase):
    maxDiff = None

    def test_both_guides_show_the_same_files(self):
        files = guide_files()
        self.assertEqual(sorted(files), sorted([COMMAND, "app.properties", "app.conf.template", "service.conf.template",
                                                "test.properties", "prod.properties", "deploy.cmd"]))
        self.assertEqual(zip_readme_files(), files)


@unittest.skipUnless(ON_WINE, "the quick start is run by Windows's cmd")
class QuickStartUnderCmd(FillvarCase):
    def setUp(self):
        super().setUp()
        # Saved as Notepad saves them, with CR LF.
        for name, body in guide_files().items():
            if name != COMMAND:
                self.write(name, body.replace("\n", "\r\n"))

    def cmd(self, *words):
        """Runs cmd /c with these words in the test folder; fillvar.exe is on the Windows PATH."""
        environment = {name: os.environ[name] for name in WINE_VARIABLES if name in os.environ}
        environment["WINEPATH"] = windows_path(os.path.dirname(BINARY))
        return subprocess.run([WINE, "cmd", "/c", *words], cwd=self.folder, env=environment,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=300)

    def test_the_first_command(self):
        run = self.cmd(*guide_files()[COMMAND].split())
        self.assertEqual((run.returncode, run.stderr), (0, b""))
        self.assertEqual(self.read("app.conf"),
                         b"[service]\r\nname=orders\r\nurl=postgres://db1.example.net/orders\r\n")

    def test_the_batch_file_end_to_end(self):
        run = self.cmd("deploy.cmd", "test")
        self.assertEqual((run.returncode, run.stderr), (0, b""), run.stdout)
        self.assertEqual(run.stdout, b"")  # Windows's copy says "1 file(s) copied."; Wine's says nothing
        filled = b"[service]\r\nname=orders\r\nurl=postgres://db-test.example.net/orders\r\n"
        self.assertEqual(self.read(os.path.join("out", "service.conf")), filled)
        backups = os.listdir(self.path("backup"))
        self.assertEqual(len(backups), 1)
        self.assertRegex(backups[0], r"^service-\d{4}-\d\d-\d\d\.conf$")
        self.assertEqual(self.read(os.path.join("backup", backups[0])), filled)

        failed = self.cmd("deploy.cmd", "staging")
        error = b"Configuration ERROR!: File staging.properties does not exist!\r\n"
        self.assertEqual((failed.returncode, failed.stderr), (255, error))  # 65535, cut to 8 bits by Wine
        self.assertEqual(failed.stdout, error + b"deploy.cmd: Fillvar ended with exit code 65535\r\n")
        self.assertEqual(self.read(os.path.join("out", "service.conf")), filled)

        usage = self.cmd("deploy.cmd")
        self.assertEqual((usage.returncode, usage.stdout), (2, b"usage: deploy test or deploy prod\r\n"))
