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
