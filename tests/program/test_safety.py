"""Nothing lost, nothing crashes: failed writes keep every file, hostile input gives one clear line."""
import os
import random
import resource
import stat
import subprocess

from fillvar_case import CONFIGURATION_ERROR, GENERATION_ERROR, ON_WINE, FillvarCase, crlf


class OutputReplacement(FillvarCase):
    def setUp(self):
        super().setUp()
        self.write("db.txt", "k=" + "v" * 100 + "\n")

    def leftovers(self):
        return sorted(name for name in os.listdir(self.folder) if name.startswith(".fillvar"))

    def test_failed_write_keeps_input_equal_to_output(self):
        if ON_WINE:
            self.skipTest("file size limits are a POSIX resource")
        original = ("${p.k}\n" * 2000).encode()
        self.write("in.txt", original)

        def limit_file_size():
            resource.setrlimit(resource.RLIMIT_FSIZE, (100_000, 100_000))

        run = self.fillvar("-quiet", "in.txt", "in.txt", "-Dp=db.txt", preexec_fn=limit_file_size)
        self.assertFailure(run, GENERATION_ERROR, "File Generation ERROR!: Stream write error")
        self.assertEqual(self.read("in.txt"), original)
        self.assertEqual(self.leftovers(), [])

    def test_permission_bits_are_kept(self):
        if ON_WINE:
            self.skipTest("permission bits are a POSIX matter; Windows files have attributes instead")
        self.write("in.txt", "x")
        self.write("out.txt", "old")
        os.chmod(self.path("out.txt"), 0o640)
        self.assertEqual(self.fillvar("-quiet", "in.txt", "out.txt").code, 0)
        self.assertEqual(self.read("out.txt"), b"x\r\n")
        self.assertEqual(stat.S_IMODE(os.stat(self.path("out.txt")).st_mode), 0o640)
        self.assertEqual(self.leftovers(), [])

    def test_symbolic_link_is_written_through(self):
        if ON_WINE:
            self.skipTest("symbolic links are a POSIX matter here")
        self.write("in.txt", "x")
        self.write("real.txt", "old")
        os.symlink("real.txt", self.path("link.txt"))
        os.symlink("new.txt", self.path("dangling.txt"))
        for link, real in (("link.txt", "real.txt"), ("dangling.txt", "new.txt")):
            self.assertEqual(self.fillvar("-quiet", "in.txt", link).code, 0)
            self.assertTrue(os.path.islink(self.path(link)))
            self.assertEqual(self.read(real), b"x\r\n")

    def test_device_is_written_directly(self):
        if ON_WINE:
            self.skipTest("/dev/stdout is a POSIX device")
        self.write("in.txt", "a\nb")
        self.assertRun(self.fillvar("-quiet", "in.txt", "/dev/stdout"), 0, out=b"a\r\nb\r\n")


class HostileInput(FillvarCase):
    def test_binary_input_passes_through_as_lines(self):
        data = bytes(random.Random(7).randrange(1, 256) for _ in range(200_000))
        self.write("in.bin", data)
        self.assertEqual(self.fillvar("-quiet", "in.bin", "out.bin").code, 0)
        lines = data.replace(b"\r\n", b"\n").replace(b"\r", b"\n").split(b"\n")
        if lines[-1] == b"":
            lines.pop()
        self.assertEqual(self.read("out.bin"), b"".join(line + b"\r\n" for line in lines))

    def test_huge_line_and_a_million_placeholders(self):
        self.write("db.txt", "k=v\n")
        self.write("huge.txt", b"x" * 100_000_000)
        self.assertEqual(self.fillvar("-quiet", "huge.txt", "huge.out").code, 0)
        self.assertEqual(os.path.getsize(self.path("huge.out")), 100_000_002)
        os.remove(self.path("huge.out"))
        self.write("many.txt", "${d.k}" * 1_000_000 + "${d.none}")
        self.assertEqual(self.fillvar("-quiet", "many.txt", "many.out", "-Dd=db.txt").code, 0)
        self.assertEqual(self.read("many.out"), b"v" * 1_000_000 + b"${d.none}\r\n")

    def test_nested_and_unbalanced_braces_and_odd_keys(self):
        self.write("db.txt", b"k=v\n\xff\xfe=bad utf-8\n")
        template = "${" * 100_000 + "d.k" + "}" * 100_000 + "\n" + "{}$}${${d.\xff\xfe}${D.K}$"
        self.write("in.txt", template.encode("latin-1"))
        self.assertEqual(self.fillvar("-quiet", "in.txt", "out.txt", "-Dd=db.txt").code, 0)
        expected = ("${" * 99_999 + "v" + "}" * 99_999 + "\r\n" + "{}$}${bad utf-8v$\r\n").encode("latin-1")
        self.assertEqual(self.read("out.txt"), expected)

    def test_definition_file_that_is_a_folder_or_a_pipe(self):
        os.mkdir(self.path("dir"))
        self.assertFailure(self.fillvar("-Dd=dir", "-quiet"), CONFIGURATION_ERROR,
                           "Configuration ERROR!: File dir does not exist!")
        if ON_WINE:
            return
        os.mkfifo(self.path("pipe"))
        writer = subprocess.Popen(["sh", "-c", f"printf 'k=from a pipe\\n' > '{self.path('pipe')}'"])
        run = self.fillvar("-Dd=pipe", "-quiet", "-test")
        writer.wait(timeout=30)
        self.assertRun(run, 0, out=crlf("Adding " + "d.k".ljust(42) + " : from a pipe"))

    def test_unreadable_definition_file(self):
        if ON_WINE:
            self.skipTest("file modes are POSIX")
        self.write("secret.txt", "k=v\n")
        os.chmod(self.path("secret.txt"), 0)
        os.chmod(self.folder, 0o755)
        as_nobody = None
        if os.geteuid() == 0:
            as_nobody = lambda: os.setuid(65534)  # root reads everything; run as nobody instead
        try:
            run = self.fillvar("-Dd=secret.txt", "-quiet", preexec_fn=as_nobody)
        except PermissionError:
            self.skipTest("an unprivileged user cannot reach the binary here")
        self.assertFailure(run, CONFIGURATION_ERROR,
                           f'Configuration ERROR!: Cannot open file "{self.absolute("secret.txt")}". '
                           + self.system_text(13))

    def test_large_definition_list_and_long_argument(self):
        self.write("db.txt", "k=v\n")
        value = "-Dd=db.txt" + ";" * 120_000  # one environment string may hold 128 KiB on Linux
        self.assertRun(self.fillvar("-test", env={"FILLVAR": value}), 0, out=crlf(
            "", 'Adding definitions "d" from "db.txt"', "Adding " + "d.k".ljust(42) + " : v",
            "Finished loading 1 definitions"))
        name = "n" * (32_000 if ON_WINE else 70_000)  # a Windows command line holds at most 32767 characters
        self.assertFailure(self.fillvar(name), CONFIGURATION_ERROR, f"Configuration ERROR!: File {name} does not exist!")


class ClosedOrFullOutput(FillvarCase):
    def test_full_standard_output(self):
        if ON_WINE:
            self.skipTest("/dev/full is a Linux device")
        self.write("in.txt", "x")
        with open("/dev/full", "wb") as full:
            quiet = self.fillvar("-quiet", "in.txt", "out.txt", stdout=full, capture_output=False,
                                 stderr=subprocess.PIPE)
            usage = self.fillvar(stdout=full, capture_output=False, stderr=subprocess.PIPE)
            failed = self.fillvar("missing.txt", stdout=full, capture_output=False, stderr=subprocess.PIPE)
        self.assertEqual((quiet.code, quiet.err), (0, b""))
        self.assertEqual(self.read("out.txt"), b"x\r\n")
        diagnostic = b"Exception EInOutError: I/O error writing to standard output: No space left on device\r\n"
        self.assertEqual((usage.code, usage.err), (1, diagnostic))
        self.assertEqual((failed.code, failed.err),
                         (1, crlf("Configuration ERROR!: File missing.txt does not exist!") + diagnostic))

    def test_closed_standard_output(self):
        if ON_WINE:
            self.skipTest("closing a descriptor before exec is POSIX")
        run = self.fillvar(stdout=None, capture_output=False, stderr=subprocess.PIPE, close_fds=True,
                           preexec_fn=lambda: os.close(1))
        self.assertEqual((run.code, run.err),
                         (1, b"Exception EInOutError: I/O error writing to standard output: Bad file descriptor\r\n"))
