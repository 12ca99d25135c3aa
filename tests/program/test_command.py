"""Running a command with -C: what the child receives, the lines around it and the exit code."""
from fillvar_case import CHILD, EMULATED, FAILED_START_UNSEEN, GENERATION_ERROR, ON_WINE, FillvarCase, crlf

FINISHED = crlf("Finished loading 0 definitions")


def child_lines(*arguments):
    """What the test child prints: each argument between brackets on a line of its own."""
    ending = "\r\n" if ON_WINE else "\n"
    return "".join(f"[{argument}]{ending}" for argument in arguments).encode()


class CommandExecution(FillvarCase):
    def command(self, arguments):
        return f"{CHILD} {arguments}"

    def around_child(self, template, child_output, code):
        return (crlf(f'Creating child process "{template}"', "Waiting for child process to finish...") + child_output +
                crlf(f"Exit code of child process is {code}. Closing handles..."))

    def test_exit_code_of_the_child_is_passed_on(self):
        for code in (0, 3, 65534, 70000):
            template = self.command(f"exit={code}")
            run = self.fillvar("-C" + template)
            # A Linux child can only end with 8 bits; a Windows child hands over all 32.
            seen = self.exit_code(code)
            self.assertRun(run, seen, out=FINISHED + self.around_child(template, b"", seen))

    def test_child_receives_arguments_split_by_the_rules(self):
        template = self.command('"a b" \\"q\\" x\\\\"y z" "" end\\\\')
        run = self.fillvar("-quiet", "-C" + template)
        self.assertRun(run, 0, out=child_lines("a b", '"q"', "x\\y z", "", "end\\\\"))

    def test_the_later_command_wins(self):
        run = self.fillvar("-quiet", "-C" + self.command("first"), "-C" + self.command("second"))
        self.assertRun(run, 0, out=child_lines("second"))

    def test_test_mode_runs_nothing(self):
        self.assertRun(self.fillvar("-test", "-C" + self.command("exit=5")), 0, out=FINISHED)

    def test_debug_shows_both_lines_with_secrets_masked(self):
        self.write("db.txt", "password=hunter2\nuser=admin\n")
        template = self.command("${db.user} ${DB.PASSWORD}")
        run = self.fillvar("-debug", "-quiet", "-Ddb=db.txt", "-C" + template)
        listing = crlf("Adding " + "db.password".ljust(42) + " : ********", "Adding " + "db.user".ljust(42) + " : admin")
        self.assertRun(run, 0, out=listing + crlf(f"Command Line (Template) : {template}",
                                                  f"Command Line (Parsed)   : {self.command('admin ********')}") +
                       child_lines("admin", "hunter2"))

    def test_missing_program_fails_with_the_system_text(self):
        for template, code in (("nosuch-program-xyz arg", 2), ("", 2)):
            with self.subTest(template=template):
                if EMULATED and template:
                    self.skipTest(FAILED_START_UNSEEN)
                run = self.fillvar("-C" + template)
                error = (f'File Generation ERROR!: Cannot create process for "{template}"\r\n'
                         f"Error {code}:{self.system_message(code)}\r\n").encode()
                self.assertFailure(run, GENERATION_ERROR, error,
                                   FINISHED + crlf(f'Creating child process "{template}"'))

    def test_child_ended_by_a_signal_gives_128_plus_the_signal(self):
        if ON_WINE:
            self.skipTest("signals end processes on POSIX only")
        run = self.fillvar("-quiet", '-C/bin/sh -c "kill -9 $$"')
        self.assertRun(run, 128 + 9)
