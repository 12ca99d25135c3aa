#!/usr/bin/env python3
"""Runs the program tests against one built Fillvar binary and prints 'N passed, N failed'.

What to run: every file (the default), files by pattern (test_dates.py, test_out*.py), or tests by name:
a file's module (test_dates), a class in it (test_dates.DatePlaceholdersFrozen) or one test method
(test_dates.DatePlaceholdersFrozen.test_worked_examples)."""
import argparse
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True, help="the fillvar program to test")
    parser.add_argument("--child", default="", help="the test child program for -C tests")
    parser.add_argument("--wine", nargs="?", const="wine", default="",
                        help="run a Windows fillvar.exe through this wine loader (default: wine)")
    parser.add_argument("--launcher", default="", help="the Windows test launcher (tests/windows/Launch.cpp)")
    parser.add_argument("--probe", default="", help="the Windows argument probe (tests/windows/ArgumentProbe.cpp)")
    parser.add_argument("--emulator", default="",
                        help="run Linux programs of another machine through this command line (qemu-i386)")
    parser.add_argument("tests", nargs="*", default=["test_*.py"],
                        help="file patterns (ending in .py) or test names: module[.class[.method]]")
    options = parser.parse_args()

    child = os.path.abspath(options.child) if options.child else ""
    scripts, started_child = "", child
    if options.emulator:
        # Fillvar starts its child through the kernel, which cannot run a program of another machine; a
        # script that calls the emulator can be started.
        scripts = tempfile.mkdtemp(prefix="fillvar-emulated-")
        started_child = os.path.join(scripts, "child") if child else ""
    os.environ["FILLVAR_TEST_BINARY"] = os.path.abspath(options.binary)
    os.environ["FILLVAR_TEST_CHILD"] = started_child
    os.environ["FILLVAR_TEST_EMULATOR"] = options.emulator
    os.environ["FILLVAR_TEST_WINE"] = options.wine
    os.environ["FILLVAR_TEST_LAUNCHER"] = os.path.abspath(options.launcher) if options.launcher else ""
    os.environ["FILLVAR_TEST_PROBE"] = os.path.abspath(options.probe) if options.probe else ""
    sys.path.insert(0, HERE)
    from fillvar_case import EMULATOR, write_program_script  # reads the settings above

    if started_child != child:
        write_program_script(started_child, [*EMULATOR, child])
    loader = unittest.defaultTestLoader
    suite = unittest.TestSuite(loader.discover(HERE, pattern=name, top_level_dir=HERE) if name.endswith(".py")
                               else loader.loadTestsFromName(name) for name in options.tests)
    result = unittest.TextTestRunner(verbosity=1).run(suite)
    if scripts:
        shutil.rmtree(scripts, True)
    failed = len(result.failures) + len(result.errors)
    passed = result.testsRun - failed - len(result.skipped)
    print(f"{passed} passed, {failed} failed, {len(result.skipped)} skipped")
    return 0 if result.wasSuccessful() and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
