"""Every example of the user guide (README.md) and of the manual page (docs/fillvar.1), run against the
built program, so that neither document can drift from what Fillvar does.

An example is a console session: in README.md a fenced ```console block, in the manual page an .EX/.EE
block. Every session runs with the fillvar under test first on PATH, the C.UTF-8 locale, TZ=UTC, and
Fillvar's clock stopped at DEFAULT_CLOCK, the moment the guide says its examples ran.

- The guide is one shell session from top to bottom: its examples run in order, in one fresh folder
  that holds a copy of examples/ and stands for the root of a clone, each going on in the folder and
  with the exported variables the one before left. Every file it uses is shipped in examples/ or made
  by the guide itself, and after each example the exported variables must be as they were at the start:
  nothing an example sets may leak into the next.
- Each example of the manual page runs on its own, in a fresh folder of the same kind.
- "$ <command>" is a command, run by bash. Lines that follow it and start with "> " go on with it: a
  line that ended with "\\", or the lines of a here-document.
- The lines up to the next command are what the command writes, standard output and standard error
  together as a terminal shows them. CR LF line ends are compared as LF; everything else exactly.
- In the manual page only, "$ cat <file>" of a file that does not exist yet creates it with the lines
  shown, as long as the session has run nothing but cat, cd and export. Any other "cat" is run and its
  output compared.
- "$ echo $?" shows the exit code of the command before it. A command whose code is not shown must end
  with 0.

The tables of date codes are examples too: a table whose first column is "Code" and whose heading names
a moment (2008-03-14 09:05:07.008) in one or more columns. Every format of the Code column (each code
span in the cell) is rendered at that moment and must give the code span of that column's cell, or
nothing where the cell says "nothing". A code span that begins with "${dt" is a whole placeholder.
"""
import os
import re
import shlex
import shutil
import subprocess
import unittest

from fillvar_case import EMULATED, FAILED_START_UNSEEN, ON_WINE, PROGRAM, FillvarCase, preload_library

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
README = os.path.join(ROOT, "README.md")
MANUAL = os.path.join(ROOT, "docs", "fillvar.1")
EXAMPLES = os.path.join(ROOT, "examples")
DEFAULT_CLOCK = "2008-02-07 09:05:04.008"
MOMENT = re.compile(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d(?:\.\d+)?")
SHELL_OWN_VARIABLES = ("PWD", "OLDPWD", "SHLVL", "_")
FAKETIME_LIBRARY = None if ON_WINE else preload_library("/usr/lib/*/faketime/libfaketime.so.1")


class Session:
    """One console example: where it stands, and its commands with what each writes."""

    def __init__(self, where, lines):
        self.where, self.steps = where, []
        for line in lines:
            if self.steps and not self.steps[-1][1] and (line.startswith("> ") or line == ">"):
                command, output = self.steps[-1]
                self.steps[-1] = (command + "\n" + line[2:], output)
            elif line.startswith("$ "):
                self.steps.append((line[2:], []))
            elif self.steps:
                self.steps[-1][1].append(line)
            else:
                raise ValueError(f"{where}: an example must start with a command: {line!r}")


def markdown_blocks(path):
    """(line number, info string, lines) of every fenced block of a Markdown file."""
    with open(path, encoding="utf-8") as handle:
        lines = handle.read().split("\n")
    blocks, at = [], 0
    while at < len(lines):
        fence = re.match(r"^(```+)(.*)$", lines[at])
        if not fence:
            at += 1
            continue
        start = at
        at += 1
        while at < len(lines) and lines[at] != fence.group(1):
            at += 1
        if at == len(lines):
            raise ValueError(f"{path}:{start + 1}: unclosed block")
        blocks.append((start + 1, fence.group(2).strip(), lines[start + 1:at]))
        at += 1
    return blocks


ROFF_ESCAPES = {"\\-": "-", "\\e": "\\", "\\\\": "\\", "\\&": "", "\\(aq": "'", "\\(dq": '"', "\\(ga": "`",
                "\\(ti": "~", "\\(ha": "^", "\\fB": "", "\\fI": "", "\\fR": "", "\\fP": "", "\\f(CW": "",
                "\\ ": " "}


def roff_text(text, where):
    """The characters a roff line prints, for the escapes the manual page uses; any other escape fails."""
    def replace(match):
        if match.group(0) not in ROFF_ESCAPES:
            raise ValueError(f"{where}: unknown roff escape {match.group(0)!r}")
        return ROFF_ESCAPES[match.group(0)]
    return re.sub(r"\\(?:\(..|f\(..|f.|.)", replace, text)


def manual_lines():
    with open(MANUAL, encoding="utf-8") as handle:
        return handle.read().split("\n")


def manual_sessions():
    lines, sessions, at = manual_lines(), [], 0
    while at < len(lines):
        if lines[at] != ".EX":
            at += 1
            continue
        start, body = at, []
        at += 1
        while lines[at] != ".EE":
            where = f"fillvar.1:{at + 1}"
            if lines[at].startswith(".\\\""):
                pass
            elif lines[at].startswith((".", "'")):
                raise ValueError(f"{where}: a request inside an example")
            else:
                body.append(roff_text(lines[at], where))
            at += 1
        sessions.append(Session(f"fillvar.1:{start + 1}", body))
    return sessions


def readme_sessions():
    return [Session(f"README.md:{number}", lines)
            for number, info, lines in markdown_blocks(README) if info == "console"]


def code_spans(cell):
    return re.findall(r"`([^`]*)`", cell)


def markdown_code_tables():
    """(where, moments by column, rows of cells) of every date code table of README.md."""
    with open(README, encoding="utf-8") as handle:
        lines = handle.read().split("\n")
    tables = []
    for at, line in enumerate(lines):
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if not line.startswith("|") or cells[0] != "Code" or not any(MOMENT.search(cell) for cell in cells):
            continue
        rows, row = [], at + 2
        while row < len(lines) and lines[row].startswith("|"):
            rows.append([cell.strip() for cell in lines[row].strip().strip("|").split("|")])
            row += 1
        tables.append((f"README.md:{at + 1}", [MOMENT.search(cell) for cell in cells], rows))
    return tables


def manual_code_tables():
    """The same for the tbl tables of the manual page: cells separated by tabs, code spans in bold."""
    lines, tables = manual_lines(), []
    for at, line in enumerate(lines):
        if line != ".TS":
            continue
        end = lines.index(".TE", at)
        body = [lines[row] for row in range(at + 1, end)]
        # The options and format lines end with "." on the last format line.
        data = body[next(index for index, text in enumerate(body) if text.endswith(".")) + 1:]
        header = [roff_text(cell, f"fillvar.1:{at + 1}") for cell in data[0].split("\t")]
        if header[0] != "Code" or not any(MOMENT.search(cell) for cell in header):
            continue
        rows = []
        for offset, text in enumerate(data[1:]):
            if text in ("_", "=") or text.startswith(".\\\""):
                continue
            # Code spans are written \fB...\fP; turn them into backquoted spans before unescaping.
            marked = re.sub(r"\\fB(.*?)\\fP", lambda match: "`" + match.group(1) + "`", text)
            rows.append([roff_text(cell, f"fillvar.1:{at + offset + 3}") for cell in marked.split("\t")])
        tables.append((f"fillvar.1:{at + 1}", [MOMENT.search(cell) for cell in header], rows))
    return tables


@unittest.skipIf(ON_WINE, "the examples are Linux console sessions")
class DocumentedExamples(FillvarCase):
    def setUp(self):
        super().setUp()
        self.assertTrue(FAKETIME_LIBRARY, "libfaketime of the program's architecture is missing (Debian package faketime)")
        self.bin = self.path(".bin")
        os.mkdir(self.bin)
        # Only Fillvar (and what it starts) runs with the stopped clock. libfaketime shares its clock
        # through a semaphore that a shell's forked builtins remove when they end, which would break
        # the next process of a pipe such as "echo ... | fillvar".
        wrapper = os.path.join(self.bin, "fillvar")
        with open(wrapper, "w") as handle:
            handle.write(f"#!/bin/sh\nLD_PRELOAD={shlex.quote(FAKETIME_LIBRARY)} "
                         f"FAKETIME={shlex.quote(DEFAULT_CLOCK)} exec {shlex.join(PROGRAM)} \"$@\"\n")
        os.chmod(wrapper, 0o755)

    def session_environment(self, clock=DEFAULT_CLOCK):
        return {**self.shell_environment(), "LD_PRELOAD": FAKETIME_LIBRARY, "FAKETIME": clock}

    def shell_environment(self):
        return {"PATH": self.bin + ":/usr/bin:/bin", "LC_ALL": "C.UTF-8", "TZ": "UTC", "HOME": self.folder,
                # The sanitizer build must accept a library loaded before its own runtime.
                "ASAN_OPTIONS": "verify_asan_link_order=0"}

    def fresh_sandbox(self):
        sandbox = self.path("session")
        shutil.rmtree(sandbox, True)
        os.mkdir(sandbox)
        with open(os.path.join(EXAMPLES, ".gitignore")) as handle:
            generated = [line.strip() for line in handle if line.strip() and not line.startswith("#")]
        shutil.copytree(EXAMPLES, os.path.join(sandbox, "examples"), ignore=shutil.ignore_patterns(*generated))
        return sandbox

    def run_command(self, command, shell):
        """Runs one command in the shell state (folder, exported variables), which it then updates."""
        state = self.path(".shell-state")
        if os.path.exists(state):
            os.remove(state)
        script = (f"{command}\n__code=$?\n"
                  f"{{ pwd; env -0; }} > {shlex.quote(state)}\n"
                  f"exit $__code\n")
        completed = subprocess.run(["bash", "--noprofile", "--norc", "-c", script], cwd=shell["folder"],
                                   env=shell["environment"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, timeout=120)
        with open(state, "rb") as handle:
            folder, variables = handle.read().decode("utf-8", "surrogateescape").split("\n", 1)
        shell["folder"] = folder
        # What bash adds to the environment of every shell is no part of the session's state.
        pairs = (entry.split("=", 1) for entry in variables.split("\0") if entry)
        shell["environment"] = {name: value for name, value in pairs if name not in SHELL_OWN_VARIABLES}
        return completed

    def run_session(self, session, shell, cat_creates):
        setting_up, code, code_shown = cat_creates, 0, True
        for command, output in session.steps:
            expected = "".join(line + "\n" for line in output)
            words = shlex.split(command) if "\n" not in command else [command]
            where = f"{session.where}: $ {command}"
            if command == "echo $?":
                self.assertEqual(f"{code}\n", expected, where)
                code_shown = True
                continue
            self.assertTrue(code_shown, f"{where}: the command before ended with {code}, which is not shown")
            if words[0] == "cat" and len(words) == 2 and setting_up and not os.path.exists(
                    os.path.join(shell["folder"], words[1])):
                with open(os.path.join(shell["folder"], words[1]), "w", encoding="utf-8") as handle:
                    handle.write(expected)
                continue
            setting_up = setting_up and words[0] in ("cat", "cd", "export")
            if EMULATED and "Cannot create process" in expected:
                self.skipTest(FAILED_START_UNSEEN)
            completed = self.run_command(command, shell)
            self.assertEqual(completed.stdout.replace(b"\r\n", b"\n").decode("utf-8", "replace"), expected, where)
            code, code_shown = completed.returncode, completed.returncode == 0
        self.assertTrue(code_shown, f"{session.where}: the last command ended with {code}, which is not shown")

    def new_shell(self):
        return {"folder": self.fresh_sandbox(), "environment": self.shell_environment()}

    def test_readme_examples_run_as_one_session(self):
        sessions = readme_sessions()
        self.assertTrue(sessions, "no examples found: has their form changed?")
        shell = self.new_shell()
        start = dict(shell["environment"])
        for session in sessions:
            self.run_session(session, shell, cat_creates=False)
            self.assertEqual(shell["environment"], start, f"{session.where}: exported variables left behind")

    def test_manual_page_examples(self):
        sessions = manual_sessions()
        self.assertTrue(sessions, "no examples found: has their form changed?")
        for session in sessions:
            with self.subTest(session.where):
                self.run_session(session, self.new_shell(), cat_creates=True)

    def check_code_tables(self, tables):
        self.assertTrue(tables, "no date code table found: has its form changed?")
        for where, moments, rows in tables:
            for column, moment in enumerate(moments):
                if moment is None:
                    continue
                cases = []
                for row in rows:
                    formats, cell = code_spans(row[0]), row[column]
                    self.assertTrue(formats, f"{where}: a row without a code: {row}")
                    results = code_spans(cell)
                    self.assertTrue(results or cell == "nothing", f"{where}: no example for {formats} in {cell!r}")
                    cases += [(form, results[0] if results else "") for form in formats]
                self.check_formats(where, moment.group(0), cases)

    def check_formats(self, where, moment, cases):
        """Renders every format at the moment in one run: one template line per format."""
        placeholders = [form if form.startswith("${dt") else "${dt:" + form + "}" for form, _ in cases]
        self.write("codes.txt", "".join(placeholder + "\n" for placeholder in placeholders))
        run = self.fillvar("-quiet", "codes.txt", "out.txt", env=self.session_environment(moment))
        self.assertEqual(run.code, 0, run.err)
        results = self.read("out.txt").decode("utf-8").split("\r\n")[:-1]
        self.assertEqual(len(results), len(cases), where)
        for (form, expected), result in zip(cases, results):
            with self.subTest(where=where, format=form, moment=moment):
                self.assertEqual(result, expected)

    def test_readme_date_code_tables(self):
        self.check_code_tables(markdown_code_tables())

    def test_manual_page_date_code_tables(self):
        self.check_code_tables(manual_code_tables())

    def test_console_examples_are_marked_as_such(self):
        # A block with commands that is not a console block would escape the checks above.
        for number, info, lines in markdown_blocks(README):
            if any(line.startswith("$ ") for line in lines):
                self.assertEqual(info, "console", f"README.md:{number}")

    @unittest.skipUnless(shutil.which("groff"), "groff is not installed")
    def test_manual_page_formats_without_warnings(self):
        completed = subprocess.run(["groff", "-t", "-man", "-ww", "-z", "-Tutf8", MANUAL], capture_output=True)
        self.assertEqual((completed.returncode, completed.stderr), (0, b""))
