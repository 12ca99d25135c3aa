"""-strict and -lf as a user meets them: the findings and the refusal's exact lines, files and commands
left alone, and output lines ended by LF alone."""
import hashlib
import os

from fillvar_case import CHILD, CONFIGURATION_ERROR, GENERATION_ERROR, ON_WINE, FillvarCase, crlf

TEMPLATE = ("first ${app.name} ${HOME} ${project.version}\n"
            "second ${App.Nmae} ${dt+99999999999:yyyy}\n"
            "third ${env.fillvar_no_such_variable}\n")


def listed(*findings):
    """Finding lines as -strict writes them."""
    return ["-strict: " + finding for finding in findings]


class StrictCase(FillvarCase):
    def assertRefusal(self, run, findings, error, before=b""):
        """A refused run: `before` on standard output, then the finding lines and the error line on both
        streams."""
        report = crlf(*findings, "File Generation ERROR!: " + error)
        self.assertRun(run, GENERATION_ERROR, out=before + report, err=report)


class StrictGeneration(StrictCase):
    def setUp(self):
        super().setUp()
        self.write("app.txt", "name = orders\n")
        self.write("in.txt", TEMPLATE)
        self.write("out.txt", "kept\n")

    def test_refusal_names_the_first_and_counts_all_and_keeps_the_output(self):
        environment = {"SOME_VARIABLE": "1"}
        run = self.fillvar("in.txt", "out.txt", "-strict", "-Dapp=app.txt", "-Eenv", env=environment)
        # On Windows the variables the system adds are loaded too.
        loaded = 1 + len(self.environment_listed("env", environment))
        before = crlf("", 'Adding definitions "app" from "app.txt"...', "", "Adding environment variable definitions...",
                      f"Finished loading {loaded} definitions",
                      'Parsing input file "in.txt" ...', 'Writing output file "out.txt" ...')
        self.assertRefusal(run, listed('Undefined key ${App.Nmae} in "in.txt", line 2, column 8',
                                       'Bad date placeholder ${dt+99999999999:yyyy} in "in.txt", line 2, column 20',
                                       'Undefined key ${env.fillvar_no_such_variable} in "in.txt", line 3, column 7'),
                           'Undefined key ${App.Nmae} in "in.txt", line 2 (-strict: 3 placeholders not filled)', before)
        self.assertEqual(self.read("out.txt"), b"kept\n")
        self.assertEqual(sorted(os.listdir(self.folder)), ["app.txt", "in.txt", "out.txt"])

    def test_prefixes_from_fillvar_count_and_a_new_output_is_not_made(self):
        self.write("in.txt", "ok ${app.name}\n\n${dt+2147483648:yyyy} ${app.none}\n")
        run = self.fillvar("-quiet", "-strict", "in.txt", "new.txt", extra_env={"FILLVAR": "-Dapp=app.txt"})
        self.assertRefusal(run, listed('Bad date placeholder ${dt+2147483648:yyyy} in "in.txt", line 3, column 1',
                                       'Undefined key ${app.none} in "in.txt", line 3, column 23'),
                           'Bad date placeholder ${dt+2147483648:yyyy} in "in.txt", line 3 (-strict: 2 placeholders '
                           'not filled)')
        self.assertFalse(os.path.exists(self.path("new.txt")))

    def test_placeholders_of_prefixes_not_loaded_pass(self):
        self.write("in.txt", "${app.name} ${HOME} ${project.version} ${dt:yyyy}x\n")
        self.assertRun(self.fillvar("-quiet", "-strict", "-nodate", "in.txt", "out.txt", "-Dapp=app.txt"), 0)
        self.assertEqual(self.read("out.txt"), crlf("orders ${HOME} ${project.version} ${dt:yyyy}x"))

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
        # Standard output is the output here, so the report is written once, on standard error.
        report = crlf(*listed('Undefined key ${App.Nmae} in "in.txt", line 2, column 8',
                              'Bad date placeholder ${dt+99999999999:yyyy} in "in.txt", line 2, column 20'),
                      "File Generation ERROR!: Undefined key ${App.Nmae} in \"in.txt\", line 2 (-strict: 2 placeholders not filled)")
        self.assertRun(run, GENERATION_ERROR, err=report)

    def test_output_of_several_pieces_is_complete_or_nothing(self):
        # Over 300 KiB of filled lines, more than the pieces the output is written in.
        lines = [f"line {number:06} ${{app.name}} " + "x" * 40 for number in range(6000)]
        expected = crlf(*(line.replace("${app.name}", "orders") for line in lines))
        self.write("big.txt", "\n".join(lines) + "\n")
        self.assertRun(self.fillvar("-quiet", "-strict", "big.txt", "out.txt", "-Dapp=app.txt"), 0)
        written = self.read("out.txt")
        self.assertEqual((len(written), hashlib.sha256(written).hexdigest()),
                         (len(expected), hashlib.sha256(expected).hexdigest()))

        self.write("big.txt", "\n".join(lines) + "\nlast ${app.nmae}\n")
        self.write("out.txt", "kept\n")
        findings = listed('Undefined key ${app.nmae} in "big.txt", line 6001, column 6')
        error = 'Undefined key ${app.nmae} in "big.txt", line 6001 (-strict: 1 placeholder not filled)'
        outputs = ["out.txt"] if ON_WINE else ["out.txt", "/dev/stdout"]
        for output in outputs:
            with self.subTest(output):
                run = self.fillvar("-quiet", "-strict", "big.txt", output, "-Dapp=app.txt")
                # Sizes first: a run that wrote the pieces before the failing line puts them on stdout,
                # which carries nothing else when it is the output.
                report = crlf(*findings, "File Generation ERROR!: " + error)
                out = b"" if output == "/dev/stdout" else report
                self.assertEqual((len(run.out), len(run.err)), (len(out), len(report)))
                self.assertRun(run, GENERATION_ERROR, out=out, err=report)
                self.assertEqual(self.read("out.txt"), b"kept\n")
                self.assertEqual(sorted(os.listdir(self.folder)), ["app.txt", "big.txt", "in.txt", "out.txt"])


class StrictFindings(StrictCase):
    """What -strict reports, line by line, in templates that mix typos with placeholders of other tools."""

    def setUp(self):
        super().setUp()
        self.write("app.txt", "name = orders\n")

    def refused(self, template):
        self.write("in.txt", template)
        return self.fillvar("-quiet", "-strict", "in.txt", "out.txt", "-Dapp=app.txt", "-Eenv",
                            extra_env={"PORT": "5432"})

    def test_each_kind_of_typo_is_listed_with_the_name_meant(self):
        cases = [
            ("a=${evn.port} b=${en.port}\nc=${envv.port} d=${env_port}\ne=${App.nmae} f=${env.port\n"
             "g=${app.name} ${dt+99999999999:yyyy} ${app.nmae}\n",
             listed('Mistyped prefix ${evn.port} in "in.txt", line 1, column 3: did you mean ${env.port}?',
                    'Mistyped prefix ${en.port} in "in.txt", line 1, column 17: did you mean ${env.port}?',
                    'Mistyped prefix ${envv.port} in "in.txt", line 2, column 3: did you mean ${env.port}?',
                    'Mistyped prefix ${env_port} in "in.txt", line 2, column 18: did you mean ${env.port}?',
                    'Undefined key ${App.nmae} in "in.txt", line 3, column 3',
                    'Unclosed placeholder ${env.port in "in.txt", line 3, column 17',
                    'Bad date placeholder ${dt+99999999999:yyyy} in "in.txt", line 4, column 15',
                    'Undefined key ${app.nmae} in "in.txt", line 4, column 38'),
             'Mistyped prefix ${evn.port} in "in.txt", line 1 (-strict: 8 placeholders not filled)'),
            # A value changes the line's length; columns stay those of the template.
            ("${app.name}${app.name} ${ap.name} ${app.nmae}\n",
             listed('Mistyped prefix ${ap.name} in "in.txt", line 1, column 24: did you mean ${app.name}?',
                    'Undefined key ${app.nmae} in "in.txt", line 1, column 35'),
             'Mistyped prefix ${ap.name} in "in.txt", line 1 (-strict: 2 placeholders not filled)'),
            ("".join(f"k{n}=${{app.k{n}}}\n" for n in range(1, 24)),
             listed(*(f'Undefined key ${{app.k{n}}} in "in.txt", line {n}, column {len(str(n)) + 3}'
                      for n in range(1, 21)),
                    "3 more not listed"),
             'Undefined key ${app.k1} in "in.txt", line 1 (-strict: 23 placeholders not filled)'),
        ]
        for template, findings, error in cases:
            with self.subTest(template=template[:40]):
                self.assertRefusal(self.refused(template), findings, error)
                self.assertFalse(os.path.exists(self.path("out.txt")))

    def test_placeholders_of_other_tools_are_left_alone(self):
        template = ("${HOME} $host ${request_id} ${project.version} ${db.host} ${env_nosuch} ${ap} {app.x} "
                    "${HOME ${app.name}\n")
        self.assertRun(self.refused(template), 0)
        self.assertEqual(self.read("out.txt"), crlf(template.rstrip("\n").replace("${app.name}", "orders")))


    def test_names_of_other_tools_templates_are_findings_under_the_empty_environment_prefix(self):
        # ${DATABASE_URL} is meant for another tool's syntax; with -E it is ${.database_url}.
        self.write("in.txt", "url=${DATABASE_URL} root=${Site_Root} ${NOT_SET}\n")
        env = {"DATABASE_URL": "postgres://db1/orders", "SITE_ROOT": "/srv/site"}
        run = self.fillvar("-quiet", "-strict", "in.txt", "out.txt", "-E", env=env)
        self.assertRefusal(run, listed('Undefined key ${DATABASE_URL} in "in.txt", line 1, column 5: did you mean ${.database_url}?',
                                       'Undefined key ${Site_Root} in "in.txt", line 1, column 26: did you mean ${.site_root}?'),
                           'Undefined key ${DATABASE_URL} in "in.txt", line 1 (-strict: 2 placeholders not filled)')
        # A prefix of its own, or the empty prefix of a definition file, leaves them alone as before.
        self.write("top.txt", "database_url = x\n")
        for option in ("-Eenv", "-D=top.txt"):
            with self.subTest(option=option):
                self.assertRun(self.fillvar("-quiet", "-strict", "in.txt", "out.txt", option, env=env), 0)

class StrictCommand(StrictCase):
    def setUp(self):
        super().setUp()
        self.write("app.txt", "name = orders\n")

    def test_refused_command_does_not_start(self):
        template = f"{CHILD} ${{app.name}} ${{app.user}} exit=3"
        run = self.fillvar("-strict", "-debug", "-Dapp=app.txt", "-C" + template)
        before = crlf("", 'Adding definitions "app" from "app.txt"...', "Adding " + "app.name".ljust(42) + " : orders",
                      "Finished loading 1 definitions", f"Command Line (Template) : {template}",
                      f"Command Line (Parsed)   : {CHILD} orders ${{app.user}} exit=3")
        self.assertRefusal(run, listed(f"Undefined key ${{app.user}} in the command line, column {len(CHILD) + 14}"),
                           "Undefined key ${app.user} in the command line (-strict: 1 placeholder not filled)", before)
        run = self.fillvar("-strict", "-quiet", "-Dapp=app.txt", "-C" + f"{CHILD} ${{ap.name}} ${{app.name")
        self.assertRefusal(run, listed(f"Mistyped prefix ${{ap.name}} in the command line, column {len(CHILD) + 2}: "
                                       "did you mean ${app.name}?",
                                       f"Unclosed placeholder ${{app.name in the command line, column {len(CHILD) + 13}"),
                           "Mistyped prefix ${ap.name} in the command line (-strict: 2 placeholders not filled)")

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
