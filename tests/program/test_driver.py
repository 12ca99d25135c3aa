"""The driver as a user meets it: usage text, run flags, positional names, errors and exit codes."""
import os
import shlex
import subprocess
import unittest

from fillvar_case import CONFIGURATION_ERROR, EXPECTED, GENERATION_ERROR, ON_WINE, PROGRAM, FillvarCase, Run, crlf

HELP_LINES = (
    "",
    "More options:",
    "  -Oprefix=<overrides_file> [-O...]",
    "                 Load after all -D and -E definitions: its keys replace those loaded, or are added",
    "  ${prefix.key:-default}",
    "                 The key's value, or the default when the key is empty or not defined",
    "  -strict        Fail, leaving the output as it was, when a placeholder of a loaded prefix is not",
    "                 filled, a date placeholder is wrong or an -O key replaces no definition",
    "  -lf            End the output file's lines with LF alone instead of CR LF",
    "  -              As <input_file>, read standard input; as <output_file>, write standard output",
    "  <folder>       As <input_file>, fill every file under the folder (its subfolders too) into",
    "                 the same name under <output_file>, a folder: all of them, or none if one fails",
    "  --version      Show the name and version of Fillvar",
    "  --help, -h, -? Show this text (on Windows also /?)",
    "",
    "  Files: ANSI or UTF-8 text, or UTF-16 with its byte-order mark, read as ANSI text (on Linux as",
    "  UTF-8); a UTF-16 template gives a UTF-16 output.",
    "",
    '  The manual: "man fillvar", or the README that comes with Fillvar.',
)


class UsageAndFlags(FillvarCase):
    def test_no_arguments_writes_banner_and_usage_only(self):
        with open(os.path.join(EXPECTED, "usage.txt"), "rb") as handle:
            usage = handle.read()
        self.assertEqual(usage.count(b"\r\n"), 63)
        self.assertRun(self.fillvar(), 0, out=usage)

    def test_empty_argument_counts_as_input_name(self):
        self.assertFailure(self.fillvar(""), CONFIGURATION_ERROR, "Configuration ERROR!: File  does not exist!")
        self.assertRun(self.fillvar("", "-test"), 0, out=crlf("Finished loading 0 definitions"))

    def test_flags_hold_wherever_they_stand_and_twice_is_once(self):
        self.write("db.txt", "name=orders\n")
        run = self.fillvar("-Ddb=db.txt", "-test", "missing.txt", "-quiet", "-quiet", "-test")
        self.assertRun(run, 0, out=crlf("Adding db.name" + " " * 35 + " : orders"))

    def test_options_compare_exactly(self):
        self.assertFailure(self.fillvar("-QUIET"), CONFIGURATION_ERROR,
                           "Configuration ERROR!: File -QUIET does not exist!")
        self.assertFailure(self.fillvar("-Debug"), CONFIGURATION_ERROR,
                           "Configuration ERROR!: Definition syntax error (= not found) (app/UGlobals.cpp, line 122)")
        for lower in ("-e", "-d", "-c"):
            self.assertFailure(self.fillvar(lower), CONFIGURATION_ERROR,
                               f"Configuration ERROR!: File {lower} does not exist!")


class HelpAndVersion(FillvarCase):
    def usage(self):
        with open(os.path.join(EXPECTED, "usage.txt"), "rb") as handle:
            return handle.read()

    def test_help_writes_the_usage_then_what_goes_beyond_it(self):
        help_text = self.usage() + crlf(*HELP_LINES)
        for args in (["--help"], ["-h"], ["-?"], ["-quiet", "missing.txt", "-h", "-Dbad"], ["-Cfalse", "-?"]):
            with self.subTest(args=args):
                self.assertRun(self.fillvar(*args), 0, out=help_text)

    def test_version_is_one_line(self):
        self.assertRun(self.fillvar("--version"), 0, out=crlf("Fillvar 1.27"))
        # A request for help wins wherever it stands.
        self.assertRun(self.fillvar("x", "--version", "-h"), 0, out=self.usage() + crlf(*HELP_LINES))

    def test_slash_question_asks_for_help_only_on_windows(self):
        run = self.fillvar("/?")
        if ON_WINE:
            self.assertRun(run, 0, out=self.usage() + crlf(*HELP_LINES))
        else:  # a file name like any other
            self.assertFailure(run, CONFIGURATION_ERROR, "Configuration ERROR!: File /? does not exist!")

    def test_other_dash_arguments_keep_their_meaning(self):
        for name in ("--HELP", "-help", "-H", "--h", "-version", "--version=1"):
            self.assertFailure(self.fillvar(name), CONFIGURATION_ERROR, f"Configuration ERROR!: File {name} does not exist!")


class StandardStreams(FillvarCase):
    def setUp(self):
        super().setUp()
        self.write("db.txt", "k=v\n")

    def test_dash_reads_standard_input_and_writes_standard_output(self):
        run = self.fillvar("-", "-", "-Dp=db.txt", stdin=None, input=b"a=${p.k}\nb\n")
        # Standard output carries the text alone; the console lines go to standard error.
        self.assertRun(run, 0, out=crlf("a=v", "b"),
                       err=crlf("", 'Adding definitions "p" from "db.txt"...', "Finished loading 1 definitions",
                                'Parsing input file "-" ...', 'Writing output file "-" ...'))

    def test_dash_beside_a_file(self):
        self.write("in.txt", "${p.k}\n")
        self.assertRun(self.fillvar("-quiet", "-lf", "-", "out.txt", "-Dp=db.txt", stdin=None, input=b"x${p.k}"), 0)
        self.assertEqual(self.read("out.txt"), b"xv\n")
        self.assertRun(self.fillvar("-quiet", "in.txt", "-", "-Dp=db.txt"), 0, out=crlf("v"))

    def test_a_template_that_fails_under_strict_writes_nothing_of_itself(self):
        run = self.fillvar("-quiet", "-strict", "-", "-", "-Dp=db.txt", stdin=None, input=b"ok\n${p.none}\n")
        self.assertRun(run, GENERATION_ERROR, err=crlf('-strict: Undefined key ${p.none} in "-", line 2, column 1',
                                                        'File Generation ERROR!: Undefined key ${p.none} in "-", line 2 '
                                                        "(-strict: 1 placeholder not filled)"))

    @unittest.skipIf(ON_WINE, "a shell's redirections")
    def test_dash_writes_where_the_stream_stands_and_names_it_in_errors(self):
        self.write("in.txt", "${p.k}\n")
        self.write("log", "old\n")
        fillvar = shlex.join(PROGRAM)
        subprocess.run(["sh", "-c", f"{{ echo start; {fillvar} -quiet in.txt - -Dp=db.txt; echo end; }} >> log"],
                       cwd=self.folder, check=True, timeout=300)
        self.assertEqual(self.read("log"), b"old\nstart\nv\r\nend\n")
        closed_input = Run(subprocess.run(["sh", "-c", f"{fillvar} -quiet - out.txt <&-"], cwd=self.folder,
                                          capture_output=True, timeout=300))
        self.assertFailure(closed_input, GENERATION_ERROR,
                           'File Generation ERROR!: Cannot open file "-". ' + self.system_text(9))
        self.assertFalse(os.path.exists(self.path("out.txt")))


class PositionalNames(FillvarCase):
    def setUp(self):
        super().setUp()
        self.write("in.txt", "x\n")

    def test_missing_input_does_not_exist(self):
        # A folder as the input is a folder's run (test_folders.py).
        self.assertFailure(self.fillvar("missing.txt", "out.txt"), CONFIGURATION_ERROR,
                           "Configuration ERROR!: File missing.txt does not exist!")
        self.assertFalse(os.path.exists(self.path("out.txt")))

    def test_missing_input_is_no_error_in_test_mode(self):
        self.assertRun(self.fillvar("-test", "missing.txt", "out.txt"), 0, out=crlf("Finished loading 0 definitions"))

    def test_third_name_is_too_many(self):
        self.assertFailure(self.fillvar("in.txt", "out.txt", "third", "fourth"), CONFIGURATION_ERROR,
                           "Configuration ERROR!: Too many command-line filenames specified (third)")

    def test_command_with_file_names_conflicts_after_all_options(self):
        conflict = "Configuration ERROR!: Cannot specify command-line execution and input/output files at the same time"
        self.write("db.txt", "k=v\n")
        before = crlf("", 'Adding definitions "db" from "db.txt"...')
        self.assertFailure(self.fillvar("-Cecho", "in.txt", "-Ddb=db.txt"), CONFIGURATION_ERROR, conflict, before)
        self.assertFailure(self.fillvar("-test", "-Cecho", "in.txt"), CONFIGURATION_ERROR, conflict)

    def test_existence_is_tested_before_the_conflict(self):
        self.assertFailure(self.fillvar("-Cecho", "missing.txt"), CONFIGURATION_ERROR,
                           "Configuration ERROR!: File missing.txt does not exist!")

    def test_error_lines_are_written_under_quiet_too(self):
        self.assertFailure(self.fillvar("-quiet", "missing.txt"), CONFIGURATION_ERROR,
                           "Configuration ERROR!: File missing.txt does not exist!")


class MissingNames(FillvarCase):
    def test_only_an_input_name_fails_on_the_empty_output_name(self):
        self.write("in.txt", "x\n")
        run = self.fillvar("in.txt")
        before = crlf("Finished loading 0 definitions", 'Parsing input file "in.txt" ...', 'Writing output file "" ...')
        self.assertFailure(run, GENERATION_ERROR,
                           'File Generation ERROR!: Cannot create file "". ' + self.system_text(self.error_code(2, 3)), before)

    def test_no_names_fails_on_the_empty_input_name(self):
        run = self.fillvar("-nodate")
        before = crlf("Finished loading 0 definitions", 'Parsing input file "" ...')
        self.assertFailure(run, GENERATION_ERROR,
                           'File Generation ERROR!: Cannot open file "". ' + self.system_text(self.error_code(2, 3)), before)
