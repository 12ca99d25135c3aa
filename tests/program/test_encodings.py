"""Encodings of templates and definition files: UTF-16 and UTF-32 files are refused with a clear error,
a UTF-8 byte-order mark is left out of a definition file and copied from a template."""
from fillvar_case import CONFIGURATION_ERROR, GENERATION_ERROR, FillvarCase, crlf

# What Notepad's "Unicode" and PowerShell's Out-File write, and the other marked forms.
MARKED = (
    ("UTF-16 LE", b"\xff\xfe", "utf-16-le"),
    ("UTF-16 BE", b"\xfe\xff", "utf-16-be"),
    ("UTF-32 LE", b"\xff\xfe\x00\x00", "utf-32-le"),
    ("UTF-32 BE", b"\x00\x00\xfe\xff", "utf-32-be"),
)


def refusal(name, encoding):
    return (f'File "{name}" starts with a {encoding} byte-order mark: Fillvar reads only UTF-8 or ANSI text. '
            "Save the file as UTF-8 or ANSI")


class ForeignEncodings(FillvarCase):
    def test_a_marked_template_fails_and_leaves_the_output(self):
        self.write("db.txt", "k=v\n")
        for encoding, mark, codec in MARKED:
            with self.subTest(encoding=encoding):
                self.write("in.txt", mark + "x=${p.k}\r\n".encode(codec))
                self.write("out.txt", "old\n")
                run = self.fillvar("-strict", "in.txt", "out.txt", "-Dp=db.txt")
                before = crlf("", 'Adding definitions "p" from "db.txt"...', "Finished loading 1 definitions",
                              'Parsing input file "in.txt" ...')
                self.assertFailure(run, GENERATION_ERROR, "File Generation ERROR!: " + refusal("in.txt", encoding),
                                   before)
                self.assertEqual(self.read("out.txt"), b"old\n")

    def test_a_marked_definition_file_fails(self):
        for encoding, mark, codec in MARKED:
            with self.subTest(encoding=encoding):
                self.write("db.txt", mark + "k=v\r\n".encode(codec))
                run = self.fillvar("-test", "-Dp=db.txt")
                self.assertFailure(run, CONFIGURATION_ERROR, "Configuration ERROR!: " + refusal("db.txt", encoding),
                                   crlf("", 'Adding definitions "p" from "db.txt"...'))

    def test_a_marked_template_through_a_pipe(self):
        run = self.fillvar("-quiet", "-", "out.txt", stdin=None, input=b"\xff\xfe" + "x\r\n".encode("utf-16-le"))
        self.assertFailure(run, GENERATION_ERROR, "File Generation ERROR!: " + refusal("-", "UTF-16 LE"))


class Utf8Mark(FillvarCase):
    def test_a_definition_file_loses_its_mark_and_a_template_keeps_it(self):
        self.write("db.txt", b"\xef\xbb\xbf#comment=1\nname = orders\n")
        self.write("bom.txt", b"\xef\xbb\xbfname = shop\n")
        self.write("in.txt", b"\xef\xbb\xbf${p.name} ${q.name}\n")
        run = self.fillvar("-debug", "-quiet", "in.txt", "out.txt", "-Dp=db.txt", "-Dq=bom.txt")
        self.assertRun(run, 0, out=crlf("Adding p.name" + " " * 36 + " : orders", "Adding q.name" + " " * 36 + " : shop"))
        self.assertEqual(self.read("out.txt"), b"\xef\xbb\xbforders shop\r\n")
