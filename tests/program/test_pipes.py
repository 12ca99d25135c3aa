"""Fillvar in a pipeline: standard output as the output carries the text alone, and a reader that stops
reading ends Fillvar as it ends other tools."""
import os
import signal
import subprocess

from fillvar_case import CHILD, GENERATION_ERROR, ON_WINE, FillvarCase, crlf, windows_path


def listed(key, value):
    return "Adding " + key.ljust(42) + " : " + value


def default_sigpipe():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)


class StandardOutputAsTheOutput(FillvarCase):
    def setUp(self):
        super().setUp()
        self.write("defs.txt", "name = orders\n")
        self.write("in.txt", "name=${d.name}\n")
        # Standard output by its own names; /dev/stdout is a Linux name.
        self.outputs = ["-"] if ON_WINE else ["-", "/dev/stdout", "/proc/self/fd/1"]

    def test_every_console_line_goes_to_standard_error(self):
        for output in self.outputs:
            with self.subTest(output=output):
                run = self.fillvar("-debug", "in.txt", output, "-Dd=defs.txt")
                self.assertRun(run, 0, out=crlf("name=orders"), err=crlf(
                    "", 'Adding definitions "d" from "defs.txt"...', listed("d.name", "orders"),
                    "Finished loading 1 definitions", 'Parsing input file "in.txt" ...',
                    f'Writing output file "{output}" ...'))
                run = self.fillvar("-test", "-quiet", "in.txt", output, "-Dd=defs.txt")
                self.assertRun(run, 0, err=crlf(listed("d.name", "orders")))

    def test_an_error_line_is_written_once_and_no_text(self):
        self.write("typo.txt", "first line\nname=${d.nmae}\n")
        for output in self.outputs:
            with self.subTest(output=output):
                run = self.fillvar("-quiet", "in.txt", output, "-Dd=missing.txt")
                self.assertRun(run, 65535, err=crlf("Configuration ERROR!: File missing.txt does not exist!"))
                run = self.fillvar("-quiet", "-strict", "typo.txt", output, "-Dd=defs.txt")
                self.assertRun(run, GENERATION_ERROR, err=crlf(
                    '-strict: Undefined key ${d.nmae} in "typo.txt", line 2, column 6',
                    'File Generation ERROR!: Undefined key ${d.nmae} in "typo.txt", line 2 (-strict: 1 placeholder not filled)'))

    def test_a_file_output_keeps_its_console_lines_on_standard_output(self):
        run = self.fillvar("-quiet", "in.txt", "out.txt", "-Dd=missing.txt")
        self.assertFailure(run, 65535, "Configuration ERROR!: File missing.txt does not exist!")


class ReaderThatStops(FillvarCase):
    """Standard output is a pipe whose reader has already gone, so every write to it fails."""

    def run_into_closed_pipe(self, *args):
        read, write = os.pipe()
        os.close(read)
        try:
            return self.fillvar(*args, stdout=write, stderr=subprocess.PIPE, preexec_fn=default_sigpipe)
        finally:
            os.close(write)

    def assertEndedByTheClosedPipe(self, run, err=b""):
        # Linux: SIGPIPE, as a shell shows any tool that its reader left; Windows has no such signal.
        code = GENERATION_ERROR if ON_WINE else -signal.SIGPIPE
        self.assertEqual((run.err, run.code), (err, code))

    def test_help_and_usage_end_without_a_word(self):
        for args in (("--help",), ()):
            with self.subTest(args=args):
                self.assertEndedByTheClosedPipe(self.run_into_closed_pipe(*args))

    def test_a_template_to_standard_output_leaves_no_file_and_no_exception(self):
        self.write("in.txt", "x\n" * 1000)
        self.assertEndedByTheClosedPipe(self.run_into_closed_pipe("-quiet", "in.txt", "-"))
        run = self.run_into_closed_pipe("in.txt", "-")
        self.assertEndedByTheClosedPipe(run, err=crlf("Finished loading 0 definitions", 'Parsing input file "in.txt" ...',
                                                      'Writing output file "-" ...'))
        # A file output whose progress lines meet the closed pipe stops before the file is made.
        self.assertEndedByTheClosedPipe(self.run_into_closed_pipe("in.txt", "out.txt"))
        self.assertEqual(sorted(os.listdir(self.folder)), ["in.txt"])

    def test_a_command_is_still_waited_for_and_its_code_passed_on(self):
        # The child writes nothing; Fillvar's own lines cannot be written and are dropped.
        run = self.run_into_closed_pipe(f"-C{CHILD} exit=3")
        self.assertEqual((run.err, run.code), (b"", self.exit_code(3)))
        run = self.run_into_closed_pipe("-Dd=missing.txt", f"-C{CHILD} exit=3")
        self.assertEqual((run.err, run.code), (crlf("Configuration ERROR!: File missing.txt does not exist!"),
                                               self.exit_code(65535)))


class AllOrNothingOnStandardOutput(FillvarCase):
    """Standard output as the output is handed on whole at the end, or not at all: in memory up to a
    bound, beyond it in an unnamed file in TMPDIR."""

    def setUp(self):
        super().setUp()
        # About 3 MiB of filled lines, more than the output held in memory.
        self.lines = [f"line {number:06} ${{e.name}} " + "x" * 40 for number in range(50000)]
        self.write("big.txt", "\n".join(self.lines) + "\n")
        os.mkdir(self.path("tmp"))

    def run_to_standard_output(self, output, env):
        # The temporary folder: TMPDIR on Linux, TMP on Windows (wine keeps files of its own in TMPDIR).
        temporary = {"TMP": windows_path(self.path("tmp"))} if ON_WINE else {"TMPDIR": self.path("tmp")}
        return self.fillvar("-quiet", "big.txt", output, "-Ee", env=dict(env, **temporary))

    def test_a_large_output_arrives_whole(self):
        expected = crlf(*(line.replace("${e.name}", "orders") for line in self.lines))
        for output in (["-"] if ON_WINE else ["-", "/dev/stdout"]):
            with self.subTest(output=output):
                run = self.run_to_standard_output(output, {"NAME": "orders"})
                self.assertRun(run, 0, out=expected)
                self.assertEqual(os.listdir(self.path("tmp")), [])

    def test_a_failure_on_the_last_line_hands_on_nothing(self):
        if ON_WINE:
            self.skipTest("Windows keeps names that differ only in case one variable")
        # The last line uses a key that two variables give different values.
        with open(self.path("big.txt"), "a") as handle:
            handle.write("proxy=${e.http_proxy}\n")
        env = {"NAME": "orders", "http_proxy": "http://a:3128", "HTTP_PROXY": "http://b:3128"}
        for output in ("-", "/dev/stdout"):
            with self.subTest(output=output):
                run = self.run_to_standard_output(output, env)
                self.assertRun(run, GENERATION_ERROR, err=crlf(
                    "File Generation ERROR!: Ambiguous key ${e.http_proxy}: the environment variables HTTP_PROXY "
                    "and http_proxy have different values"))
                self.assertEqual(os.listdir(self.path("tmp")), [])
