"""Environment definitions (-E) and the FILLVAR list."""
import unittest

from fillvar_case import CHILD, CONFIGURATION_ERROR, GENERATION_ERROR, ON_WINE, FillvarCase, crlf

ADDING_ENVIRONMENT = crlf("", "Adding environment variable definitions...")
LIST_ENVIRONMENT = crlf("", "Adding environment variable definitions")


def listed(key, value):
    return "Adding " + key.ljust(42) + " : " + value


class EnvironmentDefinitions(FillvarCase):
    def setUp(self):
        super().setUp()
        self.env = {"GREETING": "hi", "BLANKS": "  b  ", "REF": "%GREETING%\\sub", "UNDEF": "%NO_SUCH_VAR%x"}

    def generate(self, template, *options, extra_env=None):
        self.write("in.txt", template)
        env = dict(self.env, **(extra_env or {}))
        run = self.fillvar("-quiet", "in.txt", "out.txt", *options, env=env)
        self.assertRun(run, 0)
        return self.read("out.txt")

    def test_names_are_lowered_and_match_in_any_case(self):
        self.assertEqual(self.generate("${env.greeting} ${ENV.GREETING} ${Env.Blanks}|", "-Eenv"),
                         crlf("hi hi   b  |"))

    def test_empty_prefix(self):
        self.assertEqual(self.generate("${.greeting}", "-E"), crlf("hi"))

    def test_references_to_defined_variables_are_expanded(self):
        self.assertEqual(self.generate("${e.ref} ${e.undef}", "-Ee"), crlf("hi\\sub %NO_SUCH_VAR%x"))

    def test_long_values_arrive_whole(self):
        # Linux passes at most 128 KiB - 1 for one NAME=VALUE on exec, Windows 32767 characters.
        largest = 32767 - len("LONG=") if ON_WINE else (1 << 17) - 1 - len("LONG=")
        for size in sorted({size for size in ((1 << 16) - 1, 1 << 16, largest) if size <= largest}):
            with self.subTest(size=size):
                value = "".join(chr(33 + i % 90) for i in range(size)).replace("$", "-").replace("{", "-").replace("}", "-")
                self.assertEqual(self.generate("${env.long}|", "-Eenv", extra_env={"LONG": value}), crlf(value + "|"))

    def test_two_prefixes_give_every_variable_twice(self):
        self.assertEqual(self.generate("${a.greeting}${b.greeting}", "-Ea", "-Eb"), crlf("hihi"))

    def test_equal_prefixes_fail_at_the_first_variable(self):
        run = self.fillvar("-Ea", "-Ea", env={"FIRST": "1", "SECOND": "2"})
        self.assertFailure(run, CONFIGURATION_ERROR, 'Configuration ERROR!: Duplicate Key found: "a.first"',
                           ADDING_ENVIRONMENT * 2)

    def test_debug_lists_lowered_keys_in_environment_order(self):
        # Set out of name order: the listing keeps the block's order, whichever order the platform gives.
        env = {"Z_FIRST": " z ", "MiXed": "v"}
        run = self.fillvar("-test", "-Eenv", env=env)
        listing = self.environment_listed("env", env)
        self.assertRun(run, 0, out=ADDING_ENVIRONMENT + crlf(*listing, f"Finished loading {len(listing)} definitions"))

    def test_secret_variables_are_masked_in_the_listing(self):
        env = {"GITHUB_TOKEN": "abc", "EMPTY_SECRET": ""}
        run = self.fillvar("-test", "-quiet", "-Eenv", env=env)
        self.assertRun(run, 0, out=crlf(*self.environment_listed("env", env, shown={"GITHUB_TOKEN": "********"})))


@unittest.skipIf(ON_WINE, "Windows keeps names that differ only in case one variable")
class NamesThatDifferInCase(FillvarCase):
    """The proxy variables of containers and CI runners: http_proxy and HTTP_PROXY side by side."""

    def setUp(self):
        super().setUp()
        self.write("in.txt", "proxy=${env.http_proxy}\n")
        self.write("plain.txt", "plain\n")
        self.write("out.txt", "kept\n")

    def env(self, lower, upper):
        return {"http_proxy": lower, "HTTP_PROXY": upper, "NO_PROXY": "localhost"}

    def test_equal_values_are_one_definition_in_every_mode(self):
        env = self.env("http://proxy:3128", "http://proxy:3128")
        self.assertRun(self.fillvar("-quiet", "in.txt", "out.txt", "-Eenv", env=env), 0)
        self.assertEqual(self.read("out.txt"), crlf("proxy=http://proxy:3128"))
        listing = crlf(listed("env.http_proxy", "http://proxy:3128"), listed("env.no_proxy", "localhost"))
        self.assertRun(self.fillvar("-test", "-Eenv", env=env), 0,
                       out=ADDING_ENVIRONMENT + listing + crlf("Finished loading 2 definitions"))
        self.assertRun(self.fillvar("-quiet", "-strict", "in.txt", "out.txt", "-Eenv", env=env), 0)
        run = self.fillvar("-quiet", "-debug", "-Eenv", f"-C{CHILD} ${{env.http_proxy}}", env=env)
        self.assertRun(run, 0, out=listing + crlf(f"Command Line (Template) : {CHILD} ${{env.http_proxy}}",
                                                  f"Command Line (Parsed)   : {CHILD} http://proxy:3128")
                       + b"[http://proxy:3128]\n")  # the child's own line

    def test_different_values_fail_only_a_placeholder_that_uses_them(self):
        env = self.env("http://a:3128", "http://b:3128")
        ambiguous = listed("env.http_proxy", "(ambiguous: HTTP_PROXY and http_proxy have different values)")
        self.assertRun(self.fillvar("-test", "-quiet", "-Eenv", env=env), 0,
                       out=crlf(ambiguous, listed("env.no_proxy", "localhost")))
        # Unused: the run goes on as if the key were not there.
        self.assertRun(self.fillvar("-quiet", "-strict", "plain.txt", "plain.out", "-Eenv", env=env), 0)
        self.assertRun(self.fillvar("-quiet", f"-C{CHILD} ${{env.no_proxy}}", "-Eenv", env=env), 0, out=b"[localhost]\n")
        # Used: a generation error that names the variables, not their values; the output as it was.
        error = ("File Generation ERROR!: Ambiguous key ${env.http_proxy}: the environment variables HTTP_PROXY and "
                 "http_proxy have different values")
        self.assertFailure(self.fillvar("-quiet", "in.txt", "out.txt", "-Eenv", env=env), GENERATION_ERROR, error)
        self.assertEqual(self.read("out.txt"), b"kept\n")
        self.assertFailure(self.fillvar("-quiet", f"-C{CHILD} ${{env.http_proxy}}", "-Eenv", env=env),
                           GENERATION_ERROR, error)
        finding = ('-strict: Ambiguous key ${env.http_proxy} in "in.txt", line 1, column 7: the environment '
                   "variables HTTP_PROXY and http_proxy have different values")
        report = crlf(finding, 'File Generation ERROR!: Ambiguous key ${env.http_proxy} in "in.txt", line 1 '
                      "(-strict: 1 placeholder not filled)")
        run = self.fillvar("-quiet", "-strict", "in.txt", "out.txt", "-Eenv", env=env)
        self.assertRun(run, GENERATION_ERROR, out=report, err=report)
        self.assertEqual(self.read("out.txt"), b"kept\n")

    def test_the_variables_are_named_in_byte_order_whatever_the_environment_order(self):
        error = ("File Generation ERROR!: Ambiguous key ${env.http_proxy}: the environment variables HTTP_PROXY, "
                 "Http_Proxy and http_proxy have different values")
        for names in (("Http_Proxy", "http_proxy", "HTTP_PROXY"), ("http_proxy", "HTTP_PROXY", "Http_Proxy")):
            with self.subTest(names=names):
                env = dict(zip(names, ("x", "x", "y")))
                self.assertFailure(self.fillvar("-quiet", "in.txt", "out.txt", "-Eenv", env=env),
                                   GENERATION_ERROR, error)

    def test_a_percent_reference_does_not_choose_between_different_values(self):
        self.write("test.p", "n = T\n")
        self.write("prod.p", "n = P\n")
        self.write("both.txt", "${env.url}|${c.n}\n")
        self.write("url.txt", "${env.url}\n")
        references = {"URL": "http://%Deploy_Env%/x", "FILLVAR": "-Dc=%Deploy_Env%.p"}
        cases = (  # the variables in the environment's order, the output
            ((("deploy_env", "test"), ("DEPLOY_ENV", "prod")), None),
            ((("DEPLOY_ENV", "prod"), ("deploy_env", "test")), None),
            ((("deploy_env", "prod"), ("DEPLOY_ENV", "prod")), "http://prod/x|P"),
            ((("Deploy_Env", "test"), ("DEPLOY_ENV", "prod")), "http://test/x|T"),  # the exact name first
        )
        for variables, output in cases:
            with self.subTest(variables=variables):
                env = dict(variables, **references)
                run = self.fillvar("-quiet", "-lf", "both.txt", "-", "-Eenv", env=env)
                if output is not None:
                    self.assertRun(run, 0, out=output.encode() + b"\n")
                    continue
                # Left as written, as a reference to an undefined variable is.
                self.assertRun(run, CONFIGURATION_ERROR,
                               err=crlf("Configuration ERROR!: File %Deploy_Env%.p does not exist!"))
                env["FILLVAR"] = ""
                run = self.fillvar("-quiet", "-lf", "url.txt", "-", "-Eenv", env=env)
                self.assertRun(run, 0, out=b"http://%Deploy_Env%/x\n")

    def test_other_duplicates_still_fail_the_load(self):
        env = self.env("http://a:3128", "http://a:3128")
        self.write("defs.txt", "http_proxy=x\n")
        for args, key in ((("-Eenv", "-Eenv"), "env.http_proxy"), (("-Ddef=defs.txt", "-Edef"), "def.http_proxy")):
            with self.subTest(args=args):
                run = self.fillvar("-test", "-quiet", *args, env=env)
                self.assertEqual((run.err, run.code), (crlf(f'Configuration ERROR!: Duplicate Key found: "{key}"'),
                                                       self.exit_code(CONFIGURATION_ERROR)))


class DefinitionList(FillvarCase):
    def setUp(self):
        super().setUp()
        self.write("db.txt", "name=orders\n")

    def environment(self, fillvar_value, extra=None):
        env = {"GREETING": "hi"}
        if fillvar_value is not None:
            env["FILLVAR"] = fillvar_value
        env.update(extra or {})
        return env

    def configure(self, fillvar_value, *args, extra=None):
        return self.fillvar("-test", *args, env=self.environment(fillvar_value, extra))

    def listing(self, prefix, fillvar_value):
        """The -E<prefix> lines of a run that configure(fillvar_value) starts."""
        return self.environment_listed(prefix, self.environment(fillvar_value))

    def test_unset_empty_or_only_delimiters_add_nothing(self):
        for value in (None, "", ";;"):
            with self.subTest(value=value):
                self.assertRun(self.configure(value), 0, out=crlf("Finished loading 0 definitions"))
                # FILLVAR itself is a variable like any other for -E.
                listing = self.listing("e", value)
                self.assertIn(listed("e.greeting", "hi"), listing)
                self.assertEqual(any(line.startswith(listed("e.fillvar", "")) for line in listing), value is not None)
                self.assertRun(self.configure(value, "-quiet", "-Ee"), 0, out=crlf(*listing))

    def test_items_load_after_the_command_line_with_their_own_lines(self):
        run = self.configure("-Ea;-Ddb=db.txt;", "-quiet", "-Dc=db.txt")
        self.assertRun(run, 0, out=crlf(listed("c.name", "orders"), *self.listing("a", "-Ea;-Ddb=db.txt;"),
                                        listed("db.name", "orders")))
        run = self.configure("-Ea;;-Ddb=db.txt")
        listing = self.listing("a", "-Ea;;-Ddb=db.txt")
        self.assertRun(run, 0, out=LIST_ENVIRONMENT + crlf(*listing, "", 'Adding definitions "db" from "db.txt"',
                                                           listed("db.name", "orders"), f"Finished loading {1 + len(listing)} definitions"))

    def test_blank_after_delimiter_fails_after_earlier_items(self):
        run = self.configure("-Ea; -Ddb=db.txt", "-quiet")
        self.assertFailure(run, CONFIGURATION_ERROR,
                           "Configuration ERROR!: Definition syntax error (-D not found) (app/UGlobals.cpp, line 120)",
                           crlf(*self.listing("a", "-Ea; -Ddb=db.txt")))

    def test_quoted_delimiter_stays_in_the_file_name(self):
        run = self.configure('-Ddb="my;file.txt"')
        self.assertFailure(run, CONFIGURATION_ERROR, 'Configuration ERROR!: File "my;file.txt" does not exist!',
                           crlf("", 'Adding definitions "db" from ""my;file.txt""'))

    def test_comma_does_not_separate(self):
        run = self.configure("-Ea,-Eb", "-quiet")
        self.assertRun(run, 0, out=crlf(*self.listing("a,-Eb", "-Ea,-Eb")))

    def test_reference_is_expanded_before_the_split(self):
        run = self.configure("%LIST%", "-quiet", extra={"LIST": "-Dx=db.txt;-Dy=db.txt"})
        self.assertRun(run, 0, out=crlf(listed("x.name", "orders"), listed("y.name", "orders")))

    def test_prefix_used_on_the_command_line_is_a_duplicate(self):
        run = self.configure("-Ddb=db.txt", "-quiet", "-Ddb=db.txt")
        self.assertFailure(run, CONFIGURATION_ERROR, 'Configuration ERROR!: Duplicate Key found: "db.name"',
                           crlf(listed("db.name", "orders"), listed("db.name", "orders")))

    def test_long_value_is_read_whole(self):
        names = [f"n{i:04}.txt" for i in range(120)]
        for name in names:
            self.write(name, f"k=v\n")
        value = ";".join(f"-Dp{i}={name}" for i, name in enumerate(names))
        self.assertGreater(len(value), 1024)
        run = self.configure(value, "-quiet")
        self.assertEqual(run.code, 0, run.err)
        self.assertEqual(run.out.count(b"\r\n"), 120)

    def test_environment_prefix_is_cut_to_255_characters(self):
        run = self.configure("-E" + "p" * 300, "-quiet")
        self.assertEqual(run.code, 0)
        self.assertTrue(run.out.startswith(crlf(listed("p" * 255 + ".greeting", "hi"))))
