"""Generating files: exact output bytes, progress lines, listings and file failures."""
import os
import stat

import unittest

from fillvar_case import CONFIGURATION_ERROR, GENERATION_ERROR, ON_WINE, FillvarCase, crlf


def padded(key, value):
    return "Adding " + key.ljust(42) + " : " + value


class Generation(FillvarCase):
    def setUp(self):
        super().setUp()
        self.write("db.txt", "name = orders\nhost=db1\n")
        self.write("in.txt", "db=${DB.NAME}@${db.host} ${db.none} ${}\r\n$${db.name}}\n")

    def test_generates_the_output_with_progress_lines(self):
        run = self.fillvar("in.txt", "out.txt", "-Ddb=db.txt")
        self.assertRun(run, 0, out=crlf("", 'Adding definitions "db" from "db.txt"...', "Finished loading 2 definitions",
                                        'Parsing input file "in.txt" ...', 'Writing output file "out.txt" ...'))
        self.assertEqual(self.read("out.txt"), crlf("db=orders@db1 ${db.none} ${}", "$orders}"))

    def test_debug_lists_definitions_and_quiet_hides_progress(self):
        listing = crlf(padded("db.name", "orders"), padded("db.host", "db1"))
        cases = {
            ("-debug",): crlf("", 'Adding definitions "db" from "db.txt"...') + listing + crlf(
                "Finished loading 2 definitions", 'Parsing input file "in.txt" ...', 'Writing output file "out.txt" ...'),
            ("-quiet",): b"",
            ("-quiet", "-debug"): listing,
        }
        for flags, out in cases.items():
            with self.subTest(flags=flags):
                self.assertRun(self.fillvar("in.txt", "out.txt", "-Ddb=db.txt", *flags), 0, out=out)
                self.assertEqual(self.read("out.txt"), crlf("db=orders@db1 ${db.none} ${}", "$orders}"))

    def test_test_mode_lists_and_stops_before_generating(self):
        run = self.fillvar("-test", "in.txt", "out.txt", "-Ddb=db.txt")
        self.assertRun(run, 0, out=crlf("", 'Adding definitions "db" from "db.txt"...', padded("db.name", "orders"),
                                        padded("db.host", "db1"), "Finished loading 2 definitions"))
        self.assertFalse(os.path.exists(self.path("out.txt")))
        self.assertRun(self.fillvar("-test", "-quiet", "in.txt", "out.txt", "-Ddb=db.txt"), 0,
                       out=crlf(padded("db.name", "orders"), padded("db.host", "db1")))

    def test_input_may_be_the_output(self):
        self.assertEqual(self.fillvar("-quiet", "in.txt", "in.txt", "-Ddb=db.txt").code, 0)
        self.assertEqual(self.read("in.txt"), crlf("db=orders@db1 ${db.none} ${}", "$orders}"))

    def test_a_template_of_many_pieces_comes_out_whole(self):
        # Lines of every break style, a placeholder at every offset of the pieces the template is read
        # and written in, one line far longer than a piece, and a NUL that ends it all.
        breaks = [b"\r\n", b"\n", b"\r"]
        lines = [b"%d ${db.name}${db.none} $${DB.HOST}" % i + b"x" * (i % 97) for i in range(60000)]
        lines.insert(30000, b"${db.name}" * 40000)
        content = b"".join(line + breaks[i % 3] for i, line in enumerate(lines))
        self.write("big.txt", content + b"${db.name}\x00 after the NUL\r\n" + b"y" * 70000)
        for output in ("out.txt", "big.txt"):
            with self.subTest(output=output):
                self.assertEqual(self.fillvar("-quiet", "big.txt", output, "-Ddb=db.txt").code, 0)
                expected = [line.replace(b"${db.name}", b"orders").replace(b"${DB.HOST}", b"db1") for line in lines]
                self.assertEqual(self.read(output), b"".join(line + b"\r\n" for line in expected) + b"orders\r\n")

    @unittest.skipIf(ON_WINE, "no /dev/zero or sparse files under Wine")
    def test_reading_stops_at_the_first_nul(self):
        # A gigabyte of which only the first line is text, and an endless stream of NUL bytes.
        with open(self.path("sparse.txt"), "wb") as sparse:
            sparse.write(b"x=${db.name}\r\n")
            sparse.truncate(1 << 30)
        for template, expected in (("sparse.txt", b"x=orders\r\n"), ("/dev/zero", b"")):
            with self.subTest(template):
                self.assertEqual(self.fillvar("-quiet", template, "out.txt", "-Ddb=db.txt").code, 0)
                self.assertEqual(self.read("out.txt"), expected)


class LineRules(FillvarCase):
    CASES = {
        "empty": (b"", b""),
        "no final break": (b"abc", b"abc\r\n"),
        "mixed breaks": (b"a\nb\rc\r\nd", b"a\r\nb\r\nc\r\nd\r\n"),
        "LF then CR": (b"a\n\rb", b"a\r\n\r\nb\r\n"),
        "NUL ends the content": (b"one\r\ntw\x00o\r\nthree\r\n", b"one\r\ntw\r\n"),
        "only CR LF": (b"\r\n", b"\r\n"),
        "bytes stay bytes": (b"\xef\xbb\xbf\xff\xfe x\t\x01\r\n", b"\xef\xbb\xbf\xff\xfe x\t\x01\r\n"),
    }

    def test_lines_come_out_with_crlf(self):
        for name, (content, expected) in self.CASES.items():
            with self.subTest(name):
                self.write("in.bin", content)
                self.assertEqual(self.fillvar("-quiet", "in.bin", "out.bin").code, 0)
                self.assertEqual(self.read("out.bin"), expected)


class FileFailures(FillvarCase):
    def setUp(self):
        super().setUp()
        self.write("in.txt", "x\n")
        self.progress = crlf("Finished loading 0 definitions", 'Parsing input file "in.txt" ...')

    def create_failure(self, name, code):
        return f'File Generation ERROR!: Cannot create file "{self.absolute(name)}". {self.system_text(code)}'

    def templates(self):
        """A small template, and one whose output is written in many pieces while it is being read:
        either way an output failure is reported after the line "Writing output file"."""
        for name, content in (("small", "x\n"), ("large", "x ${none}\n" * 300000)):
            self.write("in.txt", content)
            yield name

    def test_read_only_output_is_kept(self):
        self.write("out.txt", "keep me")
        os.chmod(self.path("out.txt"), stat.S_IREAD)
        for template in self.templates():
            with self.subTest(template):
                run = self.fillvar("in.txt", "out.txt")
                self.assertFailure(run, GENERATION_ERROR, self.create_failure("out.txt", self.error_code(13, 5)),
                                   self.progress + crlf('Writing output file "out.txt" ...'))
                self.assertEqual(self.read("out.txt"), b"keep me")

    def test_missing_folder_and_folder_as_output(self):
        os.mkdir(self.path("dir"))
        for template in self.templates():
            for name, code in (("no/out.txt", self.error_code(2, 3)), ("dir", self.error_code(21, 5))):
                with self.subTest(template=template, output=name):
                    run = self.fillvar("in.txt", name)
                    self.assertFailure(run, GENERATION_ERROR, self.create_failure(name, code),
                                       self.progress + crlf(f'Writing output file "{name}" ...'))

    def test_existing_output_is_replaced(self):
        self.write("out.txt", "old content that is longer than the new one\n")
        self.assertEqual(self.fillvar("-quiet", "in.txt", "out.txt").code, 0)
        self.assertEqual(self.read("out.txt"), b"x\r\n")
