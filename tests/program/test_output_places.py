"""Output names on Linux that resolve as a redirect resolves them, what a name is known from the file
itself, and a replaced file that keeps its ACL, extended attributes and flags. Cases that need root
skip without it."""
import os
import shutil
import subprocess
import unittest

from fillvar_case import BINARY, EMULATED, GENERATION_ERROR, ON_WINE, PROGRAM, FillvarCase, Run, crlf

IS_ROOT = not ON_WINE and os.geteuid() == 0
NOBODY = 65534


class PlaceCase(FillvarCase):
    def setUp(self):
        if ON_WINE:
            self.skipTest("the POSIX rules for output names")
        super().setUp()
        os.chmod(self.folder, 0o755)
        self.write("in.txt", "${p.k}\n")
        self.write("db.txt", "k=new\n")

    def generate(self, output, **options):
        return self.fillvar("-quiet", "in.txt", output, "-Dp=db.txt", **options)

    def leftovers(self, folder=None):
        return [name for name in os.listdir(folder or self.folder) if name.startswith(".fillvar")]


def read_bytes(path):
    with open(path, "rb") as handle:
        return handle.read()


def redirect_result(folder, name):
    """What `printf x > name` does in `folder`: None on success, else the system's text for the error."""
    run = subprocess.run(["bash", "-c", 'printf x > "$1"', "bash", name], cwd=folder, capture_output=True)
    if run.returncode == 0:
        return None
    return run.stderr.decode().rstrip("\n").rsplit(": ", 1)[1]


class NamesAsARedirect(PlaceCase):
    def make_fixture(self, folder):
        os.mkdir(folder)
        with open(os.path.join(folder, "file.txt"), "w") as handle:
            handle.write("old")
        os.mkdir(os.path.join(folder, "dir"))
        for link, target in (("to-file-slash", "file.txt/"), ("to-new-slash", "newfile/"),
                             ("to-dir-slash", "dir/"), ("to-file", "file.txt"), ("to-dir", "dir"),
                             ("to-dot", "."), ("to-file-dot", "file.txt/.")):
            os.symlink(target, os.path.join(folder, link))

    def snapshot(self, folder):
        return sorted((name, os.readlink(path) if os.path.islink(path) else
                       read_bytes(path) if os.path.isfile(path) else None)
                      for name in os.listdir(folder) for path in [os.path.join(folder, name)])

    def test_names_fail_and_succeed_as_a_redirect(self):
        names = ("file.txt/.", "file.txt/", "newfile/", "to-file-slash", "to-new-slash", "to-dir-slash",
                 "to-dir", "to-dot", "to-file-dot", "dir/.", "dir/..", "newfile/.", "file.txt/x", "to-dir/.",
                 "missing/x", "to-file/", "to-file-slash/..", "dir/../file.txt", "to-file", "to-dir/new.txt",
                 "./newfile")
        for number, name in enumerate(names):
            with self.subTest(name=name):
                shell_folder, own_folder = self.path(f"shell{number}"), self.path(f"own{number}")
                self.make_fixture(shell_folder)
                self.make_fixture(own_folder)
                expected = redirect_result(shell_folder, name)
                before = self.snapshot(own_folder)
                run = self.fillvar("-quiet", self.path("in.txt"), name, f"-Dp={self.path('db.txt')}",
                                   cwd=own_folder)
                if expected is None:
                    self.assertRun(run, 0)
                    written = os.path.join(own_folder, name)
                    self.assertEqual(read_bytes(written), crlf("new"))
                else:
                    # Messages show the name made absolute and tidied ("a/./b/.." is "a"), its end slash kept.
                    shown = os.path.normpath(os.path.join(own_folder, name)) + "/" * name.endswith("/")
                    self.assertFailure(run, GENERATION_ERROR,
                                       f'File Generation ERROR!: Cannot create file "{shown}". {expected}')
                    self.assertEqual(self.snapshot(own_folder), before)
                self.assertEqual(self.leftovers(own_folder), [])

    def test_link_to_a_stream_name_reaches_the_stream(self):
        os.symlink("/dev/stdout", self.path("to-stdout"))
        os.symlink("/proc/self/fd/1", self.path("to-fd"))
        for name in ("to-stdout", "to-fd"):
            with self.subTest(name=name):
                run = self.generate(name)  # standard output is a pipe
                self.assertRun(run, 0, out=crlf("new"))

    def test_open_file_of_another_process_is_followed_not_its_link_text(self):
        with open(self.path("held.log"), "wb") as held:
            holder = subprocess.Popen(["sleep", "60"], stdout=held)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        os.remove(self.path("held.log"))
        name = f"/proc/{holder.pid}/fd/1"
        self.assertRun(self.generate(name), 0)
        self.assertEqual(read_bytes(name), crlf("new"))
        self.assertEqual(sorted(os.listdir(self.folder)), ["db.txt", "in.txt"])


class SystemFilesByWhatTheyAre(PlaceCase):
    def test_root_without_dev_and_proc_mounted(self):
        """A root of its own, with empty /dev and /proc folders on the same file system as everything else
        (as in a build root): its files are ordinary files."""
        if not IS_ROOT or EMULATED or not shutil.which("chroot"):
            self.skipTest("a root of its own needs root, chroot and a native binary")
        root = self.path("root")
        for folder in ("dev", "proc", "work"):
            os.makedirs(os.path.join(root, folder))
        libraries = subprocess.run(["ldd", BINARY], capture_output=True, text=True).stdout.split()
        if any("libasan" in word for word in libraries):
            self.skipTest("the sanitizer runtime reads /proc, which this root does not have")
        for path in [BINARY] + [word for word in libraries if word.startswith("/")]:
            copy = os.path.join(root, path.lstrip("/"))
            os.makedirs(os.path.dirname(copy), exist_ok=True)
            shutil.copy(path, copy)
        work = os.path.join(root, "work")
        for name, text in (("db.txt", "k=new\n"), ("same.txt", "${p.k}\n"), ("ro.txt", "old")):
            with open(os.path.join(work, name), "w") as handle:
                handle.write(text)
        os.chmod(os.path.join(work, "ro.txt"), 0o444)
        inside = os.path.join("/", BINARY.lstrip("/"))

        def run(*args):
            # A limit on file size keeps a program that reads its own output from filling the disk.
            limit = "ulimit -f 1024; exec chroot \"$@\""
            return Run(subprocess.run(["sh", "-c", limit, "sh", root, inside, "-quiet", *args, "-Dp=/work/db.txt"],
                                      env=self.base_environment(), capture_output=True, timeout=300))

        self.assertRun(run("/work/same.txt", "/work/same.txt"), 0)
        self.assertRun(run("/work/same.txt", "/work/new.txt"), 0)
        self.assertFailure(run("/work/same.txt", "/work/ro.txt"), GENERATION_ERROR,
                           'File Generation ERROR!: Cannot create file "/work/ro.txt". Permission denied')
        contents = {name: read_bytes(os.path.join(work, name)) for name in ("same.txt", "new.txt", "ro.txt")}
        self.assertEqual(contents, {"same.txt": crlf("new"), "new.txt": crlf("new"), "ro.txt": b"old"})
        self.assertEqual(self.leftovers(work), [])


def identity(path):
    """What a replacement must keep besides owner, group and mode: every extended attribute (the ACL is
    one) and the file's flags as lsattr shows them."""
    attributes = {name: os.getxattr(path, name) for name in os.listxattr(path)}
    flags = subprocess.run(["lsattr", path], capture_output=True, text=True).stdout.split(" ")[0]
    return attributes, flags, os.stat(path).st_mode


class IdentityKept(PlaceCase):
    def setUp(self):
        super().setUp()
        if not IS_ROOT or not all(map(shutil.which, ("setfacl", "setfattr", "chattr", "lsattr", "setpriv"))):
            self.skipTest("these cases need root and the acl, attr and e2fsprogs tools")

    def tool(self, *command):
        return subprocess.run(command, capture_output=True).returncode == 0

    def test_acl_attributes_and_flags_are_kept(self):
        # (what the file carries, how to give it): each must survive the run.
        cases = (("acl denying a user", ["setfacl", "-m", f"u:{NOBODY}:---"]),
                 ("acl granting a user", ["setfacl", "-m", f"u:{NOBODY}:rw"]),
                 ("user attribute", ["setfattr", "-n", "user.origin", "-v", "kept"]),
                 ("no dump and no atime flags", ["chattr", "+d", "+A"]))
        for label, command in cases:
            with self.subTest(label):
                path = self.write("out.txt", "old")
                os.chmod(path, 0o644)
                if not self.tool(*command, path):
                    self.skipTest(f"the file system takes no {label}")
                before = identity(path)
                self.assertRun(self.generate("out.txt"), 0)
                self.assertEqual((identity(path), self.read("out.txt")), (before, crlf("new")))
                self.assertEqual(self.leftovers(), [])
                os.remove(path)

    def test_owner_who_is_not_root(self):
        # An ACL the owner can give the new file; an attribute only root could give it, so the file is
        # written in place (it keeps its inode).
        os.chown(self.folder, NOBODY, NOBODY)
        for label, command, same_inode in (("acl", ["setfacl", "-m", "u:0:r"], False),
                                           ("root's attribute", ["setfattr", "-n", "security.fillvar", "-v", "x"],
                                            True)):
            with self.subTest(label):
                path = self.write("out.txt", "old")
                os.chown(path, NOBODY, NOBODY)
                os.chmod(path, 0o640)
                if not self.tool(*command, path):
                    self.skipTest(f"the file system takes no {label}")
                before, inode = identity(path), os.stat(path).st_ino
                command = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", "--",
                           *PROGRAM, "-quiet", "in.txt", "out.txt", "-Dp=db.txt"]
                run = Run(subprocess.run(command, cwd=self.folder, env=self.base_environment(), capture_output=True))
                self.assertRun(run, 0)
                self.assertEqual((identity(path), self.read("out.txt")), (before, crlf("new")))
                self.assertEqual(os.stat(path).st_ino == inode, same_inode)
                self.assertEqual(self.leftovers(), [])
                os.remove(path)

    def test_denied_user_still_cannot_read(self):
        path = self.write("out.txt", "secret")
        os.chmod(path, 0o644)
        if not self.tool("setfacl", "-m", f"u:{NOBODY}:---", path):
            self.skipTest("the file system takes no ACL")
        self.assertRun(self.generate("out.txt"), 0)
        read = subprocess.run(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", "cat", path],
                              capture_output=True)
        self.assertEqual((read.returncode, read.stdout), (1, b""))

    def test_folder_default_acl_is_not_taken_on(self):
        os.mkdir(self.path("shared"))
        path = self.write("shared/out.txt", "old")
        os.chmod(path, 0o640)
        if not self.tool("setfacl", "-d", "-m", f"u:{NOBODY}:rwx", self.path("shared")):
            self.skipTest("the file system takes no ACL")
        before = identity(path)
        self.assertRun(self.generate("shared/out.txt"), 0)
        self.assertEqual((identity(path), self.read("shared/out.txt")), (before, crlf("new")))
        # A new file takes the folder's ACL, as a redirect's does.
        self.assertRun(self.generate("shared/made.txt"), 0)
        self.assertIn("system.posix_acl_access", os.listxattr(self.path("shared/made.txt")))
        self.assertEqual(self.leftovers(self.path("shared")), [])


if __name__ == "__main__":
    unittest.main()
