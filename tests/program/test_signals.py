"""Signals on Linux: a signal that ends Fillvar leaves the old file or the whole new one and no temporary
file; a signal the caller ignored stays ignored; the child of -C starts as it would without Fillvar, and
a stop that ends the child ends Fillvar the way shells expect. Every test sets the dispositions it relies
on, so the suite gives the same results under nohup or as a background job."""
import hashlib
import os
import random
import resource
import shlex
import shutil
import signal
import subprocess
import time

from fillvar_case import CHILD, EMULATED, ON_WINE, PROGRAM, FillvarCase, crlf

# The signals a user or the system sends to end a process; Fillvar ends by each of them after its cleanup.
ENDING = [signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGUSR1, signal.SIGUSR2,
          signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU, signal.SIGIO, signal.SIGPWR,
          signal.SIGSTKFLT, signal.SIGRTMIN, signal.SIGRTMIN + 5, signal.SIGRTMAX]


def name_of(number):
    try:
        return signal.Signals(number).name
    except ValueError:
        return f"SIGRTMIN+{number - signal.SIGRTMIN}"


def dispositions(ignored=()):
    """A preexec_fn that gives Fillvar the ending signals and SIGPIPE at their defaults, except those in
    `ignored`, no blocked signal and no core file, whatever the test runner was started with."""
    def prepare():
        for number in {*ENDING, signal.SIGPIPE, *ignored}:
            signal.signal(number, signal.SIG_IGN if number in ignored else signal.SIG_DFL)
        signal.pthread_sigmask(signal.SIG_SETMASK, [])
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    return prepare


def digest(data):
    return len(data), hashlib.sha256(data).hexdigest()


class SignalCase(FillvarCase):
    def setUp(self):
        if ON_WINE:
            self.skipTest("POSIX signals; test_windows.py has the console-control events")
        super().setUp()

    def leftovers(self):
        return [name for name in os.listdir(self.folder) if name.startswith(".fillvar")]

    def environment(self):
        # The spool of an in-place write goes into TMPDIR: the test folder, like everything else.
        return {**self.base_environment(), "TMPDIR": self.folder}

    def start(self, *args, ignored=(), **popen):
        process = subprocess.Popen([*PROGRAM, *args], cwd=self.folder, env=self.environment(),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=dispositions(ignored),
                                   **popen)
        self.addCleanup(self.kill, process)  # a failed test may leave it stopped
        return process

    @staticmethod
    def kill(process):
        if process.poll() is None:
            process.kill()
            process.communicate()

    def finish(self, process):
        out, err = process.communicate(timeout=120)
        if EMULATED:  # qemu-user reports a core-dumping signal on standard error itself
            err = b"".join(line for line in err.splitlines(True) if not line.startswith(b"qemu: "))
        return process.returncode, out, err


class OutputFiles(SignalCase):
    def large_template(self, lines):
        self.write("db.txt", "k=" + "v" * 200 + "\n")
        self.write("in.txt", "${p.k}\n" * lines)
        return crlf("v" * 200) * lines

    def stop_while_the_temporary_file_is_written(self, number, ignored=()):
        """Starts a run that writes 100 MB, stops it once its temporary file exists, sends `number` and
        lets it go on; gives its end."""
        process = self.start("-quiet", "in.txt", "out.txt", "-Dp=db.txt", ignored=ignored)
        deadline = time.monotonic() + 60
        while not self.leftovers() and process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.001)
        process.send_signal(signal.SIGSTOP)
        self.assertEqual(len(self.leftovers()), 1)
        process.send_signal(number)
        process.send_signal(signal.SIGCONT)
        return self.finish(process)

    def test_every_ending_signal_removes_the_temporary_file(self):
        self.large_template(500_000)
        self.write("out.txt", "old")
        for number in ENDING:
            with self.subTest(signal=name_of(number)):
                if EMULATED and number >= signal.SIGRTMIN:
                    self.skipTest("qemu-user keeps the real-time signals for its own use")
                self.assertEqual(self.stop_while_the_temporary_file_is_written(number), (-number, b"", b""))
                self.assertEqual((self.read("out.txt"), self.leftovers()), (b"old", []))

    def test_a_signal_the_caller_ignored_stays_ignored(self):
        # nohup ignores SIGHUP; a non-interactive shell starts background jobs with SIGINT and SIGQUIT ignored.
        new = self.large_template(500_000)
        for number in (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
            with self.subTest(signal=name_of(number)):
                self.write("out.txt", "old")
                self.assertEqual(self.stop_while_the_temporary_file_is_written(number, ignored=[number]),
                                 (0, b"", b""))
                self.assertEqual((digest(self.read("out.txt")), self.leftovers()), (digest(new), []))

    def until_writing(self, process, in_place, old_size):
        """Waits until the run writes its file, or has ended: on the rename path its temporary file
        exists, in place the target has changed size (its new size is reserved first)."""
        deadline = time.monotonic() + 60
        while process.poll() is None and time.monotonic() < deadline:
            if os.stat(self.path("out.txt")).st_size != old_size if in_place else self.leftovers():
                return

    def test_signals_at_random_moments_leave_the_old_or_the_new_file(self):
        # A second name forces the in-place write, one name the rename. The file is written in the last
        # few milliseconds of a run: the signal comes at a random moment of that time, and must leave
        # either whole file and no temporary file.
        new = self.large_template(25_000)  # 5 MB
        old = b"old\r\n" * 300_000
        expected = {digest(old): "old", digest(new): "new"}
        for in_place in (True, False):
            self.write("out.txt", old)
            if in_place:
                os.link(self.path("out.txt"), self.path("out-link.txt"))
            windows = []
            for _ in range(3):
                self.write("out.txt", old)
                process = self.start("-quiet", "in.txt", "out.txt", "-Dp=db.txt")
                self.until_writing(process, in_place, len(old))
                started = time.monotonic()
                self.assertEqual(self.finish(process), (0, b"", b""))
                windows.append(time.monotonic() - started)
            faults = []
            for run in range(30):
                self.write("out.txt", old)  # through both names
                number = (signal.SIGUSR1, signal.SIGALRM)[run % 2]
                process = self.start("-quiet", "in.txt", "out.txt", "-Dp=db.txt")
                self.until_writing(process, in_place, len(old))
                time.sleep(random.uniform(0, max(windows)))
                process.send_signal(number)
                code, out, err = self.finish(process)
                content = self.read("out.txt")
                outcome = (code, out, err, expected.get(digest(content), "mixed"), self.leftovers())
                if outcome not in ((-number, b"", b"", "old", []), (-number, b"", b"", "new", []),
                                   (0, b"", b"", "new", [])):
                    faults.append((name_of(number), *outcome))
                if in_place and os.stat(self.path("out-link.txt")).st_ino != os.stat(self.path("out.txt")).st_ino:
                    faults.append("the two names are no longer one file")
                for name in self.leftovers():
                    os.remove(self.path(name))
            with self.subTest(in_place=in_place):
                self.assertEqual(faults, [])
            if in_place:
                os.remove(self.path("out-link.txt"))


class ChildOfCommand(SignalCase):
    def test_sigchld_ignored_by_the_parent(self):
        process = self.start("-quiet", f"-C{CHILD} exit=3", ignored=[signal.SIGCHLD])
        self.assertEqual(self.finish(process), (3, b"", b""))

    def start_child(self, command, **popen):
        """Starts -C `command` and waits until the child runs; gives Fillvar's process and the child's id."""
        process = self.start(f"-C{command}", **popen)
        lines = [process.stdout.readline() for _ in range(3)]
        self.assertEqual(lines[2], b"Waiting for child process to finish...\r\n")
        with open(f"/proc/{process.pid}/task/{process.pid}/children") as children:
            child = int(children.read().split()[0])
        self.addCleanup(lambda: subprocess.run(["kill", "-KILL", str(child)], capture_output=True))
        return process, child

    def test_child_starts_with_the_dispositions_of_the_caller(self):
        # Fillvar ignores SIGPIPE and SIGXFSZ and catches others for itself; the child must find every
        # signal as Fillvar's caller left it: at its default, or ignored where the caller ignored it.
        def mask(*numbers):
            return sum(1 << (number - 1) for number in numbers)

        # The C library's own two signals below SIGRTMIN, which its posix_spawn leaves ignored in every child.
        library = mask(*range(32, signal.SIGRTMIN))
        if EMULATED:
            self.skipTest("qemu-user keeps the emulated program's dispositions to itself, so its children "
                          "see its own instead")

        for ignored in ((), (signal.SIGHUP,), (signal.SIGINT, signal.SIGQUIT)):
            with self.subTest(ignored=[name_of(number) for number in ignored]):
                process = self.start("-quiet", "-Cgrep -E ^Sig(Blk|Ign): /proc/self/status", ignored=ignored)
                code, out, err = self.finish(process)
                self.assertEqual((code, err), (0, b""))
                found = dict(line.split(b":") for line in out.splitlines())
                self.assertEqual({name: int(value, 16) & ~library for name, value in found.items()},
                                 {b"SigBlk": 0, b"SigIgn": mask(*ignored)})

    def test_signals_while_the_child_runs(self):
        # A signal to the process group (the terminal's Ctrl+C or Ctrl+\) reaches the child too; Fillvar
        # waits for the child and, when that signal ended it, ends itself by the same signal. One sent to
        # Fillvar alone is passed on to the child, except SIGINT and SIGQUIT, which only the terminal sends.
        # A child ended by a signal that did not come through Fillvar gives 128 + its number.
        cases = ((signal.SIGINT, "group", -signal.SIGINT), (signal.SIGQUIT, "group", -signal.SIGQUIT),
                 (signal.SIGTERM, "Fillvar", -signal.SIGTERM), (signal.SIGHUP, "Fillvar", -signal.SIGHUP),
                 (signal.SIGUSR1, "Fillvar", -signal.SIGUSR1),
                 (signal.SIGINT, "Fillvar", 128 + signal.SIGTERM), (signal.SIGQUIT, "Fillvar", 128 + signal.SIGTERM))
        for number, to, end in cases:
            with self.subTest(signal=name_of(number), to=to):
                process, child = self.start_child("sleep 60", start_new_session=True)
                if to == "group":
                    os.killpg(process.pid, number)
                else:
                    process.send_signal(number)
                    if end > 0:  # ignored by Fillvar: the test ends the child
                        time.sleep(0.1)
                        os.kill(child, signal.SIGTERM)
                child_code = 128 + (signal.SIGTERM if end > 0 else number)
                process.wait(timeout=60)  # the child, if Fillvar left it running, holds the output open
                subprocess.run(["kill", "-KILL", str(child)], capture_output=True)
                self.assertEqual(self.finish(process),
                                 (end, crlf(f"Exit code of child process is {child_code}. Closing handles..."), b""))

    def test_ctrl_c_stops_a_script_that_runs_fillvar(self):
        # A shell goes on with a script after a program that ended normally, so a run whose child was
        # stopped by Ctrl+C must itself end by SIGINT for the script to stop.
        bash = shutil.which("bash")
        if bash is None:
            self.skipTest("needs bash")
        script = (f"for i in 1 2 3; do {shlex.join(PROGRAM)} -quiet '-Csleep 60'; echo next; done")
        process = subprocess.Popen([bash, "-c", script], cwd=self.folder, env=self.environment(),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True,
                                   preexec_fn=dispositions())
        self.addCleanup(lambda: os.killpg(process.pid, signal.SIGKILL) if process.poll() is None else None)
        deadline = time.monotonic() + 60
        while not self.runs_sleep(process.pid) and time.monotonic() < deadline:
            time.sleep(0.01)
        os.killpg(process.pid, signal.SIGINT)
        try:
            out, err = process.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            out, err = process.communicate()
            self.fail(f"the script went on after Ctrl+C: {out!r}")
        self.assertEqual((process.returncode, out, err), (-signal.SIGINT, b"", b""))

    def runs_sleep(self, group):
        """True once a process of the group runs sleep: the first Fillvar's child has started."""
        for entry in os.listdir("/proc"):
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
                if int(fields[2]) == group and os.path.basename(os.readlink(f"/proc/{entry}/exe")) == "sleep":
                    return True
            except (OSError, ValueError, IndexError):
                pass
        return False
