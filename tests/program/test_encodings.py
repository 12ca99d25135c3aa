"""Encodings of templates and definition files: UTF-16 with its byte-order mark is read as the 8-bit text
Fillvar works in (the ANSI code page under Windows, UTF-8 on Linux) and a UTF-16 template gives a UTF-16
output; UTF-32 is refused; a UTF-8 byte-order mark is left out of a definition file and copied from a
template."""
import os
import unittest

from fillvar_case import CONFIGURATION_ERROR, GENERATION_ERROR, ON_WINE, FillvarCase, crlf

# The 8-bit text as the program under test holds it: Wine's ANSI code page is 1252.
EIGHT_BIT, EIGHT_BIT_NAME = ("cp1252", "the ANSI code page 1252") if ON_WINE else ("utf-8", "UTF-8")

# What Notepad's "Unicode" and PowerShell 5's Out-File write, and the big-endian form.
UTF16 = (("UTF-16 LE", b"\xff\xfe", "utf-16-le"), ("UTF-16 BE", b"\xfe\xff", "utf-16-be"))
UTF32 = (("UTF-32 LE", b"\xff\xfe\x00\x00", "utf-32-le"), ("UTF-32 BE", b"\x00\x00\xfe\xff", "utf-32-be"))


def refusal(name, encoding):
    return (f'File "{name}" starts with a {encoding} byte-order mark: Fillvar reads UTF-8, UTF-16 or ANSI text. '
            "Save the file as UTF-8 or ANSI")


def utf16(mark, codec, text):
    return mark + text.encode(codec)


def listing(key, value):
    return b"Adding " + key.ljust(42).encode() + b" : " + value.encode(EIGHT_BIT) + b"\r\n"


class Utf16Files(FillvarCase):
    def test_templates_and_definitions_of_both_orders_fill_as_8bit_text(self):
        # ASCII, accented letters of the code page, CR LF, a lone LF and an empty line at the end.
        template = "[caf\xe9]\r\nname=${p.name} ${q.city}\nplain \xe0 la carte\r\n\r\n"
        filled = "[caf\xe9]\nname=caf\xe9 Z\xfcrich\nplain \xe0 la carte\n\n"
        self.write("p.txt", "name = caf\xe9\n".encode(EIGHT_BIT))
        for encoding, mark, codec in UTF16:
            for line_end, options in (("\r\n", ()), ("\n", ("-lf",))):
                with self.subTest(encoding=encoding, line_end=line_end):
                    self.write("in.txt", utf16(mark, codec, template))
                    self.write("q.txt", utf16(mark, codec, "# Z\xfcrich\r\ncity = Z\xfcrich\r\n"))
                    run = self.fillvar("-quiet", "-debug", *options, "in.txt", "out.txt", "-Dp=p.txt", "-Dq=q.txt")
                    self.assertRun(run, 0, out=listing("p.name", "caf\xe9") + listing("q.city", "Z\xfcrich"))
                    self.assertEqual(self.read("out.txt"), utf16(mark, codec, filled.replace("\n", line_end)))

    def test_an_8bit_template_with_utf16_definitions_gives_an_8bit_output(self):
        self.write("q.txt", utf16(b"\xfe\xff", "utf-16-be", "city=Z\xfcrich"))
        self.write("in.txt", "${q.city}\n".encode(EIGHT_BIT))
        self.assertRun(self.fillvar("-quiet", "in.txt", "out.txt", "-Dq=q.txt"), 0)
        self.assertEqual(self.read("out.txt"), "Z\xfcrich\r\n".encode(EIGHT_BIT))

    def test_a_mark_alone(self):
        self.write("empty.txt", b"\xff\xfe")
        for encoding, mark, codec in UTF16:
            with self.subTest(encoding=encoding):
                self.write("in.txt", mark)
                self.assertRun(self.fillvar("-quiet", "in.txt", "out.txt", "-Dp=empty.txt"), 0)
                self.assertEqual(self.read("out.txt"), mark)  # no line, and still UTF-16 in the same order

    def test_standard_input_and_output(self):
        for encoding, mark, codec in UTF16:
            with self.subTest(encoding=encoding):
                run = self.fillvar("-quiet", "-", "-", "-Ep", stdin=None,
                                   input=utf16(mark, codec, "v=${p.fillvar_v}\r\n\xe9"), extra_env={"FILLVAR_V": "1"})
                self.assertRun(run, 0, out=utf16(mark, codec, "v=1\r\n\xe9\r\n"))

    def test_a_character_outside_the_code_page(self):
        # U+4E2D has no form in code page 1252; on Linux UTF-8 holds it.
        self.write("p.txt", "k=v\n")
        self.write("out.txt", "old\n")
        for encoding, mark, codec in UTF16:
            with self.subTest(encoding=encoding):
                self.write("in.txt", utf16(mark, codec, "a\r\n\xe9 ${p.k} \u4e2d\r\n"))
                self.write("q.txt", utf16(mark, codec, "x=1\r\n\r\ny = \u4e2d\r\n"))
                template = self.fillvar("-quiet", "in.txt", "out.txt", "-Dp=p.txt")
                definitions = self.fillvar("-quiet", "-test", "-Dq=q.txt")
                if not ON_WINE:
                    self.assertRun(template, 0)
                    self.assertEqual(self.read("out.txt"), utf16(mark, codec, "a\r\n\xe9 v \u4e2d\r\n"))
                    self.write("out.txt", "old\n")
                    self.assertRun(definitions, 0, out=listing("q.x", "1") + listing("q.y", "\u4e2d"))
                    continue
                outside = f"the character U+4E2D has no equivalent in {EIGHT_BIT_NAME}"
                self.assertFailure(template, GENERATION_ERROR,
                                   f'File Generation ERROR!: File "in.txt", line 2, column 10: {outside}')
                self.assertEqual(self.read("out.txt"), b"old\n")
                self.assertFailure(definitions, CONFIGURATION_ERROR,
                                   f'Configuration ERROR!: File "q.txt", line 3, column 5: {outside}')

    def test_malformed_utf16_names_the_line_and_column(self):
        odd = "the UTF-16 text ends in the middle of a character (an odd number of bytes)"
        cases = (  # the text after the mark in UTF-16 LE, and what is wrong where
            ("ab\r\ncd".encode("utf-16-le") + b"x", f"line 2, column 3: {odd}"),
            ("ab\r\n\r\n".encode("utf-16-le") + b"\x00", f"line 3, column 1: {odd}"),
            ("a\nb".encode("utf-16-le") + b"\x00\xd8" + "=1".encode("utf-16-le"),
             "line 2, column 2: an unpaired UTF-16 surrogate U+D800"),
            ("a=".encode("utf-16-le") + b"\x00\xdc", "line 1, column 3: an unpaired UTF-16 surrogate U+DC00"),
            ("a=".encode("utf-16-le") + b"\x3d\xd8", "line 1, column 3: an unpaired UTF-16 surrogate U+D83D"),
        )
        self.write("out.txt", "old\n")
        for text, where in cases:
            with self.subTest(where=where):
                self.write("bad.txt", b"\xff\xfe" + text)
                template = self.fillvar("-quiet", "bad.txt", "out.txt")
                self.assertFailure(template, GENERATION_ERROR, f'File Generation ERROR!: File "bad.txt", {where}')
                self.assertEqual(self.read("out.txt"), b"old\n")
                definitions = self.fillvar("-quiet", "-Dq=bad.txt", "bad.txt", "out.txt")
                self.assertFailure(definitions, CONFIGURATION_ERROR, f'Configuration ERROR!: File "bad.txt", {where}')

    def test_strict_counts_columns_as_the_template_is_written(self):
        self.write("p.txt", "name=caf\xe9\n".encode(EIGHT_BIT))
        self.write("out.txt", "old\n")
        for encoding, mark, codec in UTF16:
            with self.subTest(encoding=encoding):
                self.write("in.txt", utf16(mark, codec, "\xe9\xe9\r\n${p.name}\xe0 ${p.nmae} ${p.x"))
                run = self.fillvar("-quiet", "-strict", "in.txt", "out.txt", "-Dp=p.txt")
                findings = crlf('-strict: Undefined key ${p.nmae} in "in.txt", line 2, column 12',
                                '-strict: Unclosed placeholder ${p.x in "in.txt", line 2, column 22')
                error = crlf('File Generation ERROR!: Undefined key ${p.nmae} in "in.txt", line 2 '
                             "(-strict: 2 placeholders not filled)")
                self.assertRun(run, self.exit_code(GENERATION_ERROR), out=findings + error, err=findings + error)
                self.assertEqual(self.read("out.txt"), b"old\n")

    def test_a_template_folder_keeps_each_template_s_encoding(self):
        os.mkdir(self.path("tpl"))
        self.write("p.txt", "k=caf\xe9\n".encode(EIGHT_BIT))
        self.write("tpl/wide.conf", utf16(b"\xfe\xff", "utf-16-be", "${p.k}\n"))
        self.write("tpl/narrow.conf", "${p.k}\n".encode(EIGHT_BIT))
        self.assertRun(self.fillvar("-quiet", "tpl", "out", "-Dp=p.txt"), 0)
        self.assertEqual(self.read("out/wide.conf"), utf16(b"\xfe\xff", "utf-16-be", "caf\xe9\r\n"))
        self.assertEqual(self.read("out/narrow.conf"), "caf\xe9\r\n".encode(EIGHT_BIT))

    @unittest.skipIf(ON_WINE, "every byte is a character of code page 1252")
    def test_a_value_that_is_no_8bit_text_cannot_be_written_as_utf16(self):
        self.write("p.txt", b"name=caf\xe9\n")  # Latin-1, not UTF-8
        self.write("in.txt", utf16(b"\xff\xfe", "utf-16-le", "a\r\n\xe9=${p.name}\r\n"))
        self.write("out.txt", "old\n")
        run = self.fillvar("-quiet", "in.txt", "out.txt", "-Dp=p.txt")
        self.assertFailure(run, GENERATION_ERROR, 'File Generation ERROR!: File "out.txt", line 2, column 6: '
                           "the output holds bytes that are not text in UTF-8, which cannot be written as UTF-16")
        self.assertEqual(self.read("out.txt"), b"old\n")


class Utf32Files(FillvarCase):
    def test_a_marked_template_fails_and_leaves_the_output(self):
        self.write("db.txt", "k=v\n")
        for encoding, mark, codec in UTF32:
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
        for encoding, mark, codec in UTF32:
            with self.subTest(encoding=encoding):
                self.write("db.txt", mark + "k=v\r\n".encode(codec))
                run = self.fillvar("-test", "-Dp=db.txt")
                self.assertFailure(run, CONFIGURATION_ERROR, "Configuration ERROR!: " + refusal("db.txt", encoding),
                                   crlf("", 'Adding definitions "p" from "db.txt"...'))

    def test_a_marked_template_through_a_pipe(self):
        run = self.fillvar("-quiet", "-", "out.txt", stdin=None, input=b"\xff\xfe\x00\x00" + "x\r\n".encode("utf-32-le"))
        self.assertFailure(run, GENERATION_ERROR, "File Generation ERROR!: " + refusal("-", "UTF-32 LE"))


class Utf8Mark(FillvarCase):
    def test_a_definition_file_loses_its_mark_and_a_template_keeps_it(self):
        self.write("db.txt", b"\xef\xbb\xbf#comment=1\nname = orders\n")
        self.write("bom.txt", b"\xef\xbb\xbfname = shop\n")
        self.write("in.txt", b"\xef\xbb\xbf${p.name} ${q.name}\n")
        run = self.fillvar("-debug", "-quiet", "in.txt", "out.txt", "-Dp=db.txt", "-Dq=bom.txt")
        self.assertRun(run, 0, out=crlf("Adding p.name" + " " * 36 + " : orders", "Adding q.name" + " " * 36 + " : shop"))
        self.assertEqual(self.read("out.txt"), b"\xef\xbb\xbforders shop\r\n")
