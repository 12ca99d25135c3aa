#!/usr/bin/env python3
"""Runs commands in turn, round after round, with their output thrown away, and prints for each command
one line: the best wall time in seconds and the peak resident memory of that command alone in KiB.
Taking turns means a slow spell of the machine falls on every command alike.
Usage: measure.py RUNS COMMAND [ARGUMENT...] [-- COMMAND [ARGUMENT...]]..."""
import os
import subprocess
import sys
import time

runs, words = int(sys.argv[1]), sys.argv[2:]
commands = [[]]
for word in words:
    if word == "--":
        commands.append([])
    else:
        commands[-1].append(word)
best, peak = [None] * len(commands), [0] * len(commands)
for _ in range(runs):
    for index, command in enumerate(commands):
        os.sync()  # earlier runs' files reach the disk now, not in the middle of this one
        start = time.perf_counter()
        child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        elapsed = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"{command[0]} failed")
        best[index] = elapsed if best[index] is None else min(best[index], elapsed)
        peak[index] = max(peak[index], usage.ru_maxrss)
for elapsed, memory in zip(best, peak):
    print(f"{elapsed:.3f} {memory}")
