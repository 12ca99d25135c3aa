"""Output files on real file systems that the tests make themselves as root (loop images, tmpfs and bind
mounts inside the test folder): where the new text cannot replace a file by rename, it is written in
place, and still nothing changes until the whole new content can go in, and no name is left behind."""
import hashlib
import os
import resource
import subprocess
import unittest

from fillvar_case import GENERATION_ERROR, PROGRAM, crlf
from test_output_files import IS_ROOT, OutputCase

WRITE_ERROR = "File Generation ERROR!: Stream write error"


class FilesCase(OutputCase):
    def put(self, path, size, links=1):
        """A file of `size` bytes "o" with this many names (the others are path.1, path.2, ...)."""
        with open(path, "wb") as handle:
            handle.write(b"o" * size)
        for i in range(1, links):
            os.link(path, f"{path}.{i}")
        return path

    def output_lines(self, count, width=998):
        """A template whose output is `count` lines of `width` letters n (each ending CR LF)."""
        self.write("db.txt", "k=" + "n" * width + "\n")
        self.write("in.txt", "${p.k}\n" * count)
        return crlf("n" * width) * count

    def content(self, path):
        with open(path, "rb") as handle:
            return handle.read()

    def assertContent(self, path, expected):
        """Compares by size and hash, so that a large difference is reported in a line."""
        data = self.content(path)
        self.assertEqual((len(data), hashlib.sha256(data).hexdigest()),
                         (len(expected), hashlib.sha256(expected).hexdigest()), path)


class MountedCase(FilesCase):
    def setUp(self):
        super().setUp()
        if not IS_ROOT:
            self.skipTest("mounting file systems needs root")

    def mount(self, *arguments):
        subprocess.run(["mount", *arguments], check=True, capture_output=True)
        if "remount" not in " ".join(arguments):
            self.addCleanup(subprocess.run, ["umount", arguments[-1]], check=True)

    def tmpfs(self, name, size):
        os.mkdir(self.path(name))
        self.mount("-t", "tmpfs", "-o", f"size={size}", "tmpfs", self.path(name))
        return self.path(name)

    def image(self, kind, megabytes):
        """A fresh file system of this kind in a loop image, mounted at the folder of its name."""
        image, folder = self.path(f"{kind}.img"), self.path(kind)
        os.mkdir(folder)
        with open(image, "wb") as handle:
            handle.truncate(megabytes << 20)
        made = subprocess.run([f"mkfs.{kind}", "-q", image], capture_output=True)
        if made.returncode != 0:
            self.skipTest(f"mkfs.{kind} failed: {made.stderr.decode(errors='replace').strip()}")
        mounted = subprocess.run(["mount", "-o", "loop", image, folder], capture_output=True)
        if mounted.returncode != 0:
            self.skipTest(f"the kernel does not mount {kind} here: {mounted.stderr.decode(errors='replace').strip()}")
        self.addCleanup(subprocess.run, ["umount", folder], check=True)
        return folder


class InPlaceChecks(MountedCase):
    def test_copy_on_write_without_room_for_the_new_blocks(self):
        disk = self.image("btrfs", 320)
        target = self.put(os.path.join(disk, "big.txt"), 40 << 20, links=2)
        # A copy that shares the file's blocks, as a snapshot does: none of them can be overwritten.
        subprocess.run(["cp", "--reflink=always", target, os.path.join(disk, "copy.txt")], check=True)
        os.sync()
        status = os.statvfs(disk)
        free = status.f_bavail * status.f_bsize
        if free < (30 << 20):
            self.skipTest(f"this btrfs image has only {free} bytes free")
        # About 20 MB stay free: the reservation of 40 MB succeeds on the blocks the file has, the
        # overwrite needs 40 MB of new ones.
        with open(os.path.join(disk, "filler"), "wb") as filler:
            os.posix_fallocate(filler.fileno(), 0, free - (20 << 20))
        os.sync()
        expected = self.output_lines(40_000)
        self.assertFailure(self.generate(target), GENERATION_ERROR, WRITE_ERROR)
        self.assertContent(target, b"o" * (40 << 20))
        self.assertEqual(self.leftovers(disk), [])
        os.remove(os.path.join(disk, "filler"))
        os.sync()
        self.assertRun(self.generate(target), 0)
        self.assertContent(target, expected)

    def test_file_system_without_its_own_reservation(self):
        disk = self.image("ext2", 16)
        # (lines of output, whether they fit on the 16 MB disk): an in-place write that fits goes in,
        # one that does not leaves the file whole.
        for lines, fits in ((300, True), (40_000, False)):
            with self.subTest(lines=lines):
                target = self.put(os.path.join(disk, f"linked{lines}.txt"), 200_000, links=2)
                expected = self.output_lines(lines)
                run = self.generate(target)
                if fits:
                    self.assertRun(run, 0)
                    self.assertContent(target, expected)
                else:
                    self.assertFailure(run, GENERATION_ERROR, WRITE_ERROR)
                    self.assertContent(target, b"o" * 200_000)
        self.assertEqual(self.leftovers(disk), [])

    def test_spool_on_the_targets_file_system(self):
        small = self.tmpfs("small-tmp", "64k")
        # (disk size, lines of output): 1 MB is far more than TMPDIR holds; 140 kB fit on the disk beside
        # the old 100 kB, but not a second time, so the spool must make room for the file.
        for size, lines in (("4m", 1000), ("256k", 140)):
            with self.subTest(disk=size):
                disk = self.tmpfs(f"disk-{size}", size)
                target = self.put(os.path.join(disk, "linked.txt"), 100_000, links=2)
                expected = self.output_lines(lines)
                self.assertRun(self.generate(target, extra_env={"TMPDIR": small}), 0)
                self.assertContent(target, expected)
        self.assertEqual(os.listdir(small), [])


class RenameRefused(MountedCase):
    def test_folder_that_keeps_its_names(self):
        disk = self.image("ext4", 16)
        folder = os.path.join(disk, "logs")
        os.mkdir(folder)
        self.put(os.path.join(folder, "app.conf"), 1000)
        subprocess.run(["chattr", "+a", folder], check=True)
        self.addCleanup(subprocess.run, ["chattr", "-a", folder], check=True)
        for name in ("app.conf", "new.conf"):
            with self.subTest(name=name):
                path = os.path.join(folder, name)
                self.assertRun(self.generate(path, preexec_fn=lambda: os.umask(0o022)), 0)
                self.assertEqual((self.content(path), os.stat(path).st_mode & 0o777), (crlf("new"), 0o644))
        self.assertEqual(sorted(os.listdir(folder)), ["app.conf", "new.conf"])

    def test_file_mounted_on_its_own(self):
        # How containers mount a configuration file: the file is a mount point, its folder may be
        # writable or read-only.
        self.write("source.conf", "old")
        for read_only in (False, True):
            with self.subTest(read_only=read_only):
                folder = self.path(f"conf-{read_only}")
                os.mkdir(folder)
                self.put(os.path.join(folder, "app.conf"), 3)
                if read_only:
                    self.mount("--bind", folder, folder)
                    self.mount("-o", "remount,bind,ro", folder)
                self.mount("--bind", self.path("source.conf"), os.path.join(folder, "app.conf"))
                self.assertRun(self.generate(os.path.join(folder, "app.conf")), 0)
                self.assertEqual(self.read("source.conf"), crlf("new"))
                self.assertEqual(self.leftovers(folder), [])
                self.write("source.conf", "old")


class Limits(FilesCase):
    def test_file_size_limit_with_the_output_held_in_memory(self):
        # No TMPDIR to spool in: the output waits in memory. The file is longer than the limit, so
        # reserving its first 150 kB asks for nothing new.
        self.output_lines(150)
        target = self.put(self.path("linked.txt"), 200_000, links=2)
        limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (100_000, 100_000))
        run = self.generate(target, preexec_fn=limit, extra_env={"TMPDIR": self.path("missing")})
        self.assertFailure(run, GENERATION_ERROR, WRITE_ERROR)
        self.assertContent(target, b"o" * 200_000)


class ConcurrentRuns(FilesCase):
    def test_two_runs_on_one_file_give_one_output_or_the_other(self):
        # About 8 MB of output each from a template both runs read from a pipe, given to both at once,
        # so that their writes overlap.
        shapes = (("a", 3998), ("b", 3898))
        for letter, width in shapes:
            self.write(f"{letter}.txt", f"k={letter * width}\n")
        template = b"${p.k}\n" * 2000
        outputs = {hashlib.sha256(crlf(letter * width) * 2000).hexdigest() for letter, width in shapes}
        target = self.put(self.path("linked.txt"), 10, links=2)  # two names: written in place
        for attempt in range(20):
            runs = [subprocess.Popen([*PROGRAM, "-quiet", "/dev/stdin", target, f"-Dp={letter}.txt"],
                                     cwd=self.folder, env=self.base_environment(), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                    for letter, _ in shapes]
            for run in runs:
                run.stdin.write(template)  # fits in the pipe: nothing waits for the reader
            for run in runs:
                run.stdin.close()
            results = [(run.wait(timeout=120), run.stdout.read(), run.stderr.read()) for run in runs]
            for run in runs:
                run.stdout.close()
                run.stderr.close()
            self.assertEqual(results, [(0, b"", b"")] * 2, attempt)
            content = self.content(target)
            self.assertIn(hashlib.sha256(content).hexdigest(), outputs, f"run {attempt}: {len(content)} bytes")

if __name__ == "__main__":
    unittest.main()
