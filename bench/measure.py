#!/usr/bin/env python3
"""Runs a command several times with its output thrown away and prints the best wall time in seconds
and the peak resident memory of that command alone in KiB: measure.py RUNS COMMAND [ARGUMENT...]"""
import os
import subprocess
import sys
import time

runs, command = int(sys.argv[1]), sys.argv[2:]
best, peak = None, 0
for _ in range(runs):
    os.sync()  # earlier runs' files reach the disk now, not in the middle of this one
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} failed")
    best = elapsed if best is None else min(best, elapsed)
    peak = max(peak, usage.ru_maxrss)
print(f"{best:.3f} {peak}")
