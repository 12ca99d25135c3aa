"""Secrets on the console: which keys are secret, and their values hidden in every line Fillvar writes
while the output file and the child get them whole."""
from fillvar_case import CHILD, CONFIGURATION_ERROR, ON_WINE, FillvarCase, crlf

SECRET_KEYS = ("db.password", "db.pass", "smtp.pw", "env.db_pwd", "app.passphrase", "api.key", "app.signing_key",
               "aws.secret_access_key", "env.github_token", "app.githubToken", "client.secret")
PLAIN_KEYS = ("tokenizer.mode", "compass.heading", "bypass.cache", "keyboard.layout", "monkey.name",
              "passenger.count", "sort.key", "primary.key", "db.host")


def listed(key, value):
    return "Adding " + key.ljust(42) + " : " + value


def child_lines(*arguments):
    ending = "\r\n" if ON_WINE else "\n"
    return "".join(f"[{argument}]{ending}" for argument in arguments).encode()


class Secrets(FillvarCase):
    def test_keys_are_secret_by_their_words(self):
        keys = SECRET_KEYS + PLAIN_KEYS
        self.write("keys.txt", "".join(f"{key}=value{i:02}\n" for i, key in enumerate(keys)))
        run = self.fillvar("-test", "-quiet", "-Dt=keys.txt")
        self.assertRun(run, 0, out=crlf(*(listed("t." + key, "********" if key in SECRET_KEYS else f"value{i:02}")
                                          for i, key in enumerate(keys))))

    def test_value_built_from_a_secret_variable_is_hidden_and_the_child_gets_it(self):
        # The variable that uses the secret comes first, before the secret's own definition.
        env = {"URL": "postgres://u:%DB_PASSWORD%@h", "DB_PASSWORD": "s3cr3t"}
        template = f"{CHILD} ${{env.url}} ${{env.db_password}}"
        run = self.fillvar("-debug", "-quiet", "-Eenv", "-C" + template, env=env)
        self.assertRun(run, 0, out=crlf(listed("env.url", "postgres://u:********@h"), listed("env.db_password", "********"),
                                        *self.platform_listed("env"), f"Command Line (Template) : {template}",
                                        f"Command Line (Parsed)   : {CHILD} postgres://u:********@h ********") +
                       child_lines("postgres://u:s3cr3t@h", "s3cr3t"))

    def test_secret_variable_used_by_fillvar_is_hidden_in_progress_and_error_lines(self):
        env = {"DB_PASSWORD": "s3cr3t", "FILLVAR": "-Dx=%DB_PASSWORD%"}
        for flags in (("-C" + CHILD,), ("-test",), ("-debug", "-nodate", "-C" + CHILD)):
            with self.subTest(flags=flags):
                self.assertFailure(self.fillvar(*flags, env=env), CONFIGURATION_ERROR,
                                   "Configuration ERROR!: File ******** does not exist!",
                                   crlf("", 'Adding definitions "x" from "********"'))

    def test_secret_inside_a_longer_value_is_hidden_and_the_output_file_gets_it(self):
        self.write("db.txt", "url=postgres://admin:hunter22@db1/orders\npassword=hunter22\npw=ab\nhost=abc\n")
        self.write("in.txt", "${db.url}|${db.password}|${db.pw}|${db.host}\n")
        run = self.fillvar("-debug", "in.txt", "out.txt", "-Ddb=db.txt")
        # The url is listed before the password is loaded, and still hides it. A secret shorter than four
        # bytes is hidden only where it is listed whole.
        self.assertRun(run, 0, out=crlf("", 'Adding definitions "db" from "db.txt"...',
                                        listed("db.url", "postgres://admin:********@db1/orders"),
                                        listed("db.password", "********"), listed("db.pw", "********"),
                                        listed("db.host", "abc"), "Finished loading 4 definitions",
                                        'Parsing input file "in.txt" ...', 'Writing output file "out.txt" ...'))
        self.assertEqual(self.read("out.txt"), crlf("postgres://admin:hunter22@db1/orders|hunter22|ab|abc"))
