"""The driver as a user meets it: usage text, run flags, positional names, errors and exit codes."""
import os

from fillvar_case import CONFIGURATION_ERROR, EXPECTED, GENERATION_ERROR, FillvarCase, crlf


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
        for lower in ("-e", "-d", "-c", "-"):
            self.assertFailure(self.fillvar(lower), CONFIGURATION_ERROR,
                               f"Configuration ERROR!: File {lower} does not exist!")


class PositionalNames(FillvarCase):
    def setUp(self):
        super().setUp()
        self.write("in.txt", "x\n")

    def test_missing_or_folder_input_does_not_exist(self):
        os.mkdir(self.path("folder"))
        for name in ("missing.txt", "folder"):
            self.assertFailure(self.fillvar(name, "out.txt"), CONFIGURATION_ERROR,
                               f"Configuration ERROR!: File {name} does not exist!")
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
