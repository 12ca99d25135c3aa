"""Files near the limits of a 32-bit process (the shipped Windows program is one), whose content is
small: a size the address space could not hold at once must not keep them from working."""
import os

from fillvar_case import CONFIGURATION_ERROR, FillvarCase, crlf

GIB = 1 << 30


class NearTheAddressSpace(FillvarCase):
    def sparse(self, name, head, size):
        """A file of `size` bytes that begins with `head` and is a hole after it: it takes no disk, and
        its first NUL byte ends a template Fillvar reads."""
        path = self.write(name, head)
        os.truncate(path, size)
        return name

    def test_template_of_one_and_a_half_gigabytes(self):
        # More than a 32-bit process can take in one piece beside everything else it holds.
        self.write("k.txt", "x=filled\n")
        template = self.sparse("in.txt", "value=${k.x}\n", 3 * GIB // 2)
        self.assertRun(self.fillvar("-quiet", "-Dk=k.txt", template, "out.txt"), 0)
        self.assertEqual(self.read("out.txt"), crlf("value=filled"))

    def test_definition_files_too_large_to_hold_are_refused_at_their_first_nul(self):
        # 1.5 GB is more than a 32-bit process can take in one piece, 2.5 GB no longer fits in a 32-bit
        # number: the hole after the first line reads as NUL bytes, which refuse the file there.
        for size in (3 * GIB // 2, 5 * GIB // 2):
            with self.subTest(size=size):
                name = self.sparse("big.txt", "x=1\n", size)
                run = self.fillvar("-test", "-Dk=" + name)
                self.assertFailure(run, CONFIGURATION_ERROR, f'Configuration ERROR!: File "{name}" holds a NUL byte in '
                                   "line 2: Fillvar reads UTF-8, UTF-16 or ANSI text. Save the file as UTF-8 or ANSI",
                                   before=crlf("", f'Adding definitions "k" from "{name}"...'))
