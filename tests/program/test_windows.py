"""What only Windows decides: the raw command line and its splitting, the program's own path, exit codes
beyond 8 bits, and keys compared by CompareStringA in the ANSI code page."""
import unittest

from fillvar_case import (BINARY, CHILD, CONFIGURATION_ERROR, ON_WINE, PROBE, FillvarCase, crlf, launch_on_wine,
                          windows_path)

# Whole command lines and the arguments after argument 0 that the splitting rules give.
SPLIT_CASES = [
    ('fillvar in.txt out.txt -Ddef=a.txt', ["in.txt", "out.txt", "-Ddef=a.txt"]),
    ('fillvar -C"echo ${x.y} done"', ["-Cecho ${x.y} done"]),
    ('fillvar "C:\\Program Files\\a.txt" b.txt', ["C:\\Program Files\\a.txt", "b.txt"]),
    ('fillvar "C:\\dir\\\\" out', ["C:\\dir\\", "out"]),
    ('fillvar "C:\\dir\\" out', ['C:\\dir" out']),
    ('fillvar a\\\\\\"b', ['a\\"b']),
    ('fillvar a\\\\\\\\"b c"', ["a\\\\b c"]),
    ('fillvar a\\b\\\\c', ["a\\b\\\\c"]),
    ('fillvar -C"cmd /c echo \\"hi\\""', ['-Ccmd /c echo "hi"']),
    ('fillvar "" x', ["", "x"]),
    ('fillvar """"', [""]),
    ('fillvar "a""b" a"b c"d "a b', ["ab", "ab cd", "a b"]),
    ('fillvar\ta\tb', ["a", "b"]),
    ('   "C:\\my tools\\fillvar.exe"   x   ', ["x"]),
    ('fillvar   ', []),
]


@unittest.skipUnless(ON_WINE, "a raw command line exists on Windows only")
class RawCommandLine(FillvarCase):
    def launch(self, program, line, env=None):
        completed, code = launch_on_wine(program, line, env or {}, self.folder, cwd=self.folder,
                                         capture_output=True)
        return completed.stdout, completed.stderr, code

    def test_arguments_are_split_from_the_raw_line(self):
        # The probe shows the count, then argument 0 to the last and the empty text past the end. Argument 0 is the
        # module's path, whatever the line's first word says; past the end comes the empty text.
        for line, arguments in SPLIT_CASES:
            with self.subTest(line=line):
                shown = [windows_path(PROBE), *arguments, ""]
                expected = f"{len(arguments)}\n" + "".join(f"[{text}]\n" for text in shown)
                self.assertEqual(self.launch(PROBE, line), (expected.encode(), b"", 0))

    def test_fillvar_counts_an_empty_quoted_argument(self):
        line = f'{windows_path(BINARY)} -test "" "a b" "c\\"d"'
        error = crlf('Configuration ERROR!: Too many command-line filenames specified (c"d)')
        self.assertEqual(self.launch(BINARY, line), (error, error, CONFIGURATION_ERROR))
        line = f'fillvar -test -C"{CHILD} x" ""'
        error = crlf("Configuration ERROR!: Cannot specify command-line execution and input/output files at the same time")
        self.assertEqual(self.launch(BINARY, line), (error, error, CONFIGURATION_ERROR))


@unittest.skipUnless(ON_WINE, "Linux passes on 8 bits of an exit code")
class WholeExitCodes(FillvarCase):
    def test_child_exit_codes_reach_fillvars_own_whole(self):
        for code in (65536, 2863311530):  # the second with its top bit set
            with self.subTest(code=code):
                template = f"{CHILD} exit={code}"
                run = self.fillvar("-C" + template)
                self.assertRun(run, code, out=crlf("Finished loading 0 definitions", f'Creating child process "{template}"',
                                                   "Waiting for child process to finish...",
                                                   f"Exit code of child process is {code}. Closing handles..."))


@unittest.skipUnless(ON_WINE, "CompareStringA and code page 1252 are Windows matters")
class KeysInTheAnsiCodePage(FillvarCase):
    def test_letters_beyond_a_to_z_match_in_any_case(self):
        # Bytes in code page 1252: C4/E4 are A/a with diaeresis, C6/E6 the ligature AE.
        self.write("defs.txt", b"\xc4rger=1\n\xe6on=2\n")
        self.write("in.txt", b"${P.\xe4RGER} ${p.\xc6ON} ${p.argEr}")
        self.assertRun(self.fillvar("-quiet", "in.txt", "out.txt", "-Dp=defs.txt"), 0)
        self.assertEqual(self.read("out.txt"), b"1 2 ${p.argEr}\r\n")
        self.write("twice.txt", b"\xc4rger=1\n\xe4RGER=2\n")
        self.assertFailure(self.fillvar("-quiet", "in.txt", "out.txt", "-Dp=twice.txt"), CONFIGURATION_ERROR,
                           b'Configuration ERROR!: Duplicate Key found: "p.\xe4RGER"\r\n')
