"""Layers: override files (-O) on top of the definitions, and defaults in placeholders (${key:-default}),
with their listings, progress lines and -strict findings."""
import os

from fillvar_case import CHILD, CONFIGURATION_ERROR, GENERATION_ERROR, ON_WINE, FillvarCase, crlf

DEFAULTS = "replicas = 1\nregion = eu-west-1\nlog.level = info\n"
PROD = "replicas = 5\nLOG.LEVEL = warn\nfeature.x = on\n"


def listed(key, value):
    return "Adding " + key.ljust(42) + " : " + value


def replaced(key, value, old):
    return "Replacing " + key.ljust(39) + " : " + value + " (was " + old + ")"


def child_lines(*arguments):
    ending = "\r\n" if ON_WINE else "\n"
    return "".join(f"[{argument}]{ending}" for argument in arguments).encode()


class Overrides(FillvarCase):
    def setUp(self):
        super().setUp()
        self.write("defaults.properties", DEFAULTS)
        self.write("prod.properties", PROD)
        self.write("hotfix.properties", "replicas = 7\n")
        self.write("in.txt", "${cfg.replicas} ${cfg.region} ${cfg.log.level} ${cfg.feature.x}\n")

    def test_overrides_replace_and_add_after_every_load_the_later_winning(self):
        # -O stands first on the command line, and FILLVAR's -O comes after the command line's.
        run = self.fillvar("-debug", "-Ocfg=prod.properties", "in.txt", "out.txt", "-Dcfg=defaults.properties",
                           extra_env={"FILLVAR": "-Ocfg=hotfix.properties"})
        self.assertRun(run, 0, out=crlf(
            "", 'Adding definitions "cfg" from "defaults.properties"...', listed("cfg.replicas", "1"),
            listed("cfg.region", "eu-west-1"), listed("cfg.log.level", "info"),
            "", 'Adding overrides "cfg" from "prod.properties"...', replaced("cfg.replicas", "5", "1"),
            replaced("cfg.LOG.LEVEL", "warn", "info"), listed("cfg.feature.x", "on"),
            "", 'Adding overrides "cfg" from "hotfix.properties"', replaced("cfg.replicas", "7", "5"),
            "Finished loading 4 definitions", 'Parsing input file "in.txt" ...', 'Writing output file "out.txt" ...'))
        self.assertEqual(self.read("out.txt"), crlf("7 eu-west-1 warn on"))

    def test_an_override_of_the_environment_and_of_a_prefix_loaded_by_nothing_else(self):
        self.write("env.properties", "port = 9090\n")
        self.write("in.txt", "${env.port} ${env.site} ${extra.port}\n")
        run = self.fillvar("-quiet", "-Oenv=env.properties", "-Oextra=env.properties", "in.txt", "out.txt", "-Eenv",
                           env={"PORT": "8080", "SITE": "shop"})
        self.assertRun(run, 0)
        self.assertEqual(self.read("out.txt"), crlf("9090 shop 9090"))

    def test_failures_of_override_items(self):
        self.write("twice.properties", "replicas = 2\nREPLICAS = 3\n")
        cases = [
            (("-Dcfg=defaults.properties", "-Ocfg=twice.properties"), {},
             'Configuration ERROR!: Duplicate Key found: "cfg.REPLICAS"'),
            (("-Ocfg=none.properties",), {}, "Configuration ERROR!: File none.properties does not exist!"),
            # A malformed -O fails where it stands, before the definitions after it are loaded.
            (("-Ocfg", "-Dcfg=none.properties"), {}, "Configuration ERROR!: Override syntax error (= not found): -Ocfg"),
            ((), {"FILLVAR": "-Oprod.properties"},
             "Configuration ERROR!: Override syntax error (= not found): -Oprod.properties"),
        ]
        for arguments, env, error in cases:
            with self.subTest(arguments=arguments, env=env):
                self.assertFailure(self.fillvar("-quiet", *arguments, extra_env=env), CONFIGURATION_ERROR,
                                   error)
        self.assertFailure(self.fillvar("-Ocfg=none.properties", "-test"), CONFIGURATION_ERROR,
                           "Configuration ERROR!: File none.properties does not exist!",
                           crlf("", 'Adding overrides "cfg" from "none.properties"...'))

    def test_secrets_stay_masked_whether_replaced_or_new(self):
        self.write("base.properties", "password = base-Secret-1\nurl = plain\nempty.token =\n")
        self.write("prod.properties", "PASSWORD = prod-Secret-2\nurl = postgres://u:prod-Secret-2@h/db\n"
                                      "api.token = tok-New-3\nempty.token = tok-Late-4\n")
        self.write("in.txt", "${db.password} ${db.url} ${db.api.token} ${db.empty.token}\n")
        run = self.fillvar("-debug", "in.txt", "out.txt", "-Ddb=base.properties", "-Odb=prod.properties")
        self.assertRun(run, 0, out=crlf(
            "", 'Adding definitions "db" from "base.properties"...', listed("db.password", "********"),
            listed("db.url", "plain"), listed("db.empty.token", ""),
            "", 'Adding overrides "db" from "prod.properties"...', replaced("db.PASSWORD", "********", "********"),
            replaced("db.url", "postgres://u:********@h/db", "plain"), listed("db.api.token", "********"),
            replaced("db.empty.token", "********", ""),
            "Finished loading 4 definitions", 'Parsing input file "in.txt" ...', 'Writing output file "out.txt" ...'))
        self.assertEqual(self.read("out.txt"),
                         crlf("prod-Secret-2 postgres://u:prod-Secret-2@h/db tok-New-3 tok-Late-4"))

    def test_a_value_secret_by_its_shape_masks_both_values_of_its_replacement(self):
        token = "ghp_abcdefghijklmnopqrstuvwxyz0123456789"
        for old, new, old_shown in ((token, "bob", "********"), ("bob", token, "bob")):
            with self.subTest(old=old):
                self.write("base.properties", f"user = {old}\n")
                self.write("ov.properties", f"user = {new}\n")
                run = self.fillvar("-test", "-quiet", "-Da=base.properties", "-Oa=ov.properties")
                self.assertRun(run, 0, out=crlf(listed("a.user", old_shown),
                                                replaced("a.user", "********", "********")))


class Defaults(FillvarCase):
    def setUp(self):
        super().setUp()
        self.write("app.properties", "name = orders\nempty =\nport:-1 = a key of its own\n")

    def test_value_or_default_for_loaded_prefixes_only(self):
        self.write("in.txt", "${app.name:-none}|${APP.EMPTY:-none}|${app.port:-8080}|${app.port:-1}\n"
                             "${app.title:- Orders $HOME 100% %PATH% }|${app.title:-}|${app.a:-b:-c}\n"
                             "${HOME:-/root}|${env.port:-1}|${app.name:x}\n")
        self.assertRun(self.fillvar("-quiet", "-nodate", "in.txt", "out.txt", "-Dapp=app.properties"), 0)
        self.assertEqual(self.read("out.txt"), crlf("orders|none|8080|a key of its own",
                                                    " Orders $HOME 100% %PATH% ||b:-c",
                                                    "${HOME:-/root}|${env.port:-1}|${app.name:x}"))

    def test_defaults_in_the_command_line(self):
        # A default stands for the key's value: that of a secret key is hidden from the console (the
        # template line too), the child gets it.
        cases = (  # the template's placeholders, the template line's, the parsed line's, the child's arguments
            ("${app.name:-x} ${app.port:-8080} ${app.path:-%TEMP%$x}", None, "orders 8080 %TEMP%$x",
             ("orders", "8080", "%TEMP%$x")),
            ("${app.password:-Hunter2Default} ${app.name:-Hunter2Default}",
             "${app.password:-********} ${app.name:-********}", "******** orders", ("Hunter2Default", "orders")),
        )
        for placeholders, shown, parsed, arguments in cases:
            with self.subTest(placeholders=placeholders):
                run = self.fillvar("-debug", "-quiet", "-Dapp=app.properties", f"-C{CHILD} {placeholders}")
                self.assertRun(run, 0, out=crlf(
                    listed("app.name", "orders"), listed("app.empty", ""), listed("app.port:-1", "a key of its own"),
                    f"Command Line (Template) : {CHILD} {shown or placeholders}",
                    f"Command Line (Parsed)   : {CHILD} {parsed}") + child_lines(*arguments))

    def test_the_default_of_a_secret_key_is_written_and_hidden_in_findings(self):
        self.write("in.txt", "${app.password:-Hunter2Default} ${app.empty.token:-T0kenDefault}\n")
        self.assertRun(self.fillvar("-quiet", "-strict", "in.txt", "out.txt", "-Dapp=app.properties"), 0)
        self.assertEqual(self.read("out.txt"), crlf("Hunter2Default T0kenDefault"))
        # Where the placeholder is refused, its default is hidden in the finding and the error line.
        self.write("in.txt", "x=${apq.password:-Hunter2Default}\n")
        report = crlf('-strict: Mistyped prefix ${apq.password:-********} in "in.txt", line 1, column 3: '
                      'did you mean ${app.password:-********}?',
                      'File Generation ERROR!: Mistyped prefix ${apq.password:-********} in "in.txt", line 1 '
                      '(-strict: 1 placeholder not filled)')
        run = self.fillvar("-quiet", "-strict", "in.txt", "out.txt", "-Dapp=app.properties")
        self.assertRun(run, GENERATION_ERROR, out=report, err=report)


class StrictLayers(FillvarCase):
    def setUp(self):
        super().setUp()
        self.write("defaults.properties", DEFAULTS)
        self.write("prod.properties", "replcas = 5\n\nregion = us\nextra.new = 1\nx = 2\n")
        self.write("other.properties", "anything = 1\n")

    def test_override_keys_that_replace_nothing_fail_the_configuration(self):
        arguments = ("-strict", "in.txt", "out.txt", "-Dcfg=defaults.properties", "-Ocfg=prod.properties",
                     "-Oelse=other.properties")
        findings = crlf('-strict: Unknown override key cfg.replcas in "prod.properties", line 1: '
                        'did you mean cfg.replicas?',
                        '-strict: Unknown override key cfg.extra.new in "prod.properties", line 4',
                        '-strict: Unknown override key cfg.x in "prod.properties", line 5')
        error = crlf('Configuration ERROR!: Unknown override key cfg.replcas in "prod.properties", line 1 '
                     '(-strict: 3 override keys replace nothing)')
        self.write("in.txt", "x\n")
        run = self.fillvar("-quiet", *arguments)
        self.assertRun(run, CONFIGURATION_ERROR, out=findings + error, err=findings + error)
        self.assertFalse(os.path.exists(self.path("out.txt")))
        run = self.fillvar("-test", *arguments)
        before = crlf("", 'Adding definitions "cfg" from "defaults.properties"...', listed("cfg.replicas", "1"),
                      listed("cfg.region", "eu-west-1"), listed("cfg.log.level", "info"),
                      "", 'Adding overrides "cfg" from "prod.properties"...', listed("cfg.replcas", "5"),
                      replaced("cfg.region", "us", "eu-west-1"), listed("cfg.extra.new", "1"), listed("cfg.x", "2"),
                      "", 'Adding overrides "else" from "other.properties"...', listed("else.anything", "1"))
        self.assertRun(run, CONFIGURATION_ERROR, out=before + findings + error, err=findings + error)

    def test_a_default_is_never_undefined_but_its_prefix_may_be_mistyped(self):
        self.write("in.txt", "${cfg.nosuch:-1} ${cfg.region:-x} ${HOME:-/root}\n${cgf.replicas:-3} ${cfg.gone}\n")
        run = self.fillvar("-quiet", "-strict", "in.txt", "out.txt", "-Dcfg=defaults.properties")
        report = crlf('-strict: Mistyped prefix ${cgf.replicas:-3} in "in.txt", line 2, column 1: '
                      'did you mean ${cfg.replicas:-3}?',
                      '-strict: Undefined key ${cfg.gone} in "in.txt", line 2, column 20',
                      'File Generation ERROR!: Mistyped prefix ${cgf.replicas:-3} in "in.txt", line 2 '
                      '(-strict: 2 placeholders not filled)')
        self.assertRun(run, GENERATION_ERROR, out=report, err=report)
        self.write("in.txt", "${cfg.nosuch:-1} ${cfg.region:-x} ${HOME:-/root}\n")
        self.assertRun(self.fillvar("-quiet", "-strict", "in.txt", "out.txt", "-Dcfg=defaults.properties"), 0)
        self.assertEqual(self.read("out.txt"), crlf("1 eu-west-1 ${HOME:-/root}"))
