"""Files near the limits of a 32-bit process (the shipped Windows program is one), whose content is
small: a size the address space could not hold at once must not keep them from working."""
import os

from fillvar_case import FillvarCase, crlf

GIB = 1 << 30


class NearTheAddressSpace(FillvarCase):
    def sparse(self, name, head, size):
        """A file of `size` bytes that begins with `head` and is a hole after it: it takes no disk, and
        its first NUL byte ends the content Fillvar reads."""
        path = self.write(name, head)
        os.truncate(path, size)
        return name

    def test_template_of_one_and_a_half_gigabytes(self):
        # More than a 32-bit process can take in one piece beside everything else it holds.
        self.write("k.txt", "x=filled\n")
        template = self.sparse("in.txt", "value=${k.x}\n", 3 * GIB // 2)
        self.assertRun(self.fillvar("-quiet", "-Dk=k.txt", template, "out.txt"), 0)
        self.assertEqual(self.read("out.txt"), crlf("value=filled"))

    def test_definition_files_too_large_to_reserve_twice_over(self):
        # Room for the definitions is guessed from the file's size: twice 1.5 GB is more than a 32-bit
        # text can hold, and twice 2.5 GB no longer fits in a 32-bit number.
        for size in (3 * GIB // 2, 5 * GIB // 2):
            with self.subTest(size=size):
                name = self.sparse("big.txt", "x=1\n", size)
                run = self.fillvar("-test", "-Dk=" + name)
                self.assertRun(run, 0, out=crlf("", f'Adding definitions "k" from "{name}"...',
                                                "Adding " + "k.x".ljust(42) + " : 1", "Finished loading 1 definitions"))
