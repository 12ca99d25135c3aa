"""Files near the limits of a 32-bit process (the shipped Windows program is one), whose content is
small: a size the address space could not hold at once must not keep them from working."""
import hashlib
import os
import resource
import subprocess
import unittest

from fillvar_case import BINARY, CONFIGURATION_ERROR, EMULATED, ON_WINE, FillvarCase, crlf

GIB = 1 << 30
MIB = 1 << 20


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


@unittest.skipIf(ON_WINE or EMULATED, "an address-space limit of the Linux program itself: wine and the emulator "
                 "need room of their own")
class MemoryOfALongOutput(FillvarCase):
    def test_a_long_value_filled_into_many_lines_needs_memory_for_one_line(self):
        if "libasan" in subprocess.run(["ldd", BINARY], capture_output=True, text=True).stdout:
            self.skipTest("the sanitizer runtime reserves far more address space than the limit")
        # 100 lines of a 1 MiB value make an output larger than the 64 MiB the run may take: it must be
        # written out as it is made, to a file and to standard output (held in memory only up to a bound).
        value = b"y" * MIB
        self.write("k.txt", b"x = " + value + b"\n")
        self.write("in.txt", "${k.x}\n" * 100)
        line = value + b"\n"
        whole = hashlib.sha256()
        for _ in range(100):
            whole.update(line)
        limit = lambda: resource.setrlimit(resource.RLIMIT_AS, (64 * MIB, 64 * MIB))
        for target in ("out.txt", "-"):
            with self.subTest(target=target), open(self.path("stdout.txt"), "wb") as stdout:
                run = self.fillvar("-quiet", "-lf", "-Dk=k.txt", "in.txt", target, stdout=stdout,
                                   stderr=subprocess.PIPE, preexec_fn=limit)
                self.assertEqual((run.err, run.code), (b"", 0))
                name = "stdout.txt" if target == "-" else target
                self.assertEqual(os.path.getsize(self.path(name)), 100 * len(line))
                with open(self.path(name), "rb") as written:
                    self.assertEqual(hashlib.file_digest(written, "sha256").hexdigest(), whole.hexdigest())
                os.remove(self.path(name))
