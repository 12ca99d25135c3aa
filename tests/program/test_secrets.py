"""Secrets on the console: which keys are secret, and their values hidden in every line Fillvar writes
while the output file and the child get them whole."""
from fillvar_case import CHILD, CONFIGURATION_ERROR, GENERATION_ERROR, ON_WINE, FillvarCase, crlf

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
        listing = self.environment_listed("env", env, shown={"URL": "postgres://u:********@h", "DB_PASSWORD": "********"})
        self.assertRun(run, 0, out=crlf(*listing, f"Command Line (Template) : {template}",
                                        f"Command Line (Parsed)   : {CHILD} postgres://u:********@h ********") +
                       child_lines("postgres://u:s3cr3t@h", "s3cr3t"))

    def test_value_listed_before_the_secret_it_holds_is_masked(self):
        # The listing waits for the whole load: the secret's own line comes later, in the same file and
        # in the next one.
        self.write("db.txt", "url = pg://u:s3cr3t@h\npassword = s3cr3t\n")
        self.write("later.txt", "token = abcd1234\n")
        self.write("first.txt", "mirror = x-abcd1234-y\n")
        run = self.fillvar("-test", "-quiet", "-Ddb=db.txt", "-Dfirst=first.txt", "-Dlater=later.txt")
        self.assertRun(run, 0, out=crlf(listed("db.url", "pg://u:********@h"), listed("db.password", "********"),
                                        listed("first.mirror", "x-********-y"), listed("later.token", "********")))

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

    def test_a_secret_shorter_than_four_bytes_is_masked_in_the_parsed_command_line(self):
        self.write("db.txt", "pw=q7z\n")
        template = f"{CHILD} ${{db.pw}}"
        run = self.fillvar("-debug", "-quiet", "-Ddb=db.txt", "-C" + template)
        self.assertRun(run, 0, out=crlf(listed("db.pw", "********"), f"Command Line (Template) : {template}",
                                        f"Command Line (Parsed)   : {CHILD} ********") + child_lines("q7z"))


ALNUM36 = "A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q7r8"
PEM_LINES = ("-----BEGIN OPENSSH PRIVATE KEY-----", "b3BlbnNzaC1rZXktdjEAAAAA", "QyNTUxOQAAACBrZXlrZXlr",
             "-----END OPENSSH PRIVATE KEY-----")
# A CI job's environment: each variable with the parts of its value that no console line may show.
SECRET_VARIABLES = {
    "PGPASSWORD": ("pg-Secret-1", ("pg-Secret-1",)),
    "DEPLOY_KEY": ("\n".join(PEM_LINES), PEM_LINES[1:3]),
    "SESSION_KEY": ("sess-0123456789", ("sess-0123456789",)),
    "NPM_AUTH": ("bnBtOnNlY3JldA==", ("bnBtOnNlY3JldA",)),
    "DOCKER_AUTH_CONFIG": ('{"auths":{"r":{"auth":"ZG9jazpwdw=="}}}', ("ZG9jazpwdw",)),
    "SLACK_WEBHOOK_URL": ("https://hooks.example.com/services/T0/B0/XyZzy", ("XyZzy",)),
    "DATABASE_URL": ("postgres://app:db-pass-9@db/app", ("db-pass-9",)),
    "SQLPASSWORD": ("sqlpw-77", ("sqlpw-77",)),
    "ADMINPWD": ("adminpw-5", ("adminpw-5",)),
    "GITHUB_PAT": ("pat-value-3", ("pat-value-3",)),
    "APP_CONN": ("Server=db;User Id=sa;Password=ConnPw-42;", ("ConnPw-42",)),
    "CI_VALUE": ("ghp_" + ALNUM36, (ALNUM36,)),  # a plain name: known by its shape
    # Names with a number or a plural, names secret by their value, and the newer shapes.
    "DB_PASSWORD2": ("pw-Db2-Env", ("pw-Db2-Env",)),
    "APP_SECRETS": ("sec-App-Env", ("sec-App-Env",)),
    "SONAR_LOGIN": ("0123456789abcdef0123456789abcdef01234567", ("0123456789abcdef0123456789abcdef01234567",)),
    "KUBECONFIG_DATA": ("YXBpVmVyc2lvbjogdjEKa2luZDogQ29uZmlnCnVzZXJzOiBbXQo=", ("YXBpVmVyc2lvbjogdjEKa2luZDogQ29uZmln",)),
    "RUNNER_VALUE": ("glrt-" + ALNUM36[:24], (ALNUM36[:24],)),
    "HUB_VALUE": ("hf_" + ALNUM36[:34], (ALNUM36[:34],)),
    "SONAR_VALUE": ("sqp_" + "ab12" * 10, ("ab12" * 10,)),
    "CURL_HEADER": ("Authorization: Basic dXNlcjpFbnZQdzE=", ("dXNlcjpFbnZQdzE",)),
    "TOOL_ARGS": ("--user=ci --password=Env-Opt-9 --quiet", ("Env-Opt-9",)),
}


class SecretEnvironment(FillvarCase):
    """The process environment's secrets stay off the console in every kind of run, loaded or not,
    while the current folder and plain paths are shown as they are."""

    def environment(self):
        env = self.base_environment()
        env.update({name: value for name, (value, _) in SECRET_VARIABLES.items()})
        env.update({"SA_PASSWORD": "Winter2024!", "DB_PASSWORD": "q7z", "API_TOKEN": "q7zx",
                    "PWD": self.folder, "OLDPWD": "/srv", "SITE_ROOT": self.folder + "/shop"})
        return env

    def assertNoSecretShown(self, run):
        for name, (_, parts) in SECRET_VARIABLES.items():
            for part in parts + ("Winter2024!",):
                self.assertNotIn(part.encode(), run.out + run.err, name)

    def test_listing_and_generation_show_no_secret_and_the_file_gets_every_value(self):
        names = list(SECRET_VARIABLES)
        self.write("in.txt", "".join(f"${{env.{name.lower()}}}\n" for name in names))
        shown = [("oldpwd", "/srv"), ("site_root", self.folder + "/shop"), ("ci_value", "********"),
                 ("database_url", "postgres://app:********@db/app"), ("deploy_key", "********")]
        if not ON_WINE:  # wine keeps PWD from the Windows program
            shown.append(("pwd", self.folder))
        for flags in (("-test",), ("-debug", "in.txt", "out.txt")):
            with self.subTest(flags=flags):
                run = self.fillvar(*flags, "-Eenv", env=self.environment())
                self.assertEqual(run.code, 0, run.err)
                self.assertNoSecretShown(run)
                for key, value in shown:
                    self.assertIn(crlf(listed("env." + key, value)), run.out)
        self.assertEqual(self.read("out.txt"), crlf(*(SECRET_VARIABLES[name][0] for name in names)))

    def test_secrets_the_shell_expanded_into_the_command_are_masked_and_reach_the_child(self):
        # The shell has put the values of SA_PASSWORD, PGPASSWORD, DB_PASSWORD and API_TOKEN into the
        # command; nothing is loaded with -E. The 3-byte DB_PASSWORD is too short to be hidden in a line.
        template = f"{CHILD} -P Winter2024! pg-Secret-1 q7z q7zx ghp_{ALNUM36}"
        shown = f"{CHILD} -P ******** ******** q7z ******** ********"
        run = self.fillvar("-debug", "-C" + template, env=self.environment())
        before = crlf("Finished loading 0 definitions", f"Command Line (Template) : {shown}",
                      f"Command Line (Parsed)   : {shown}", f'Creating child process "{shown}"')
        waiting = crlf("Waiting for child process to finish...")
        child = child_lines("-P", "Winter2024!", "pg-Secret-1", "q7z", "q7zx", "ghp_" + ALNUM36)
        # The child writes while Fillvar waits: its lines and the waiting line may come in either order.
        self.assertIn(run.out, [before + first + second + crlf("Exit code of child process is 0. Closing handles...")
                                for first, second in ((waiting, child), (child, waiting))])
        self.assertEqual((run.err, run.code), (b"", 0))

    def test_error_lines_mask_secrets_but_show_the_current_folder(self):
        run = self.fillvar("-quiet", "in-Winter2024!.txt", "out.txt", env=self.environment())
        self.assertFailure(run, CONFIGURATION_ERROR, "Configuration ERROR!: File in-********.txt does not exist!")
        self.write("in.txt", "x\n")
        run = self.fillvar("-quiet", "in.txt", "nosuchdir/app.ini", env=self.environment())
        self.assertFailure(run, GENERATION_ERROR, 'File Generation ERROR!: Cannot create file '
                           f'"{self.absolute("nosuchdir/app.ini")}". ' + self.system_text(self.error_code(2, 3)))


KUBECONFIG_B64 = "YXBpVmVyc2lvbjogdjEKY2x1c3RlcnM6Ci0gY2x1c3RlcjoKICAgIHNlcnZlcjogaHR0cHM6Ly9rOHM6NjQ0MwogICAgdG9rZW46IHMzY3IzdAo="
# Names as people write them, each with a value that no console line may show.
NAMED_SECRETS = {
    "DB_PASSWORD2": "pw-Db2-Value", "password1": "pw-One-Value", "SMTP_PASS2": "pw-Smtp2-Value",
    "pwd1": "pw-Pwd1-Value", "apiKey2": "key-Api2-Value", "refresh_token2": "tok-Refresh2-Value",
    "admin_pw2": "pw-Admin2-Value", "SECRETS": "sec-All-Value", "APP_SECRETS": "sec-App-Value",
    "API_KEYS": "key-List-Value", "tokens": "tok-List-Value", "passwords": "pw-List-Value",
    "REFRESH_TOKENS": "tok-Refresh-Value", "ENCRYPTION_SALT": "salt-Enc-Value", "encryption.salt": "salt-Dot-Value",
    "LICENSE_CODE": "lic-Code-Value", "license.code": "lic-Dot-Value", "LICENCE_KEY": "lic-Key-Value",
    "SONAR_LOGIN": "9fceb02d0ae598e95dc970b74767f19372d61af8", "KUBECONFIG_DATA": KUBECONFIG_B64,
}
# What resembles a secret and is none: shown as it is.
NAMED_PLAIN = {
    "GIT_COMMIT": "da39a3ee5e6b4b0d3255bfef95601890afd80709", "BUILD_ID": "123e4567-e89b-12d3-a456-426614174000",
    "APP_VERSION": "10.4.2-beta.3", "DB_HOST": "db-01.eu-west-1.example.com", "LOG_DIR": "/var/log/app/2024",
    "KEYBOARD_LAYOUT": "de-nodeadkeys", "TOKENIZER_MODE": "wordpiece", "PASSAGE_COUNT": "12",
    "LOGIN_SHELL": "/bin/bash", "DB_LOGIN": "ci-deploy", "CACHE_DATA": "/srv/cache/data",
}


class SecretNames(FillvarCase):
    """The names people give secrets, from a definition file and from the environment alike, and the
    names and values that only resemble them."""

    def test_secrets_are_masked_and_look_alikes_shown_from_a_file_and_the_environment(self):
        named = {**NAMED_SECRETS, **NAMED_PLAIN}
        self.write("d.txt", "".join(f"{name} = {value}\n" for name, value in named.items()))
        self.write("in.txt", "".join(f"${{d.{name}}}|${{env.{name}}}\n" for name in named))
        env = {**self.base_environment(), **named}
        for flags in (("-test",), ("-debug", "in.txt", "out.txt")):
            with self.subTest(flags=flags):
                run = self.fillvar(*flags, "-Dd=d.txt", "-Eenv", env=env)
                self.assertEqual(run.code, 0, run.err)
                for name, value in NAMED_SECRETS.items():
                    self.assertNotIn(value.encode(), run.out + run.err, name)
                    self.assertIn(crlf(listed("d." + name, "********")), run.out)
                    self.assertIn(crlf(listed("env." + name.lower(), "********")), run.out)
                for name, value in NAMED_PLAIN.items():
                    self.assertIn(crlf(listed("d." + name, value)), run.out)
                    self.assertIn(crlf(listed("env." + name.lower(), value)), run.out)
        self.assertEqual(self.read("out.txt"), crlf(*(f"{value}|{value}" for value in named.values())))


HF_TOKEN = "hf_" + ALNUM36[:34]
SONAR_TOKEN = "squ_0123456789abcdef0123456789abcdef01234567"
# Values secret by their shape under plain names: each with the part no console line may show.
SHAPED = {
    "runner": ("glrt-" + ALNUM36[:20], "glrt-" + ALNUM36[:20]),
    "hub": (HF_TOKEN, HF_TOKEN),
    "sonar": (SONAR_TOKEN, SONAR_TOKEN),
    "header": ("Authorization: Basic dXNlcjpzM2NyM3Q=", "dXNlcjpzM2NyM3Q="),
    "args": ("--user=admin --password=Opt-s3cr3t --verbose", "Opt-s3cr3t"),
    "conn": ("Server=db; Password = Conn s3cr3t; Database=app", "Conn s3cr3t"),
}


class SecretShapesOnTheConsole(FillvarCase):
    def test_values_of_a_secret_shape_are_masked_in_the_listing_and_the_command_lines(self):
        self.write("v.txt", "".join(f"{name} = {value}\n" for name, (value, _) in SHAPED.items()))
        template = CHILD + "".join(f" ${{v.{name}}}" for name in SHAPED)
        run = self.fillvar("-debug", "-Dv=v.txt", "-C" + template)
        self.assertEqual(run.code, 0, run.err)
        for name, (value, secret) in SHAPED.items():
            self.assertNotIn(secret.encode(), run.err, name)
            # The child's own lines show the values; Fillvar's lines do not.
            fillvar_lines = b"".join(line for line in run.out.splitlines(True) if not line.startswith(b"["))
            self.assertNotIn(secret.encode(), fillvar_lines, name)
            self.assertIn(crlf(listed("v." + name, value.replace(secret, "********"))), run.out)

    def test_the_child_gets_every_value(self):
        self.write("v.txt", "".join(f"{name} = {value}\n" for name, (value, _) in SHAPED.items()))
        run = self.fillvar("-quiet", "-Dv=v.txt", "-C" + CHILD + "".join(f' "${{v.{name}}}"' for name in SHAPED))
        self.assertRun(run, 0, out=child_lines(*[value for value, _ in SHAPED.values()]))


PEM_BLOCK = ("-----BEGIN RSA PRIVATE KEY-----", "MIIBOgIBAAJBAKj34GkxFhD90vcNLYLInFEX6Ppy1tPf9Cnzj4p4WGeKLs1Pt8Qu",
             "KUpRKfFLfRYC9AIKjbJTWit+CqvjWYzvQwECAwEAAQJAIJLixBy2qpFoS4DSmoEm",
             "/5OiPgoTdSy7bcF9IGpSE8ZgGKzgYQVZeN97YE00=", "-----END RSA PRIVATE KEY-----")
LONG_SECRET = "Winter2024!" * 5


class SecretLinesThatLeaked(FillvarCase):
    """Console lines that show a text changed or cut: each hides the secret in the form it is printed."""

    def test_a_name_made_absolute_is_masked_before_and_after_folding(self):
        self.write("in.txt", "x\n")
        self.write("db.txt", "password = ab//cd1234\n")
        for name, secret, shown in (("out//https://deploy:Url-s3cr3t@host/app.conf", "Url-s3cr3t",
                                     "out/https:/deploy:********@host/app.conf"),
                                    ("out/ab//cd1234/app.conf", "cd1234", "out/********/app.conf")):
            with self.subTest(name=name):
                run = self.fillvar("-quiet", "-Ddb=db.txt", "in.txt", name)
                self.assertEqual(run.code, self.exit_code(GENERATION_ERROR))
                self.assertNotIn(secret.encode(), run.out + run.err)
                if not ON_WINE:  # Windows names these folders its own way, and refuses the ":"
                    self.assertFailure(run, GENERATION_ERROR, f'File Generation ERROR!: Cannot create file '
                                       f'"{self.absolute(shown)}". ' + self.system_text(2))

    def test_a_placeholder_shown_cut_short_hides_the_secret_it_cuts(self):
        self.write("w.txt", f"password = {LONG_SECRET}\n")
        self.write("t.txt", f"x=${{w.unclosed:{LONG_SECRET}\n")
        shown = "${w.unclosed:********..."
        run = self.fillvar("-quiet", "-strict", "-Dw=w.txt", "t.txt", "out.txt")
        report = crlf(f'-strict: Unclosed placeholder {shown} in "t.txt", line 1, column 3',
                      f'File Generation ERROR!: Unclosed placeholder {shown} in "t.txt", line 1 '
                      "(-strict: 1 placeholder not filled)")
        self.assertRun(run, GENERATION_ERROR, out=report, err=report)
        # The same in a command line, with the secret from the environment.
        run = self.fillvar("-quiet", "-strict", "-Dw=w.txt", f"-C{CHILD} ${{w.x:{LONG_SECRET[:11]} Winter",
                           extra_env={"SA_PASSWORD": LONG_SECRET[:11]})
        self.assertNotIn(b"Winter2024", run.out + run.err)
        self.assertIn(crlf("-strict: Unclosed placeholder ${w.x:******** in the command line, column "
                           f"{len(CHILD) + 2}"), run.err)

    def test_a_private_key_pasted_with_line_continuations_is_masked_whole(self):
        self.write("k.txt", "name = app\nkey = " + "\\\n".join(PEM_BLOCK) + "\nhost = db1\n")
        self.write("in.txt", "${k.key}\n")
        run = self.fillvar("-debug", "-quiet", "-Dk=k.txt", "in.txt", "out.txt")
        # The key of the last base64 line is masked, and the columns after it line up.
        self.assertRun(run, 0, out=crlf(listed("k.name", "app"), listed("k.key", "********"),
                                        listed("k.********", "********"), listed("k.host", "db1")))
        self.assertEqual(self.read("out.txt"), crlf(PEM_BLOCK[0] + "\\"))

    def test_a_key_that_holds_a_secret_is_listed_in_its_column(self):
        self.write("k.txt", "Winter2024! = x\npassword = Winter2024!\n")
        run = self.fillvar("-test", "-quiet", "-Dk=k.txt")
        self.assertRun(run, 0, out=crlf(listed("k.********", "x"), listed("k.password", "********")))
