"""The bash completion shipped with the package: options after "-", file names elsewhere."""
import os
import shutil
import subprocess
import unittest

from fillvar_case import ON_WINE, FillvarCase

COMPLETION = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                          "scripts", "bash-completion", "fillvar")


def complete(words, folder, script=COMPLETION):
    """The candidates and the compopt options bash would get for the last of the words, as readline
    splits a command line (a "=" is a word of its own)."""
    program = f"""
        compopt() {{ echo "compopt $*"; }}  # bash allows the real one only during a completion
        source {script}
        complete -p fillvar
        COMP_WORDS=({' '.join(f"'{word}'" for word in words)})
        COMP_CWORD={len(words) - 1}
        _fillvar
        printf '[%s]\\n' "${{COMPREPLY[@]}}"
    """
    completed = subprocess.run(["bash", "--noprofile", "--norc", "-c", program], cwd=folder, capture_output=True,
                               text=True, check=True)
    return completed.stdout.splitlines()


@unittest.skipIf(ON_WINE or not shutil.which("bash"), "bash completion is for Linux shells")
class BashCompletion(FillvarCase):
    def test_options_and_file_names(self):
        for name in ("app.properties", "apple.txt", "other.txt"):
            self.write(name, "")
        for name in ("tpl", "tools"):
            os.mkdir(self.path(name))
        registered = "complete -F _fillvar fillvar"
        cases = [
            (["fillvar", "-"], ["[-nodate]", "[-debug]", "[-quiet]", "[-test]", "[-strict]", "[-lf]", "[-D]", "[-O]",
                                "[-E]", "[-C]"]),
            (["fillvar", "in.txt", "-st"], ["[-strict]"]),
            (["fillvar", "-D"], ["compopt -o nospace", "[-D]"]),
            (["fillvar", "-Dapp", "=", ""], ["compopt -o filenames", "[app.properties]", "[apple.txt]", "[other.txt]",
                                             "[tpl]", "[tools]"]),
            (["fillvar", "-O"], ["compopt -o nospace", "[-O]"]),
            (["fillvar", "-Oapp", "=", "app"], ["compopt -o filenames", "[app.properties]", "[apple.txt]"]),
            (["fillvar", "-Dapp", "=", "app"], ["compopt -o filenames", "[app.properties]", "[apple.txt]"]),
            (["fillvar", "-Dapp", "="], ["compopt -o filenames", "[app.properties]", "[apple.txt]", "[other.txt]",
                                         "[tpl]", "[tools]"]),
            (["fillvar", "ot"], ["compopt -o filenames", "[other.txt]"]),
            (["fillvar", "tpl", ""], ["compopt -o filenames", "[tpl]", "[tools]"]),
            (["fillvar", "-Dapp", "=", "app.properties", "tpl", "-quiet", "t"], ["compopt -o filenames", "[tpl]",
                                                                                "[tools]"]),
            (["fillvar", "apple.txt", "o"], ["compopt -o filenames", "[other.txt]"]),
            (["fillvar", "tpl", "o"], ["compopt -o filenames", "[]"]),
        ]
        for words, expected in cases:
            with self.subTest(words=words):
                shown = complete(words, self.folder)
                self.assertEqual(shown[0], registered)
                self.assertEqual(sorted(shown[1:]), sorted(expected))
