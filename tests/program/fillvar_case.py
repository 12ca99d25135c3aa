"""The common ground of the program tests: the built binary run as a user runs it, in a fresh
temporary folder, with exact bytes of standard output, standard error and the exit code."""
import glob
import hashlib
import os
import shlex
import shutil
import subprocess
import tempfile
import unittest

BINARY = os.environ.get("FILLVAR_TEST_BINARY", "")
CHILD = os.environ.get("FILLVAR_TEST_CHILD", "")
WINE = os.environ.get("FILLVAR_TEST_WINE", "")  # the wine loader when the binary is a Windows .exe
ON_WINE = bool(WINE)
# The emulator command line when the binary is a Linux program of another machine (the i386 build).
EMULATOR = shlex.split(os.environ.get("FILLVAR_TEST_EMULATOR", ""))
EMULATED = bool(EMULATOR)
# The command that starts the binary, for tests that start it themselves.
PROGRAM = [*EMULATOR, BINARY]
# Why a start that fails cannot be seen under the emulator: qemu-user runs the shared-memory clone behind
# posix_spawn as a plain fork, so the error never reaches Fillvar and the child ends with 127 instead.
FAILED_START_UNSEEN = "qemu-user turns posix_spawn into a fork, so a failed start shows as the child's exit 127"
LAUNCHER = os.environ.get("FILLVAR_TEST_LAUNCHER", "")
PROBE = os.environ.get("FILLVAR_TEST_PROBE", "")
# What wine itself needs from the Linux environment; the Windows program never sees these.
WINE_VARIABLES = ("WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "HOME", "DISPLAY", "LC_ALL")
EXPECTED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "expected")

CONFIGURATION_ERROR = 65535
GENERATION_ERROR = 65534


def elf_machine(path):
    """The class and machine fields of an ELF file's header (the bytes that tell i386 from x86_64)."""
    try:
        with open(path, "rb") as handle:
            header = handle.read(20)
    except OSError:
        return None
    return (header[4], header[18:20]) if header[:4] == b"\x7fELF" else None


def preload_library(pattern):
    """The copy of a library (a glob such as /usr/lib/*/faketime/libfaketime.so.1) that the process
    Fillvar runs in can load: a machine with i386 packages holds one per architecture, and that process
    is the binary itself or, for the i386 build, the emulator. None when no copy fits."""
    machine = elf_machine(shutil.which(PROGRAM[0]) or PROGRAM[0])
    return next((found for found in sorted(glob.glob(pattern)) if elf_machine(found) == machine), None)


def crlf(*lines):
    """Console or file lines as Fillvar writes them: each ended by CR LF."""
    return "".join(line + "\r\n" for line in lines).encode()


def write_program_script(script, command):
    """Writes a script that runs the command (a list of words), passing arguments, exit code and ending
    signal on unchanged; returns its path."""
    with open(script, "w") as handle:
        handle.write(f'#!/bin/sh\nexec {shlex.join(command)} "$@"\n')
    os.chmod(script, 0o755)
    return script


class Run:
    def __init__(self, completed, code=None):
        self.code = completed.returncode if code is None else code
        self.out = completed.stdout
        self.err = completed.stderr


def windows_path(path):
    """A Linux path as a Windows program under wine sees it: drive Z: is the Linux root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def quoted_argument(argument):
    """One argument written so that Fillvar's splitting rules give it back exactly."""
    if argument and not any(ord(c) <= 32 or c == '"' for c in argument):
        return argument
    text, backslashes = '"', 0
    for c in argument:
        if c == "\\":
            backslashes += 1
            continue
        # Backslashes before a double quote are doubled, and the quote itself is escaped.
        text += "\\" * (2 * backslashes + 1) + c if c == '"' else "\\" * backslashes + c
        backslashes = 0
    return text + "\\" * (2 * backslashes) + '"'


def launch_on_wine(program, command_line, env, folder, **run_options):
    """Starts a Windows program with exactly this command line through the test launcher, which also
    gives it only the variables of `env` (wine adds its own otherwise) and reports the whole 32-bit exit
    code. Returns the completed process and that exit code."""
    exit_file = os.path.join(folder, ".fillvar-launch-exit")
    environment = {name: os.environ[name] for name in WINE_VARIABLES if name in os.environ}
    environment.update(env)
    environment.update({"FILLVAR_LAUNCH_PROGRAM": windows_path(program), "FILLVAR_LAUNCH_LINE": command_line,
                        "FILLVAR_LAUNCH_EXIT": windows_path(exit_file), "FILLVAR_LAUNCH_KEEP": "\n".join(env)})
    # Wine now and then ends the launcher before it has done anything (no exit file, no message); that
    # says nothing of Fillvar, so such a start is tried again, twice at most.
    for attempt in range(3):
        completed = subprocess.run([WINE, LAUNCHER], env=environment, timeout=300, **run_options)
        if os.path.exists(exit_file):
            break
    else:
        raise AssertionError(f"the launcher failed three times: exit {completed.returncode}, {completed.stderr!r}")
    with open(exit_file) as handle:
        code = int(handle.read())
    os.remove(exit_file)
    return completed, code


_windows_texts = {}


def windows_system_text(code):
    """The text FormatMessageA gives for a Windows error code, as the system has it."""
    if code not in _windows_texts:
        environment = {name: os.environ[name] for name in WINE_VARIABLES if name in os.environ}
        environment["FILLVAR_LAUNCH_MESSAGE"] = str(code)
        completed = subprocess.run([WINE, LAUNCHER], env=environment, capture_output=True, timeout=120, check=True)
        _windows_texts[code] = completed.stdout.decode("cp1252")
    return _windows_texts[code]


_platform_environments = {}


def platform_environment(env):
    """The (name, value) pairs a program started with the variables `env` finds in its environment block,
    in the block's order. On Linux that is `env` as given; under wine a child of the launcher reports it,
    since Windows adds its own and the system's variables, and a Wine may hand the block over sorted by
    name, as Windows keeps it."""
    if not ON_WINE:
        return list(env.items())
    key = tuple(env.items())
    if key not in _platform_environments:
        folder = tempfile.mkdtemp(prefix="fillvar-test-")
        try:
            line = quoted_argument(windows_path(LAUNCHER)) + " --show-environment"
            completed, _ = launch_on_wine(LAUNCHER, line, env, folder, cwd=folder, capture_output=True)
        finally:
            shutil.rmtree(folder, True)
        _platform_environments[key] = [tuple(entry.split("=", 1)) for entry in completed.stdout.decode("cp1252").split("\n")
                                       if entry and not entry.startswith("=")]
    return _platform_environments[key]


def platform_variables():
    """The (name, value) pairs that the system adds to every process's environment: under wine its own
    and the system's variables; none on Linux."""
    return platform_environment({})


# Texts longer than this are compared by size and hash: a diff of megabytes would take minutes.
LARGE_TEXT = 1 << 16


def summarised(value):
    """The value with every long text (also inside tuples and lists) replaced by its size and hash."""
    if isinstance(value, (bytes, str)) and len(value) > LARGE_TEXT:
        data = value.encode("utf-8", "surrogateescape") if isinstance(value, str) else value
        return f"<{type(value).__name__} of {len(value)}, sha256 {hashlib.sha256(data).hexdigest()[:16]}>"
    if isinstance(value, (tuple, list)):
        return type(value)(summarised(item) for item in value)
    return value


class FillvarCase(unittest.TestCase):
    maxDiff = None

    def assertEqual(self, first, second, msg=None):
        """Equal values; long texts are compared by size and hash first, so a mismatch reports quickly."""
        if first != second:
            first, second = summarised(first), summarised(second)
        super().assertEqual(first, second, msg)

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
        return {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C.UTF-8"}

    def fillvar(self, *args, env=None, extra_env=None, stdin=subprocess.DEVNULL, cwd=None, **popen):
        """Runs Fillvar with exactly these arguments and an environment made only of `env` (or a small
        base environment) plus `extra_env`."""
        environment = dict(self.base_environment() if env is None else env)
        environment.update(extra_env or {})
        if "stdout" not in popen and "stderr" not in popen:
            popen.setdefault("capture_output", True)
        if ON_WINE:
            # Under wine the arguments travel as one Windows command line, as a Windows parent gives them.
            line = " ".join(quoted_argument(argument) for argument in [windows_path(BINARY), *args])
            return Run(*launch_on_wine(BINARY, line, environment, cwd or self.folder, cwd=cwd or self.folder,
                                       stdin=stdin, **popen))
        if EMULATED:
            # qemu-user hands the program its environment in reverse order; given reversed, the program
            # sees it in the order the test set it.
            environment = dict(reversed(environment.items()))
        completed = subprocess.run([*PROGRAM, *args], cwd=cwd or self.folder, env=environment, stdin=stdin,
                                   timeout=300, **popen)
        return Run(completed)

    def absolute(self, name):
        """A file name in the test folder as Fillvar's messages show it: on Windows with its drive."""
        path = os.path.join(self.folder, name)
        return windows_path(path) if ON_WINE else path

    def system_text(self, code):
        """The system's text for an error code (errno, or a Windows code under wine), as a file message
        ends with it: trailing blanks, line breaks and periods removed."""
        if ON_WINE:
            return windows_system_text(code).rstrip("".join(map(chr, range(33))) + ".")
        return os.strerror(code).rstrip(" .")

    def system_message(self, code):
        """The system's text for an error code as the -C failure shows it: untrimmed, its line break kept."""
        return windows_system_text(code) if ON_WINE else os.strerror(code) + "\r\n"

    def environment_listed(self, prefix, env, shown=None):
        """The -debug/-test listing lines of -E<prefix> for a run with the variables `env`, in the order the
        platform hands the block over, the system's own variables among them: each value as `shown` has
        it (masked, expanded) or else as set."""
        shown = shown or {}
        return ["Adding " + f"{prefix}.{name.lower()}".ljust(42) + " : " + shown.get(name, value)
                for name, value in platform_environment(env)]

    def error_code(self, posix, windows):
        """The platform's number for one failure: errno on Linux, the Windows error code under wine."""
        return windows if ON_WINE else posix

    def exit_code(self, code):
        """The exit code a parent sees: Linux passes on the low 8 bits."""
        return code if ON_WINE else code & 0xFF

    def assertRun(self, run, code, out=b"", err=b""):
        self.assertEqual((run.out, run.err, run.code), (out, err, self.exit_code(code)))

    def assertFailure(self, run, code, line, before=b""):
        """A failure: `before` on standard output, then the error line on both streams."""
        error = crlf(line) if isinstance(line, str) else line
        self.assertRun(run, code, out=before + error, err=error)
