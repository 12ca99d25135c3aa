"""-strict and -lf as a user meets them: the refusal's exact line, files and commands left alone, and
output lines ended by LF alone."""
import os

from fillvar_case import CHILD, CONFIGURATION_ERROR, GENERATION_ERROR, ON_WINE, FillvarCase, crlf

TEMPLATE = ("first ${app.name} ${HOME} ${project.version}\n"
            "second ${App.Nmae} ${dt+99999999999:yyyy}\n"
            "third ${env.fillvar_no_such_variable}\n")


class StrictGeneration(FillvarCase):
    def setUp(self):
        super().setUp()
        self.write("app.txt", "name = orders\n")
        self.write("in.txt", TEMPLATE)
        self.write("out.txt", "kept\n")

    def test_refusal_names_the_first_and_counts_all_and_keeps_the_output(self):
        environment = {"SOME_VARIABLE": "1"}
        run = self.fillvar("in.txt", "out.txt", "-strict", "-Dapp=app.txt", "-Eenv", env=environment)
        # On Windows the variables the system adds are loaded too (platform_listed).
        loaded = 2 + len(self.platform_listed("env"))
        before = crlf("", 'Adding definitions "app" from "app.txt"...', "", "Adding environment variable definitions...",
                      f"Finished loading {loaded} definitions",
                      'Parsing input file "in.txt" ...', 'Writing output file "out.txt" ...')
        self.assertFailure(run, GENERATION_ERROR, 'File Generation ERROR!: Undefined key ${App.Nmae} in "in.txt", '
                           "line 2 (-strict: 3 placeholders not filled)", before)
        self.assertEqual(self.read("out.txt"), b"kept\n")
        self.assertEqual(sorted(os.listdir(self.folder)), ["app.txt", "in.txt", "out.txt"])

    def test_prefixes_from_fillvar_count_and_a_new_output_is_not_made(self):
        self.write("in.txt", "ok ${app.name}\n\n${dt+2147483648:yyyy} ${app.none}\n")
        run = self.fillvar("-quiet", "-strict", "in.txt", "new.txt", extra_env={"FILLVAR": "-Dapp=app.txt"})
        self.assertFailure(run, GENERATION_ERROR, 'File Generation ERROR!: Bad date placeholder ${dt+2147483648:yyyy} '
                           'in "in.txt", line 3 (-strict: 2 placeholders not filled)')
        self.assertFalse(os.path.exists(self.path("new.txt")))

    def test_placeholders_of_prefixes_not_loaded_pass(self):
        self.write("in.txt", "${app.name} ${HOME} ${project.version} ${ app.x} ${dt:yyyy}x\n")
        self.assertRun(self.fillvar("-quiet", "-strict", "-nodate", "in.txt", "out.txt", "-Dapp=app.txt"), 0)
        self.assertEqual(self.read("out.txt"), crlf("orders ${HOME} ${project.version} ${ app.x} ${dt:yyyy}x"))

    def test_without_strict_nothing_changes(self):
        self.assertRun(self.fillvar("-quiet", "in.txt", "out.txt", "-Dapp=app.txt"), 0)
        self.assertEqual(self.read("out.txt"), crlf(
            "first orders ${HOME} ${project.version}",
            'second ${App.Nmae} Numeric format error: "+99999999999" is not a number',
            "third ${env.fillvar_no_such_variable}"))

    def test_refused_run_writes_nothing_to_a_device(self):
        if ON_WINE:
            self.skipTest("/dev/stdout is a POSIX device")
        run = self.fillvar("-quiet", "-strict", "in.txt", "/dev/stdout", "-Dapp=app.txt")
        self.assertFailure(run, GENERATION_ERROR, 'File Generation ERROR!: Undefined key ${App.Nmae} in "in.txt", '
                           "line 2 (-strict: 2 placeholders not filled)")


class StrictCommand(FillvarCase):
    def setUp(self):
        super().setUp()
        self.write("app.txt", "name = orders\n")

    def test_refused_command_does_not_start(self):
        template = f"{CHILD} ${{app.name}} ${{app.user}} exit=3"
        run = self.fillvar("-strict", "-debug", "-Dapp=app.txt", "-C" + template)
        before = crlf("", 'Adding definitions "app" from "app.txt"...', "Adding " + "app.name".ljust(42) + " : orders",
                      "Finished loading 1 definitions", f"Command Line (Template) : {template}",
                      f"Command Line (Parsed)   : {CHILD} orders ${{app.user}} exit=3")
        self.assertFailure(run, GENERATION_ERROR, "File Generation ERROR!: Undefined key ${app.user} in the command line "
                           "(-strict: 1 placeholder not filled)", before)

    def test_filled_command_runs_and_lf_leaves_console_lines_alone(self):
        ending = "\r\n" if ON_WINE else "\n"
        run = self.fillvar("-strict", "-lf", "-quiet", "-Dapp=app.txt", f"-C{CHILD} ${{app.name}} ${{HOME}}")
        self.assertRun(run, 0, out=f"[orders]{ending}[${{HOME}}]{ending}".encode())
        # A child that writes nothing: Fillvar's own lines alone, in a known order.
        template = f"{CHILD} exit=0"
        self.assertRun(self.fillvar("-strict", "-lf", "-C" + template), 0, out=crlf(
            "Finished loading 0 definitions", f'Creating child process "{template}"',
            "Waiting for child process to finish...", "Exit code of child process is 0. Closing handles..."))


class LineFeedEndings(FillvarCase):
    def test_output_lines_end_with_lf_and_progress_lines_with_crlf(self):
        self.write("in.txt", b"a\r\nb\rc\n\nd")
        run = self.fillvar("-lf", "in.txt", "out.txt")
        self.assertRun(run, 0, out=crlf("Finished loading 0 definitions", 'Parsing input file "in.txt" ...',
                                        'Writing output file "out.txt" ...'))
        self.assertEqual(self.read("out.txt"), b"a\nb\nc\n\nd\n")


class OptionSpelling(FillvarCase):
    def test_options_compare_exactly_and_are_no_fillvar_items(self):
        self.write("in.txt", "x\n")
        for spelling in ("-Strict", "-LF", "-strict=1"):
            with self.subTest(spelling):
                self.assertFailure(self.fillvar(spelling), CONFIGURATION_ERROR,
                                   f"Configuration ERROR!: File {spelling} does not exist!")
        self.assertFailure(self.fillvar("-quiet", "in.txt", "out.txt", extra_env={"FILLVAR": "-strict"}),
                           CONFIGURATION_ERROR,
                           "Configuration ERROR!: Definition syntax error (-D not found) (app/UGlobals.cpp, line 120)")
        # Anywhere on the command line, also between the file names, and twice is once.
        self.assertRun(self.fillvar("-lf", "in.txt", "-strict", "-lf", "out.txt", "-quiet"), 0)
        self.assertEqual(self.read("out.txt"), b"x\n")
