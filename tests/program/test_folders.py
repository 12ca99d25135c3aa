"""A template folder filled into an output folder: the same tree of names, filled; all or nothing, so on
every failure the old tree is there byte for byte and no temporary file is left; the errors of names that
do not fit together; signals before and in the middle of putting the files in place."""
import os
import resource
import shutil
import signal
import subprocess
import time
import unittest

from fillvar_case import (BINARY, CONFIGURATION_ERROR, EMULATED, GENERATION_ERROR, ON_WINE, PROGRAM, FillvarCase,
                          crlf)
from test_output_files import IS_ROOT
from test_signals import dispositions

SEP = "\\" if ON_WINE else "/"


def native(name):
    """A relative name as the program joins it on this platform."""
    return name.replace("/", SEP)


class FolderCase(FillvarCase):
    def setUp(self):
        super().setUp()
        self.write("d.txt", "k=filled\n")
        self.templates = {"a.conf": b"a=${d.k}\n", "sub/deep/b.conf": b"b=${d.k}\r\nend", ".hidden": b"h\n"}
        for name, data in self.templates.items():
            os.makedirs(os.path.dirname(self.path("tpl/" + name)), exist_ok=True)
            self.write("tpl/" + name, data)
        os.mkdir(self.path("tpl/empty"))  # an empty folder has no file to fill: nothing is made for it

    def tree(self, top):
        """Every file under the folder with its bytes, and every folder, by relative name."""
        files, folders = {}, set()
        for folder, subfolders, names in os.walk(self.path(top)):
            relative = os.path.relpath(folder, self.path(top)).replace(os.sep, "/")
            folders.update(name if relative == "." else f"{relative}/{name}" for name in subfolders)
            for name in names:
                with open(os.path.join(folder, name), "rb") as handle:
                    files[(name if relative == "." else f"{relative}/{name}")] = handle.read()
        return files, folders

    def progress(self, names, output="out"):
        lines = ["", 'Adding definitions "d" from "d.txt"...', "Finished loading 1 definitions"]
        for name in names:
            lines += [f'Parsing input file "{native("tpl/" + name)}" ...',
                      f'Writing output file "{native(output + "/" + name)}" ...']
        return crlf(*lines)


class Filling(FolderCase):
    def test_the_tree_is_filled_under_the_same_names(self):
        if not ON_WINE:
            os.symlink("../a.conf", self.path("tpl/sub/link.conf"))  # a link is followed to its file
        run = self.fillvar("tpl", "out", "-Dd=d.txt")
        names = sorted([*self.templates, *([] if ON_WINE else ["sub/link.conf"])], key=native)
        self.assertRun(run, 0, out=self.progress(names))
        expected = {".hidden": b"h\r\n", "a.conf": b"a=filled\r\n", "sub/deep/b.conf": b"b=filled\r\nend\r\n"}
        if not ON_WINE:
            expected["sub/link.conf"] = b"a=filled\r\n"
        self.assertEqual(self.tree("out"), (expected, {"sub", "sub/deep"}))
        if not ON_WINE:
            umask = os.umask(0o22)
            os.umask(umask)
            for folder in ("out", "out/sub", "out/sub/deep"):  # as mkdir -p makes them
                self.assertEqual(os.stat(self.path(folder)).st_mode & 0o7777, 0o777 & ~umask, folder)

    def test_options_mean_what_they_mean_for_one_file(self):
        run = self.fillvar("-quiet", "-lf", "-nodate", "tpl", "out", "-Dd=d.txt")
        self.assertRun(run, 0)
        self.assertEqual(self.tree("out")[0]["sub/deep/b.conf"], b"b=filled\nend\n")
        run = self.fillvar("-test", "tpl", "new", "-Dd=d.txt")
        self.assertRun(run, 0, out=crlf("", 'Adding definitions "d" from "d.txt"...',
                                        "Adding d.k                                        : filled",
                                        "Finished loading 1 definitions"))
        self.assertFalse(os.path.exists(self.path("new")))

    def test_names_as_the_platform_writes_them(self):
        # A trailing separator and, on Windows, backslashes between the parts.
        output = native("out/x") + SEP
        run = self.fillvar("-quiet", native("tpl/sub"), output, "-Dd=d.txt")
        self.assertRun(run, 0)
        self.assertEqual(self.tree("out"), ({"x/deep/b.conf": b"b=filled\r\nend\r\n"}, {"x", "x/deep"}))


class AllOrNothing(FolderCase):
    def setUp(self):
        super().setUp()
        os.mkdir(self.path("out"))
        self.write("out/a.conf", "old a")
        self.write("out/other.txt", "not a template's")
        self.old = self.tree("out")

    def assertUnchanged(self):
        self.assertEqual(self.tree("out"), self.old)  # no new folder, no temporary file either

    def assertCannotCreate(self, name, code):
        """The run fails on the output `name`, which cannot be written, and leaves the old tree."""
        run = self.fillvar("-quiet", "tpl", "out", "-Dd=d.txt")
        self.assertFailure(run, GENERATION_ERROR, f'File Generation ERROR!: Cannot create file '
                                                  f'"{self.absolute(name)}". {self.system_text(code)}')
        self.assertUnchanged()

    def test_a_binary_template_at_the_start_middle_or_end_changes_nothing(self):
        for name in ("0.bin", "sub/m.bin", "sub/deep/z.bin"):
            with self.subTest(name=name):
                self.write("tpl/" + name, b"text\x00more")
                run = self.fillvar("-quiet", "tpl", "out", "-Dd=d.txt")
                self.assertFailure(run, GENERATION_ERROR, f"File Generation ERROR!: File {native('tpl/' + name)} holds "
                                                          "a NUL byte: a binary file is no template")
                self.assertUnchanged()
                os.remove(self.path("tpl/" + name))

    def test_strict_reports_every_template_and_changes_nothing(self):
        self.write("tpl/a.conf", "${d.nope}\n")
        self.write("tpl/sub/deep/b.conf", "${d.k} ${d.no}\n")
        run = self.fillvar("-quiet", "-strict", "tpl", "out", "-Dd=d.txt")
        findings = crlf(f'-strict: Undefined key ${{d.nope}} in "{native("tpl/a.conf")}", line 1, column 1',
                        f'-strict: Undefined key ${{d.no}} in "{native("tpl/sub/deep/b.conf")}", line 1, column 8')
        error = crlf(f'File Generation ERROR!: Undefined key ${{d.nope}} in "{native("tpl/a.conf")}", line 1 '
                     "(-strict: 2 placeholders not filled in 2 files)")
        self.assertRun(run, GENERATION_ERROR, out=findings + error, err=findings + error)
        self.assertUnchanged()

    def test_an_output_that_cannot_be_written_changes_nothing(self):
        # A file without write permission is read-only, as the read-only attribute makes it on Windows.
        os.chmod(self.path("out/a.conf"), 0o444)
        self.addCleanup(os.chmod, self.path("out/a.conf"), 0o644)
        self.assertCannotCreate("out/a.conf", self.error_code(13, 5))

    @unittest.skipUnless(IS_ROOT, "a read-only mount needs root")
    def test_an_output_held_read_only_by_the_file_system_changes_nothing(self):
        target = self.path("out/other.txt")
        self.write("tpl/other.txt", "new")
        subprocess.run(["mount", "--bind", target, target], check=True)
        self.addCleanup(subprocess.run, ["umount", target], check=True)
        subprocess.run(["mount", "-o", "remount,ro,bind", target], check=True)
        self.assertCannotCreate("out/other.txt", 30)  # EROFS

    def test_a_file_where_the_templates_have_a_folder_changes_nothing(self):
        self.write("out/sub", "a file, not a folder")
        self.old = self.tree("out")
        self.assertCannotCreate("out/sub/deep/b.conf", self.error_code(20, 3))  # ENOTDIR, path not found

    @unittest.skipIf(ON_WINE, "POSIX links")
    def test_a_name_leading_outside_the_output_folder_is_refused(self):
        os.mkdir(self.path("elsewhere"))
        os.symlink("../elsewhere", self.path("out/sub"))
        self.old = self.tree("out")
        run = self.fillvar("-quiet", "tpl", "out", "-Dd=d.txt")
        self.assertFailure(run, GENERATION_ERROR, "File Generation ERROR!: Output file out/sub/deep/b.conf leads "
                                                  "outside the output folder out")
        self.assertUnchanged()
        self.assertEqual(os.listdir(self.path("elsewhere")), [])

    @unittest.skipIf(ON_WINE, "POSIX links")
    def test_an_output_folder_reached_through_a_link_of_the_template_folder_is_refused(self):
        os.symlink("../../out", self.path("tpl/sub/to-out"))
        run = self.fillvar("-quiet", "tpl", "out", "-Dd=d.txt")
        self.assertFailure(run, GENERATION_ERROR, "File Generation ERROR!: Template file tpl/sub/to-out/a.conf lies "
                                                  "inside output folder out")
        self.assertUnchanged()

    @unittest.skipIf(ON_WINE, "POSIX links and pipes")
    def test_a_pipe_is_passed_over_and_a_link_loop_refused(self):
        os.mkfifo(self.path("tpl/pipe"))  # read, it would wait for a writer for ever
        self.assertRun(self.fillvar("-quiet", "tpl", "out", "-Dd=d.txt"), 0)
        self.assertNotIn("pipe", self.tree("out")[0])
        os.symlink("..", self.path("tpl/sub/up"))
        self.old = self.tree("out")
        self.assertFailure(self.fillvar("-quiet", "tpl", "out", "-Dd=d.txt"), GENERATION_ERROR,
                           f'File Generation ERROR!: Cannot open file "{self.absolute("tpl/sub/up")}". '
                           f"{self.system_text(40)}")  # ELOOP
        self.assertUnchanged()

    @unittest.skipIf(ON_WINE, "descriptor limits are POSIX")
    def test_more_templates_than_descriptors(self):
        # A complete output holds no descriptor until it is put in place, so 64 serve 300 files, some
        # new and some replaced; a folder replaced meanwhile would fail the commit rather than be missed.
        for i in range(300):
            self.write(f"tpl/many{i}.txt", f"{i} ${{d.k}}\n")
        self.write("out/many7.txt", "old")
        run = self.fillvar("-quiet", "tpl", "out", "-Dd=d.txt",
                           preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (64, 64)))
        self.assertRun(run, 0)
        files, folders = self.tree("out")
        self.assertEqual((len(files), files["many7.txt"], files["many299.txt"], folders),
                         (304, b"7 filled\r\n", b"299 filled\r\n", {"sub", "sub/deep"}))

    @unittest.skipIf(ON_WINE, "descriptor limits are POSIX")
    def test_descriptors_that_run_out_fail_the_run_before_anything_is_put_in_place(self):
        if not EMULATED and "libasan" in subprocess.run(["ldd", BINARY], capture_output=True, text=True).stdout:
            self.skipTest("the sanitizer runtime needs descriptors of its own to check a pointer; out of them, "
                          "it reports a sound one as bad")
        # A file with a second name is written in place, holding its descriptors until the commit.
        for i in range(40):
            self.write(f"tpl/linked{i:02}.txt", "new\n")
            self.write(f"out/linked{i:02}.txt", "old")
            os.link(self.path(f"out/linked{i:02}.txt"), self.path(f"linked{i:02}.txt"))
        self.old = self.tree("out")
        run = self.fillvar("-quiet", "tpl", "out", "-Dd=d.txt",
                           preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (64, 64)))
        self.assertEqual((run.code, run.out.count(b"; new: ")), (GENERATION_ERROR & 0xFF, 0))
        self.assertIn(self.system_text(24).encode(), run.err)  # "Too many open files"
        self.assertUnchanged()


class NamesThatDoNotFit(FolderCase):
    def test_configuration_errors(self):
        self.write("file.txt", "x")
        os.makedirs(self.path("tpl/inner"))
        cases = [
            (("tpl", "file.txt"), "Output file.txt is a file: a template folder is filled into a folder"),
            (("tpl", "-"), "Template folder tpl cannot be written to standard output (-)"),
            (("tpl",), "Template folder tpl needs an output folder"),
            (("tpl", "tpl"), "Output folder tpl lies inside template folder tpl"),
            (("tpl", native("tpl/inner/out")), f"Output folder {native('tpl/inner/out')} lies inside template folder tpl"),
            ((native("tpl/inner"), "tpl"), f"Template folder {native('tpl/inner')} lies inside output folder tpl"),
            (("tpl", "out", "-Cx"), "Cannot specify command-line execution and template/output folders at the same time"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                run = self.fillvar("-quiet", *args)
                if "-" in args:  # standard output named as the output carries no console line
                    self.assertRun(run, CONFIGURATION_ERROR, err=crlf("Configuration ERROR!: " + message))
                else:
                    self.assertFailure(run, CONFIGURATION_ERROR, "Configuration ERROR!: " + message)
        self.assertFalse(os.path.exists(self.path("out")))
        self.assertEqual(os.listdir(self.path("tpl/inner")), [])

    def test_two_names_of_one_output_file_are_refused(self):
        # One template would silently replace the other: by a link or a second name of the file, new
        # files under two names of one folder, and on Windows names that differ only in case.
        def link():
            os.symlink("b", self.path("out/a"))

        def hard():
            os.link(self.path("out/b"), self.path("out/a"))

        def folder():
            os.mkdir(self.path("out/y"))
            os.symlink("y", self.path("out/x"))

        cases = [(None, "Case", "case")] if ON_WINE else [(link, "a", "b"), (hard, "a", "b"),
                                                           (folder, "x/f", "y/f")]
        for make, first, second in cases:
            with self.subTest(first=first, make=make and make.__name__):
                for name in ("two", "out"):
                    shutil.rmtree(self.path(name), ignore_errors=True)
                os.mkdir(self.path("out"))
                self.write("out/b", "old b")
                if make:
                    make()
                for name in (first, second):
                    os.makedirs(os.path.dirname(self.path(f"two/{name}")), exist_ok=True)
                    self.write(f"two/{name}", name + "=${d.k}\n")
                before = self.tree("out")
                run = self.fillvar("-quiet", "two", "out", "-Dd=d.txt")
                self.assertFailure(run, GENERATION_ERROR,
                                   f"File Generation ERROR!: Output files {native('out/' + first)} and "
                                   f"{native('out/' + second)} are one file: templates {native('two/' + first)} "
                                   f"and {native('two/' + second)} cannot both be filled into it")
                self.assertEqual(self.tree("out"), before)

    @unittest.skipUnless(ON_WINE, "names Windows cannot hold")
    def test_names_windows_cannot_hold_are_refused_naming_the_template(self):
        device = "has the name of a device of Windows ({}): no file can be read or made by it"
        ending = "has a name that ends in a blank or a dot: Windows can neither read nor make such a file"
        for name, fault in [("LPT1", device.format("LPT1")), ("aux.txt", device.format("aux.txt")),
                            ("sp ", ending), ("dot.", ending), ("com9 .x/f", device.format("com9 .x"))]:
            with self.subTest(name=name):
                shutil.rmtree(self.path("odd"), ignore_errors=True)
                os.makedirs(os.path.dirname(self.path("odd/" + name)))
                self.write("odd/" + name, "v=${d.k}\n")
                run = self.fillvar("-quiet", "odd", "out", "-Dd=d.txt")
                self.assertFailure(run, GENERATION_ERROR,
                                   f'File Generation ERROR!: Template "{native("odd/" + name)}" {fault}')
                self.assertFalse(os.path.exists(self.path("out")))

    def test_an_empty_template_folder(self):
        self.assertFailure(self.fillvar("-quiet", native("tpl/empty"), "out"), GENERATION_ERROR,
                           f"File Generation ERROR!: Template folder {native('tpl/empty')} holds no file")
        self.assertFalse(os.path.exists(self.path("out")))


@unittest.skipIf(ON_WINE, "POSIX signals; console stops are the Windows tests' part")
class Signals(FolderCase):
    def start(self, *args):
        process = subprocess.Popen([*PROGRAM, *args], cwd=self.folder, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, preexec_fn=dispositions(),
                                   env={**self.base_environment(), "TMPDIR": self.folder})
        self.addCleanup(lambda: process.poll() is None and (process.kill(), process.communicate()))
        return process

    def stopped_when(self, process, condition):
        """Stops the process once the condition holds; False when it ended first."""
        deadline = time.monotonic() + 60
        while not condition() and process.poll() is None and time.monotonic() < deadline:
            pass
        process.send_signal(signal.SIGSTOP)
        return process.poll() is None

    def temporaries(self):
        return [name for folder, _, names in os.walk(self.path("out")) for name in names if name.startswith(".fillvar")]

    def test_a_signal_while_templates_are_filled_leaves_the_old_tree(self):
        os.mkdir(self.path("out"))
        self.write("out/a.conf", "old a")
        old = self.tree("out")
        self.write("tpl/zz-large", "${d.k}\n" * 4_000_000)  # the last template: filled long after the others
        process = self.start("-quiet", "tpl", "out", "-Dd=d.txt")
        self.assertTrue(self.stopped_when(process, lambda: len(self.temporaries()) >= 2))
        process.send_signal(signal.SIGTERM)
        process.send_signal(signal.SIGCONT)
        process.communicate(timeout=120)
        self.assertEqual(process.returncode, -signal.SIGTERM)
        self.assertEqual(self.tree("out"), old)  # the folders made for the outputs are gone too

    @unittest.skipIf(EMULATED, "too slow under the emulator to stop in the middle")
    def test_a_signal_in_the_middle_of_putting_files_in_place_waits_until_all_are(self):
        for i in range(3000):
            self.write(f"tpl/many{i:04}", f"{i}\n")
        first = self.path("out/.hidden")
        process = self.start("-quiet", "tpl", "out", "-Dd=d.txt")
        self.assertTrue(self.stopped_when(process, lambda: os.path.exists(first)))
        self.assertNotEqual(self.temporaries(), [])  # some are in place, others still waiting
        process.send_signal(signal.SIGTERM)
        process.send_signal(signal.SIGCONT)
        process.communicate(timeout=120)
        self.assertEqual(process.returncode, -signal.SIGTERM)
        files, _ = self.tree("out")
        self.assertEqual((len(files), files["many2999"], self.temporaries()), (3003, b"2999\r\n", []))


if __name__ == "__main__":
    unittest.main()
