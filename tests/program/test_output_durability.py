"""Output files that outlive a crash of the machine. The order of the calls, as strace sees them: a
file's data reaches the disk before a name points at it, and its folder after. And file systems that
report their errors late (as network file systems do), refuse a rename or cannot sync a folder lose
nothing: fuse_fs.py, a file system of the tests' own, mounted in the test folder."""
import os
import re
import shutil
import subprocess
import sys
import unittest

from fillvar_case import EMULATED, GENERATION_ERROR, PROGRAM, Run, crlf
from test_output_files import IS_ROOT, WineOutputCase
from test_output_filesystems import WRITE_ERROR, FilesCase, MountedCase

STRACE = shutil.which("strace")
FUSE_FS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fuse_fs.py")
# One traced call: its name and its arguments, each descriptor shown with its file (strace -y).
TRACED = re.compile(r"^\d+\s+(\w+)\((.*)\)\s+=\s+(-?\d+)")


class Call:
    def __init__(self, name, arguments):
        self.name, self.arguments = name, arguments
        files = re.findall(r"\d+<([^>]*)>", arguments)
        self.file = files[0] if files else ""

    def __repr__(self):
        return f"{self.name}({self.arguments})"


class TracedCase(FilesCase):
    def setUp(self):
        super().setUp()
        if STRACE is None:
            self.skipTest("strace is not installed")
        if EMULATED:
            self.skipTest("under qemu-user strace sees the emulator's calls")
        if subprocess.run([STRACE, "-o", os.devnull, "true"], capture_output=True).returncode != 0:
            self.skipTest("strace cannot trace here (ptrace refused)")

    def traced(self, output, template="in.txt", faults=(), **options):
        """Runs the program under strace, `faults` injected (strace -e inject=...); gives the run and the
        calls that write, sync, name or close."""
        log = self.path("trace.log")
        calls = "trace=write,pwrite64,fsync,fdatasync,fallocate,close,rename,renameat,renameat2,link,linkat"
        injected = [argument for fault in faults for argument in ("-e", "inject=" + fault)]
        completed = subprocess.run([STRACE, "-f", "-y", "-qq", "-e", calls, *injected, "-o", log, *PROGRAM,
                                    "-quiet", template, output, "-Dp=db.txt"], cwd=self.folder, env=self.base_environment(),
                                   stdin=subprocess.DEVNULL, capture_output=True, timeout=300, **options)
        with open(log) as trace:
            found = [TRACED.match(line) for line in trace]
        return Run(completed), [Call(match[1], match[2]) for match in found if match and match[3] != "-1"]

    def position(self, calls, test, what):
        found = [index for index, call in enumerate(calls) if test(call)]
        self.assertTrue(found, f"no {what} in {calls}")
        return found

    def assertSyncedThenNamed(self, calls, target, is_file):
        """The last write of the file (`is_file` tells it by its name) comes before its sync, which comes
        before the call that gives it the target's name, which comes before the sync of the folder."""
        folder, name = os.path.split(target)
        written = self.position(calls, lambda c: c.name in ("write", "pwrite64") and is_file(c.file), "write")
        synced = self.position(calls, lambda c: c.name == "fsync" and is_file(c.file), "sync of the file")
        named = self.position(calls, lambda c: c.name in ("renameat", "renameat2", "linkat") and
                              c.arguments.endswith(f'"{name}"') or f'"{name}",' in c.arguments, "rename or link")
        folder_synced = self.position(calls, lambda c: c.name == "fsync" and c.file == folder, "folder sync")
        self.assertLess(written[-1], synced[-1], calls)
        self.assertLess(synced[-1], named[0], calls)
        self.assertGreater(folder_synced[-1], named[0], calls)


class CallOrder(TracedCase):
    def test_new_and_replaced_files_are_synced_then_renamed(self):
        temporary = lambda file: os.path.basename(file).startswith(".fillvar-")
        for existing in (False, True):
            with self.subTest(existing=existing):
                if existing:
                    self.write("out.txt", "old")
                run, calls = self.traced("out.txt")
                self.assertRun(run, 0)
                self.assertEqual(self.read("out.txt"), crlf("new"))
                self.assertSyncedThenNamed(calls, self.path("out.txt"), temporary)

    def test_a_folder_run_syncs_every_file_before_the_first_rename_and_each_folder_once_after(self):
        names = ("a.txt", "b.txt", "sub/c.txt", "sub/d.txt")
        os.makedirs(self.path("tpl/sub"))
        os.mkdir(self.path("out"))
        for name in names:
            self.write("tpl/" + name, "${p.k}\n")
        self.write("out/a.txt", "old")  # one replaced; out/sub is made by the run
        run, calls = self.traced("out", template="tpl")
        self.assertRun(run, 0)
        for name in names:
            self.assertEqual(self.read("out/" + name), crlf("new"), name)
        # (place in the calls, temporary file, target) of each rename
        renames = [(index, os.path.join(found[1], found[2]), os.path.join(found[3], found[4]))
                   for index, call in enumerate(calls) if call.name.startswith("rename")
                   for found in [re.match(r'\d+<([^>]*)>, "([^"]+)", \d+<([^>]*)>, "([^"]+)"', call.arguments)]]
        self.assertEqual(sorted(target for _, _, target in renames), [self.path("out/" + name) for name in names])
        first_rename = renames[0][0]
        for _, temporary, _ in renames:  # written, then synced, all before the first rename
            written = self.position(calls, lambda c: c.name == "write" and c.file == temporary, "write")
            synced = self.position(calls, lambda c: c.name == "fsync" and c.file == temporary, "sync")
            self.assertLess(written[-1], synced[-1], calls)
            self.assertLess(synced[-1], first_rename, calls)
        for folder in (self.path("out"), self.path("out/sub")):
            last_rename = max(index for index, temporary, _ in renames if os.path.dirname(temporary) == folder)
            after = [index for index, call in enumerate(calls)
                     if index > first_rename and call.name == "fsync" and call.file == folder]
            self.assertEqual(len(after), 1, (folder, calls))
            self.assertGreater(after[0], last_rename, calls)

    def test_in_place_the_data_is_synced_before_the_lock_goes(self):
        target = self.put(self.path("linked.txt"), 10, links=2)
        run, calls = self.traced(target)
        self.assertRun(run, 0)
        self.assertEqual(self.read("linked.txt"), crlf("new"))
        on_target = lambda names: lambda call: call.name in names and call.file == target
        written = self.position(calls, on_target(("pwrite64",)), "write")[-1]
        synced = self.position(calls, on_target(("fdatasync",)), "fdatasync")[-1]
        closed = self.position(calls, on_target(("close",)), "close")[-1]  # the lock goes with it
        self.assertLess(written, synced, calls)
        self.assertLess(synced, closed, calls)

    def test_in_place_a_late_failure_says_what_the_file_holds(self):
        # Once the first old byte is overwritten the old content is gone: a sync that fails then (with
        # the system's reservation, or after the flush of a reservation made by writing, as on network
        # file systems) leaves the new text; a write that fails leaves it only in part.
        synced = "; the file holds the new text, but it may not be on the disk yet"
        partly = "; the file holds the new text only as far as it was written, the rest is left from before"
        cases = (("sync", ["fdatasync,fsync:error=EIO"], "Cannot sync file", synced),
                 ("sync after flushed reservation", ["fallocate:error=EOPNOTSUPP", "fdatasync,fsync:error=EIO:when=2+"],
                  "Cannot sync file", synced),
                 ("write", ["pwrite64:error=EIO"], "Cannot write file", partly))
        for number, (name, faults, what, holds) in enumerate(cases):
            with self.subTest(name):
                target = self.put(self.path(f"linked{number}.txt"), 10, links=2)
                run, _ = self.traced(target, faults=faults)
                self.assertFailure(run, GENERATION_ERROR, f'File Generation ERROR!: {what} "{target}". '
                                   f"{self.system_text(5)}{holds}")
                if holds == synced:
                    self.assertEqual(self.content(target), crlf("new"))

    def test_streams_and_devices_are_not_synced(self):
        for output in ("-", "/dev/stdout", "/dev/null"):
            with self.subTest(output=output):
                run, calls = self.traced(output)
                self.assertEqual((run.err, run.code), (b"", 0))
                self.assertEqual([call for call in calls if call.name in ("fsync", "fdatasync")], [])


class AppendOnlyFolder(TracedCase, MountedCase):
    def test_new_file_is_synced_then_linked(self):
        disk = self.image("ext4", 16)
        folder = os.path.join(disk, "logs")
        os.mkdir(folder)
        subprocess.run(["chattr", "+a", folder], check=True)
        self.addCleanup(subprocess.run, ["chattr", "-a", folder], check=True)
        run, calls = self.traced(os.path.join(folder, "new.conf"))
        self.assertRun(run, 0)
        self.assertEqual(self.content(os.path.join(folder, "new.conf")), crlf("new"))
        unnamed = lambda file: file.startswith(folder + "/#")  # an O_TMPFILE file, as strace names it
        self.assertSyncedThenNamed(calls, os.path.join(folder, "new.conf"), unnamed)


class LateErrors(MountedCase):
    """File systems that accept a write and report its failure only at fsync or close."""

    def setUp(self):
        super().setUp()
        if not os.path.exists("/dev/fuse"):
            self.skipTest("no /dev/fuse")

    def fuse(self, *options):
        """Mounts fuse_fs.py with these options at a new folder; gives its path."""
        folder = self.path(f"fuse{len(os.listdir(self.folder))}")
        os.mkdir(folder)
        server = subprocess.Popen([sys.executable, FUSE_FS, folder, *options], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True)
        ready = server.stdout.readline()
        if ready != "ready\n":
            server.wait(timeout=30)
            self.skipTest(f"cannot mount a FUSE file system here: {server.stderr.read().strip()}")

        def unmount():
            subprocess.run(["umount", "-l", folder], capture_output=True)
            server.wait(timeout=30)
            server.stdout.close()
            server.stderr.close()
        self.addCleanup(unmount)
        return folder

    def test_in_place_past_a_quota_keeps_the_old_content(self):
        # (lines of output, quota): 300 kB of output into a 200 kB file with 250 kB allowed, and with room.
        for lines, quota in ((300, 250_000), (300, 1_000_000)):
            with self.subTest(quota=quota):
                disk = self.fuse("--quota", str(quota))
                target = self.put(os.path.join(disk, "linked.txt"), 200_000, links=2)
                expected = self.output_lines(lines)
                run = self.generate(target)
                if quota < len(expected):
                    self.assertFailure(run, GENERATION_ERROR, WRITE_ERROR)
                    self.assertContent(target, b"o" * 200_000)
                else:
                    self.assertRun(run, 0)
                    self.assertContent(target, expected)

    def test_replaced_file_past_a_quota_stays_old(self):
        disk = self.fuse("--quota", "250000")
        target = self.put(os.path.join(disk, "app.conf"), 1000)
        self.output_lines(300)
        self.assertFailure(self.generate(target), GENERATION_ERROR, WRITE_ERROR)
        self.assertContent(target, b"o" * 1000)
        self.assertEqual(self.leftovers(disk), [])

    def test_folder_that_cannot_be_synced(self):
        # A folder sync that fails is its own error, after the file is in place; a file system that has
        # no folder sync is no error.
        failing = self.fuse("--fsyncdir-error", "EIO")
        target = os.path.join(failing, "app.conf")
        self.assertFailure(self.generate(target), GENERATION_ERROR,
                           f'File Generation ERROR!: Cannot sync the folder of file "{target}". '
                           f"{self.system_text(5)}; the new file is in place, but its name may not be on the disk yet")
        self.assertEqual(self.content(target), crlf("new"))
        unsupported = self.fuse("--fsyncdir-error", "EINVAL")
        self.assertRun(self.generate(os.path.join(unsupported, "app.conf")), 0)
        self.assertEqual(self.content(os.path.join(unsupported, "app.conf")), crlf("new"))

    def test_a_folder_run_whose_folder_cannot_be_synced(self):
        # The folder is synced once, after its last rename: its failure names that file, and every file
        # is new.
        failing = self.fuse("--fsyncdir-error", "EIO")
        os.mkdir(self.path("tpl"))
        for name in ("a.txt", "b.txt"):
            self.write("tpl/" + name, "${p.k}\n")
        run = self.fillvar("-quiet", "tpl", failing, "-Dp=db.txt")
        new = [os.path.join(failing, name) for name in ("a.txt", "b.txt")]
        self.assertFailure(run, GENERATION_ERROR,
                           f'File Generation ERROR!: Cannot sync the folder of file "{new[1]}". '
                           f"{self.system_text(5)}; the new file is in place, but its name may not be on the disk yet"
                           f'; new: "{new[0]}", "{new[1]}"; as they were: none')
        for target in new:
            self.assertEqual(self.content(target), crlf("new"))

    def test_rename_refused(self):
        # As some FUSE and network file systems answer a rename: a new file is still made, an existing
        # one is written in place, and a run that fails leaves the folder as it was.
        disk = self.fuse("--rename-error", "EXDEV", "--quota", "100000")
        new, existing = os.path.join(disk, "new.conf"), self.put(os.path.join(disk, "old.conf"), 1000)
        for target in (new, existing):
            with self.subTest(target=target):
                self.assertRun(self.generate(target, preexec_fn=lambda: os.umask(0o022)), 0)
                self.assertEqual(self.content(target), crlf("new"))
        self.assertEqual(os.stat(new).st_mode & 0o777, 0o644)
        self.output_lines(300)
        self.assertFailure(self.generate(os.path.join(disk, "large.conf")), GENERATION_ERROR, WRITE_ERROR)
        self.assertEqual(sorted(os.listdir(disk)), ["new.conf", "old.conf"])


# One call of the Windows program to KERNEL32 as Wine's relay trace shows it: process, thread, whether it
# is the call or its return, the function, its arguments and what it returned.
RELAYED = re.compile(r"^([0-9a-f]+):([0-9a-f]+):(Call|Ret)\s+KERNEL32\.(\w+)\((.*)\)(?: retval=([0-9a-f]+))? ret=[0-9a-f]+$")


class FlushOrderOnWindows(WineOutputCase):
    """Under Wine: the calls of the Windows program as Wine's relay trace lists them."""

    skip_reason = "the Windows program's calls"

    def relayed(self, output):
        """Runs the program with the relay trace on; gives its calls as (function, arguments, handle),
        the handle being what a CreateFileA returned and else the first argument as a number."""
        run = self.fillvar("-quiet", "in.txt", output, "-Dp=db.txt", extra_env={"WINEDEBUG": "+pid,+relay"})
        self.assertEqual(run.code, 0, run.err[-2000:])
        lines = [RELAYED.match(line) for line in run.err.decode(errors="replace").splitlines()]
        lines = [line for line in lines if line]
        program = next(line[1] for line in lines if line[4] == "CreateFileA" and '"in.txt"' in line[5])
        calls = []
        for line in lines:
            if line[1] != program:
                continue
            if line[3] == "Ret" and line[4] == "CreateFileA":
                calls[-1] = (calls[-1][0], calls[-1][1], int(line[6], 16))  # the handle it opened
            elif line[3] == "Call":
                first = line[5].split(",")[0].split(" ")[0]
                calls.append((line[4], line[5], int(first, 16) if re.fullmatch("[0-9a-f]+", first) else None))
        return calls

    def assertFlushedBeforeLetGo(self, calls, handle, written=True):
        """The handle's last write (if `written`) comes before its flush, which comes before it is
        closed; gives the place of the close."""
        on = lambda name: [i for i, (function, _, of) in enumerate(calls) if function == name and of == handle]
        self.assertTrue(on("FlushFileBuffers") and on("CloseHandle"), calls)
        if written:
            self.assertTrue(on("WriteFile"), calls)
            self.assertLess(on("WriteFile")[-1], on("FlushFileBuffers")[-1])
        self.assertLess(on("FlushFileBuffers")[-1], on("CloseHandle")[-1])
        return on("CloseHandle")[-1]

    def opened(self, calls, pattern):
        return next(handle for function, arguments, handle in calls
                    if function == "CreateFileA" and re.search(pattern, arguments))

    def test_new_and_replaced_files_are_flushed_then_moved(self):
        for existing in (False, True):
            with self.subTest(existing=existing):
                if existing:
                    self.write("out.txt", "old")
                calls = self.relayed("out.txt")
                self.assertEqual(self.read("out.txt"), crlf("new"))
                closed = self.assertFlushedBeforeLetGo(calls, self.opened(calls, r"\.fillvar-\d+-\d+\.tmp"))
                moved = [i for i, (function, arguments, _) in enumerate(calls)
                         if function in ("ReplaceFileA", "MoveFileExA") and ".tmp" in arguments]
                self.assertTrue(moved and moved[0] > closed, calls)
                function, arguments, _ = calls[moved[-1]]
                if function == "MoveFileExA":
                    self.assertTrue(int(arguments.split(",")[-1], 16) & 8, arguments)  # written through
                else:
                    # The replacement is flushed again under its name.
                    later = calls[moved[-1] + 1:]
                    self.assertFlushedBeforeLetGo(later, self.opened(later, '"[^"]*out.txt"'), written=False)

    def test_in_place_the_file_is_flushed_before_it_is_closed(self):
        self.write("linked.txt", "old")
        os.link(self.path("linked.txt"), self.path("other.txt"))
        calls = self.relayed("linked.txt")
        self.assertEqual(self.read("other.txt"), crlf("new"))
        self.assertFlushedBeforeLetGo(calls, self.opened(calls, r'"linked.txt",c0000000'))


if __name__ == "__main__":
    unittest.main()
