"""Definition files given with -D: prefixes, file names and their failures."""
from fillvar_case import CONFIGURATION_ERROR, FillvarCase, crlf


class DefinitionOptions(FillvarCase):
    def test_prefix_and_file_name_forms(self):
        self.write("common.txt", "x=1\n")
        self.write("b=c.txt", "y=2\n")
        run = self.fillvar("-test", "-quiet", "-D=common.txt", "-Da=b=c.txt")
        self.assertRun(run, 0, out=crlf("Adding " + ".x".ljust(42) + " : 1", "Adding " + "a.y".ljust(42) + " : 2"))

    def test_spec_without_equals_fails_before_any_line(self):
        self.assertFailure(self.fillvar("-Ddb"), CONFIGURATION_ERROR,
                           "Configuration ERROR!: Definition syntax error (= not found) (app/UGlobals.cpp, line 122)")

    def test_missing_file_fails_after_its_line(self):
        self.assertFailure(self.fillvar("-Ddb=none.txt"), CONFIGURATION_ERROR,
                           "Configuration ERROR!: File none.txt does not exist!",
                           crlf("", 'Adding definitions "db" from "none.txt"...'))

    def test_long_file_name_is_cut_before_the_existence_test(self):
        name = "n" * 300
        self.write(name[:255], "k=v\n")
        self.assertRun(self.fillvar("-test", "-quiet", "-Dp=" + name), 0, out=crlf("Adding " + "p.k".ljust(42) + " : v"))

    def test_duplicate_across_files_stops_the_run(self):
        self.write("one.txt", "Name=1\n")
        self.write("two.txt", "other=2\nNAME=3\n")
        run = self.fillvar("-Ddb=one.txt", "-Ddb=two.txt", "-debug")
        before = crlf("", 'Adding definitions "db" from "one.txt"...', "Adding " + "db.Name".ljust(42) + " : 1",
                      "", 'Adding definitions "db" from "two.txt"...', "Adding " + "db.other".ljust(42) + " : 2",
                      "Adding " + "db.NAME".ljust(42) + " : 3")
        self.assertFailure(run, CONFIGURATION_ERROR, 'Configuration ERROR!: Duplicate Key found: "db.NAME"', before)

    def test_long_values_arrive_whole(self):
        for size in ((1 << 16) - 1, 1 << 16, 1 << 20):
            with self.subTest(size=size):
                value = "".join(chr(33 + i % 90) for i in range(size)).replace("$", "-").replace("{", "-").replace("}", "-")
                self.write("defs.txt", "long = " + value + " \r\n")
                self.write("in.txt", "${d.long}|\n")
                self.assertRun(self.fillvar("-quiet", "in.txt", "out.txt", "-Dd=defs.txt"), 0)
                self.assertEqual(self.read("out.txt"), crlf(value + "|"))

    def test_a_nul_byte_refuses_the_file_naming_its_line(self):
        for content, line in ((b"\0a=1\n", 1), (b"a=1\r\nb=2\0\nc=3\n", 2), (b"a=1\rb=2\n\0", 3)):
            with self.subTest(content=content):
                self.write("defs.txt", content)
                run = self.fillvar("-test", "-quiet", "-Dd=defs.txt")
                self.assertFailure(run, CONFIGURATION_ERROR, f'Configuration ERROR!: File "defs.txt" holds a NUL byte in '
                                   f"line {line}: Fillvar reads UTF-8, UTF-16 or ANSI text. Save the file as UTF-8 or ANSI")
