"""The common ground of the program tests: the built binary run as a user runs it, in a fresh
temporary folder, with exact bytes of standard output, standard error and the exit code."""
import os
import shutil
import subprocess
import tempfile
import unittest

BINARY = os.environ.get("FILLVAR_TEST_BINARY", "")
CHILD = os.environ.get("FILLVAR_TEST_CHILD", "")
ON_WINE = bool(os.environ.get("FILLVAR_TEST_WINE"))
EXPECTED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "expected")

CONFIGURATION_ERROR = 65535
GENERATION_ERROR = 65534


def crlf(*lines):
    """Console or file lines as Fillvar writes them: each ended by CR LF."""
    return "".join(line + "\r\n" for line in lines).encode()


class Run:
    def __init__(self, completed):
        self.code = completed.returncode
        self.out = completed.stdout
        self.err = completed.stderr


class FillvarCase(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="fillvar-test-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, data):
        """Writes a file into the test folder; text is encoded as UTF-8 without any newline change."""
        if isinstance(data, str):
            data = data.encode()
        with open(self.path(name), "wb") as handle:
            handle.write(data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as handle:
            return handle.read()

    def base_environment(self):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8"}
        if ON_WINE:
            for name in ("WINEPREFIX", "WINEDEBUG", "HOME", "DISPLAY"):
                if name in os.environ:
                    env[name] = os.environ[name]
        return env

    def fillvar(self, *args, env=None, extra_env=None, stdin=subprocess.DEVNULL, cwd=None, **popen):
        """Runs Fillvar with exactly these arguments and an environment made only of `env` (or a small
        base environment) plus `extra_env`."""
        environment = dict(self.base_environment() if env is None else env)
        environment.update(extra_env or {})
        command = (["wine", BINARY] if ON_WINE else [BINARY]) + list(args)
        if "stdout" not in popen and "stderr" not in popen:
            popen.setdefault("capture_output", True)
        completed = subprocess.run(command, cwd=cwd or self.folder, env=environment, stdin=stdin,
                                   timeout=300, **popen)
        return Run(completed)

    def absolute(self, name):
        """A file name in the test folder as Fillvar's messages show it."""
        return os.path.join(self.folder, name)

    def system_text(self, code):
        """The system's text for an errno value, as a file message ends with it."""
        return os.strerror(code).rstrip(" .")

    def exit_code(self, code):
        """The exit code a parent sees: Linux passes on the low 8 bits."""
        return code if ON_WINE else code & 0xFF

    def assertRun(self, run, code, out=b"", err=b""):
        self.assertEqual((run.out, run.err, run.code), (out, err, self.exit_code(code)))

    def assertFailure(self, run, code, line, before=b""):
        """A failure: `before` on standard output, then the error line on both streams."""
        error = crlf(line) if isinstance(line, str) else line
        self.assertRun(run, code, out=before + error, err=error)
