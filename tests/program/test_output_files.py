"""Output files on Linux: a run changes nothing but the content of its target, and that only when the
whole new content is in place; streams are written where they stand (test_signals.py has the stops
by a signal). Cases that need a second user or a mount run as root and skip otherwise."""
import grp
import hashlib
import os
import pwd
import resource
import shlex
import shutil
import signal
import stat
import subprocess
import threading
import unittest
import uuid

from fillvar_case import GENERATION_ERROR, ON_WINE, PROGRAM, FillvarCase, Run, crlf

IS_ROOT = not ON_WINE and os.geteuid() == 0


def make_users():
    """A second user in a group of its own plus one more group it belongs to, for the cases of other
    owners; removed again by remove_users, also when this fails half way."""
    tag = uuid.uuid4().hex[:6]
    names = {"user": f"fvuser{tag}", "extra": f"fvextra{tag}"}
    try:
        subprocess.run(["groupadd", names["extra"]], check=True, capture_output=True)
        subprocess.run(["useradd", "--no-create-home", "--shell", "/usr/sbin/nologin", "--user-group",
                        "--groups", names["extra"], names["user"]], check=True, capture_output=True)
    except (OSError, subprocess.CalledProcessError):
        remove_users(names)
        raise
    return names


def remove_users(names):
    subprocess.run(["userdel", names["user"]], capture_output=True)
    for group in (names["user"], names["extra"]):
        subprocess.run(["groupdel", group], capture_output=True)


def fingerprint(data):
    """Size and hash: how a large content is compared."""
    return len(data), hashlib.sha256(data).hexdigest()


class OutputCase(FillvarCase):
    def setUp(self):
        if ON_WINE:
            self.skipTest("these are the POSIX rules; test_windows.py has the Windows ones")
        super().setUp()
        os.chmod(self.folder, 0o755)  # reachable for the second user
        self.write("in.txt", "${p.k}\n")
        self.write("db.txt", "k=new\n")

    def leftovers(self, folder=None):
        return [name for name in os.listdir(folder or self.folder) if name.startswith(".fillvar")]

    def generate(self, output, *more, **options):
        return self.fillvar("-quiet", "in.txt", output, "-Dp=db.txt", *more, **options)

    def looks(self, name):
        """What a user sees of a file: owner, group, mode, number of links."""
        status = os.stat(self.path(name))
        return status.st_uid, status.st_gid, status.st_mode, status.st_nlink


class Streams(OutputCase):
    def test_stream_names_write_where_the_stream_stands(self):
        self.write("real.log", "old\n")
        script = ('{ echo start; F in.txt /dev/stdout; F in.txt /proc/self/fd/1; F in.txt real.log; '
                  'F in.txt /dev/fd/3 3>>other.log; F in.txt /dev/stderr 2>>other.log; F in.txt other.log 2>>other.log; '
                  'echo end; } >> real.log')
        self.write("other.log", "kept\n")
        script = script.replace("F ", f"{shlex.join(PROGRAM)} -quiet -Dp=db.txt ")
        subprocess.run(["bash", "-c", script], cwd=self.folder, check=True)
        self.assertEqual(self.read("real.log"), b"old\nstart\n" + crlf("new") * 3 + b"end\n")
        # Standard error's own file by its name is written where the stream stands, as standard output's is.
        self.assertEqual(self.read("other.log"), b"kept\n" + crlf("new") * 3)
        self.assertEqual(self.leftovers(), [])
        self.assertEqual([name for name in os.listdir("/dev") if name.startswith(".fillvar")], [])

    def test_stream_that_appends_to_the_template(self):
        # More than one output piece, so the output would reach the stream while the template is still read.
        template = b"${p.k}" + b"x" * 121 + b"\n"
        expansion = crlf("new" + "x" * 121) * 2000

        def limit():  # a wrong program meets the size limit instead of filling the disk
            signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
            resource.setrlimit(resource.RLIMIT_FSIZE, (8 << 20, 8 << 20))
        program = f"{shlex.join(PROGRAM)} -quiet -Dp=db.txt"
        for script in ("F log log >> log", "F log /dev/stdout >> log", "F /dev/stdin /dev/stdout < log >> log"):
            with self.subTest(script=script):
                self.write("log", template * 2000)
                run = Run(subprocess.run(["bash", "-c", script.replace("F ", program + " ")], cwd=self.folder,
                                         env=self.base_environment(), capture_output=True, timeout=120,
                                         preexec_fn=limit))
                self.assertRun(run, 0)
                self.assertEqual(fingerprint(self.read("log")), fingerprint(template * 2000 + expansion))
        self.assertEqual(self.leftovers(), [])

    def test_a_stream_open_for_reading_only_is_refused(self):
        run = Run(subprocess.run(["bash", "-c", f"{shlex.join(PROGRAM)} -quiet in.txt /dev/fd/3 3<db.txt"], cwd=self.folder,
                                 env=self.base_environment(), capture_output=True, timeout=300))
        self.assertFailure(run, GENERATION_ERROR,
                           'File Generation ERROR!: Cannot create file "/dev/fd/3". ' + self.system_text(9))

    def test_pipe_is_written_directly(self):
        os.mkfifo(self.path("pipe"))
        received = []
        reader = threading.Thread(target=lambda: received.append(open(self.path("pipe"), "rb").read()), daemon=True)
        reader.start()
        self.assertRun(self.generate("pipe"), 0)
        reader.join(30)
        self.assertEqual(received, [crlf("new")])
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.path("pipe")).st_mode))

    def test_nothing_is_created_in_dev(self):
        name = f"/dev/fillvar-{uuid.uuid4().hex}"
        run = self.generate(name)
        self.assertFailure(run, GENERATION_ERROR, f'File Generation ERROR!: Cannot create file "{name}". '
                           + self.system_text(2))
        self.assertFalse(os.path.lexists(name))


class Replacement(OutputCase):
    def test_new_file_gets_what_a_redirect_gives(self):
        for mask, mode in ((0o022, 0o644), (0o027, 0o640), (0o000, 0o666)):
            with self.subTest(umask=oct(mask)):
                self.assertRun(self.generate(f"new{mask}.txt", preexec_fn=lambda: os.umask(mask)), 0)
                self.assertEqual(stat.S_IMODE(os.stat(self.path(f"new{mask}.txt")).st_mode), mode)
        self.assertEqual(self.leftovers(), [])

    def test_hard_links_stay_one_file(self):
        self.write("out.txt", "old")
        os.link(self.path("out.txt"), self.path("other-name.txt"))
        os.link(self.path("in.txt"), self.path("in-link.txt"))
        self.assertRun(self.generate("out.txt"), 0)
        self.assertRun(self.fillvar("-quiet", "in.txt", "in.txt", "-Dp=db.txt"), 0)  # input equal to output
        for name in ("out.txt", "other-name.txt", "in.txt", "in-link.txt"):
            self.assertEqual((self.read(name), os.stat(self.path(name)).st_nlink), (crlf("new"), 2), name)
        self.assertEqual(self.leftovers(), [])

    def test_special_permission_bits_and_owner_are_kept(self):
        if not IS_ROOT:
            self.skipTest("giving a file to another owner needs root")
        for mode in (0o4755, 0o2750, 0o1644, 0o600):
            with self.subTest(mode=oct(mode)):
                self.write("out.txt", "old")
                os.chown(self.path("out.txt"), 65534, 65534)
                os.chmod(self.path("out.txt"), mode)
                before = self.looks("out.txt")
                self.assertRun(self.generate("out.txt"), 0)
                self.assertEqual((self.looks("out.txt"), self.read("out.txt")), (before, crlf("new")))
        self.assertEqual(self.leftovers(), [])

    def test_file_size_limit_keeps_every_target(self):
        # SIGXFSZ stays at its default: Fillvar itself must not die of it.
        self.write("in.txt", "${p.k}\n" * 40_000)
        self.write("kept.txt", "old")
        self.write("linked.txt", "old")
        os.link(self.path("linked.txt"), self.path("second-link.txt"))
        limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (100_000, 100_000))
        for output in ("new.txt", "kept.txt", "linked.txt"):
            with self.subTest(output=output):
                self.assertFailure(self.generate(output, preexec_fn=limit), GENERATION_ERROR,
                                   "File Generation ERROR!: Stream write error")
        self.assertFalse(os.path.exists(self.path("new.txt")))
        self.assertEqual([self.read(name) for name in ("kept.txt", "linked.txt")], [b"old", b"old"])
        self.assertEqual(self.leftovers(), [])


class FullDisk(OutputCase):
    def setUp(self):
        super().setUp()
        if not IS_ROOT:
            self.skipTest("mounting a small tmpfs needs root")
        self.disk = self.path("disk")
        os.mkdir(self.disk)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", self.disk], check=True)
        self.addCleanup(subprocess.run, ["umount", "-l", self.disk], check=True)

    def put(self, name, size, links=1):
        path = os.path.join(self.disk, name)
        with open(path, "wb") as handle:
            handle.write(b"o" * size)
        for i in range(1, links):
            os.link(path, f"{path}.{i}")
        return path

    def test_no_room_leaves_the_target_whole(self):
        self.write("db.txt", "k=" + "n" * 998 + "\n")
        self.write("in.txt", "${p.k}\n" * 300)  # 300 kB of output: more than the whole disk
        for name, links in (("renamed.txt", 1), ("in-place.txt", 2)):
            with self.subTest(name=name):
                path = self.put(name, 100_000, links)
                self.assertFailure(self.generate(path), GENERATION_ERROR, "File Generation ERROR!: Stream write error")
                with open(path, "rb") as handle:
                    self.assertEqual(handle.read(), b"o" * 100_000)
                os.remove(path)
                for i in range(1, links):
                    os.remove(f"{path}.{i}")
        self.assertEqual(self.leftovers(self.disk), [])

    def test_in_place_needs_no_room_for_a_second_copy(self):
        self.write("db.txt", "k=" + "n" * 998 + "\n")
        self.write("in.txt", "${p.k}\n" * 150)
        path = self.put("big.txt", 150_000, links=2)  # a second copy of 150 kB would not fit
        self.assertRun(self.generate(path), 0)
        with open(path, "rb") as handle:
            self.assertEqual(handle.read(), crlf("n" * 998) * 150)


class OtherUsers(OutputCase):
    @classmethod
    def setUpClass(cls):
        if not IS_ROOT or not shutil.which("useradd") or not shutil.which("setpriv"):
            raise unittest.SkipTest("a second user needs root, useradd and setpriv")
        names = make_users()
        cls.addClassCleanup(remove_users, names)
        cls.user = pwd.getpwnam(names["user"])
        cls.extra = grp.getgrnam(names["extra"]).gr_gid

    def as_user(self, *args):
        """Fillvar run by the second user, with that user's groups."""
        command = ["setpriv", f"--reuid={self.user.pw_uid}", f"--regid={self.user.pw_gid}", "--init-groups",
                   "--", *PROGRAM, "-quiet", *args]
        return Run(subprocess.run(command, cwd=self.folder, env=self.base_environment(), capture_output=True,
                                  timeout=300))

    def own(self, name, uid, gid, mode):
        path = self.path(name)
        os.lchown(path, uid, gid)
        if not os.path.islink(path):
            os.chmod(path, mode)

    def test_group_and_mode_kept_for_a_user_who_is_not_root(self):
        uid, own_group = self.user.pw_uid, self.user.pw_gid
        # (group of the file, mode): a group the user belongs to, one it does not, set-ID bits. (The system
        # itself drops set-group-ID from a file of a group the writer is not in.)
        for gid, mode in ((self.extra, 0o664), (0, 0o644), (self.extra, 0o2775), (own_group, 0o4755), (0, 0o4755)):
            with self.subTest(group=gid, mode=oct(mode)):
                self.write("out.txt", "old")
                self.own("out.txt", uid, gid, mode)
                before = self.looks("out.txt")
                self.assertRun(self.as_user("in.txt", "out.txt", "-Dp=db.txt"), 0)
                self.assertEqual((self.looks("out.txt"), self.read("out.txt")), (before, crlf("new")))
        self.assertEqual(self.leftovers(), [])

    def test_mode_kept_on_the_rename_path_for_a_user_who_is_not_root(self):
        # In a folder of the user's own the file is replaced by a new one, which must get the old bits.
        os.mkdir(self.path("own"))
        self.own("own", self.user.pw_uid, self.user.pw_gid, 0o755)
        for mode in (0o600, 0o640, 0o664, 0o4750):
            with self.subTest(mode=oct(mode)):
                self.write("own/out.txt", "old")
                self.own("own/out.txt", self.user.pw_uid, self.user.pw_gid, mode)
                before = self.looks("own/out.txt")
                inode = os.stat(self.path("own/out.txt")).st_ino
                self.assertRun(self.as_user("in.txt", "own/out.txt", "-Dp=db.txt"), 0)
                self.assertNotEqual(os.stat(self.path("own/out.txt")).st_ino, inode, "not the rename path")
                self.assertEqual((self.looks("own/out.txt"), self.read("own/out.txt")), (before, crlf("new")))

    def test_folder_without_room_for_a_new_file(self):
        # The test folder is root's: the user may write its own files there but make none.
        self.write("out.txt", "old")
        self.own("out.txt", self.user.pw_uid, self.user.pw_gid, 0o644)
        self.own("in.txt", self.user.pw_uid, self.user.pw_gid, 0o644)
        self.assertRun(self.as_user("in.txt", "out.txt", "-Dp=db.txt"), 0)
        self.assertRun(self.as_user("in.txt", "in.txt", "-Dp=db.txt"), 0)
        self.assertEqual((self.read("out.txt"), self.read("in.txt")), (crlf("new"), crlf("new")))
        run = self.as_user("in.txt", "made.txt", "-Dp=db.txt")
        self.assertFailure(run, GENERATION_ERROR, f'File Generation ERROR!: Cannot create file '
                           f'"{self.absolute("made.txt")}". ' + self.system_text(13))

    def test_sticky_folder_rules(self):
        os.mkdir(self.path("shared"))
        os.chmod(self.path("shared"), 0o1777)  # like /tmp: root's, sticky, open to all
        self.write("victim.txt", "secret")
        self.write("users-file.txt", "users")
        self.own("users-file.txt", self.user.pw_uid, self.user.pw_gid, 0o644)
        user, root = self.user.pw_uid, 0
        # (what is planted, its owner, who runs, written): a link or a file is followed or written only
        # when it is the runner's own or the folder owner's.
        cases = (("link", user, root, False), ("file", user, root, False), ("link", root, root, True),
                 ("link", user, user, True), ("link", root, user, True), ("file", user, user, True),
                 ("file", root, user, True))
        for kind, owner, runner, written in cases:
            with self.subTest(kind=kind, owner=owner, runner=runner):
                name = os.path.join("shared", "out.txt")
                target = "victim.txt" if runner == root else "users-file.txt"
                if kind == "link":
                    os.symlink(self.path(target), self.path(name))
                else:
                    self.write(name, "planted")
                self.own(name, owner, owner and self.user.pw_gid, 0o666)
                before = os.readlink(self.path(name)) if kind == "link" else self.read(name)
                run = (self.as_user if runner == user else
                       lambda *args: self.fillvar("-quiet", *args))("in.txt", name, "-Dp=db.txt")
                changed = self.path(target if kind == "link" else name)
                if written:
                    self.assertRun(run, 0)
                    with open(changed, "rb") as handle:
                        self.assertEqual(handle.read(), crlf("new"))
                else:
                    self.assertFailure(run, GENERATION_ERROR, f'File Generation ERROR!: Cannot create file '
                                       f'"{self.absolute(name)}". ' + self.system_text(13))
                    self.assertEqual(self.read("victim.txt"), b"secret")
                    self.assertEqual(os.readlink(self.path(name)) if kind == "link" else self.read(name), before)
                    self.assertEqual(os.lstat(self.path(name)).st_uid, owner)
                os.remove(self.path(name))
                self.write("victim.txt", "secret")
                self.write("users-file.txt", "users")
                self.own("users-file.txt", self.user.pw_uid, self.user.pw_gid, 0o644)
        self.assertEqual(self.leftovers(self.path("shared")), [])


class WineOutputCase(FillvarCase):
    """Under Wine only: in.txt fills ${p.k} from db.txt. The Windows output tests of other files start here too."""

    skip_reason = "the Windows build's rules, run under Wine"

    def setUp(self):
        if not ON_WINE:
            self.skipTest(self.skip_reason)
        super().setUp()
        self.write("in.txt", "${p.k}\n")
        self.write("db.txt", "k=new\n")


class WindowsRules(WineOutputCase):
    """The same promises from the Windows build, where Wine shows them."""

    def test_file_with_two_names_keeps_both(self):
        self.write("out.txt", "old")
        os.link(self.path("out.txt"), self.path("other-name.txt"))
        self.assertRun(self.fillvar("-quiet", "in.txt", "out.txt", "-Dp=db.txt"), 0)
        self.assertEqual((self.read("other-name.txt"), os.stat(self.path("out.txt")).st_nlink), (crlf("new"), 2))
        self.assertEqual(sorted(os.listdir(self.folder)), ["db.txt", "in.txt", "other-name.txt", "out.txt"])


class TemplateOwnFile(FillvarCase):
    """A template with a second name written to one of its names: on both platforms."""

    def test_template_written_to_one_of_its_names(self):
        # From 128 KiB of output on, the output is opened while the template is still read; Windows checks
        # sharing per file, so the file may be written only once the template is closed.
        self.write("db.txt", "k=new-value\n")
        line = b"x" * 121 + b"${p.k}\n"  # 128 bytes
        other_spelling = ".\\SECOND.TXT" if ON_WINE else "./second.txt"
        for size, output in ((131_072, "second.txt"), (1 << 20, "second.txt"), (131_072, "in.txt"),
                             (131_072, other_spelling)):
            with self.subTest(size=size, output=output):
                template = line * (size // 128)
                if os.path.exists(self.path("second.txt")):  # left by a failed case
                    os.remove(self.path("second.txt"))
                self.write("in.txt", template)
                os.link(self.path("in.txt"), self.path("second.txt"))
                self.assertRun(self.fillvar("-quiet", "in.txt", output, "-Dp=db.txt"), 0)
                expansion = fingerprint(template.replace(b"${p.k}", b"new-value").replace(b"\n", b"\r\n"))
                self.assertEqual((fingerprint(self.read("in.txt")), fingerprint(self.read("second.txt"))),
                                 (expansion, expansion))
                os.remove(self.path("second.txt"))
        self.assertEqual(sorted(os.listdir(self.folder)), ["db.txt", "in.txt"])
