#!/usr/bin/env python3
"""Times the whole program against envsubst and cat and against itself at other sizes, in one folder.

Every comparison runs its commands in turns, round after round, so a slow spell of the machine falls on
all of them alike; each figure is the median of the rounds, shown with its spread (lowest and highest).
Usage: bench.py FILLVAR FOLDER [ROUNDS] [LINES]"""
import os
import re
import shutil
import statistics
import sys
import time
from collections import namedtuple

# Wall seconds and processor seconds (user and system) of a run, or lists of them.
Times = namedtuple("Times", "wall cpu")

fillvar, work = os.path.realpath(sys.argv[1]), sys.argv[2]
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 9
lines = int(sys.argv[4]) if len(sys.argv) > 4 else 1_500_000
os.chdir(work)


def write_files():
    """The templates and definition files; the large template holds one placeholder a line."""
    with open("template.txt", "w") as fill, open("envsubst.txt", "w") as env, open("template-d.txt", "w") as defs:
        for i in range(lines):
            filler = "some filler text abcdefghijklm"
            fill.write(f"k{i:07}=${{e.v{i % 50}}} {filler}\n")
            env.write(f"k{i:07}=${{V{i % 50}}} {filler}\n")
            defs.write(f"k{i:07}=${{d.v{i % 50}}} {filler}\n")
    for count in (100, 100_000):
        with open(f"defs{count}.txt", "w") as out:
            out.writelines(f"v{i} = value number {i}\n" for i in range(count))
    with open("one.txt", "w") as out:
        out.write("name = value\n")
    with open("tiny.txt", "w") as out:
        out.write("home=${e.v1}\n")
    with open("tiny-envsubst.txt", "w") as out:
        out.write("home=${V1}\n")
    # A folder of 1,000 small templates in ten subfolders, as a deployment fills them.
    for i in range(1000):
        os.makedirs(f"site/part{i // 100}", exist_ok=True)
        with open(f"site/part{i // 100}/file{i:04}.conf", "w") as out:
            out.writelines(f"line {j} = ${{d.v{(i + j) % 100}}} filler text\n" for j in range(10))
    # 50 MB of output from a template without placeholders, for the cost of putting a large file on the disk.
    with open("big50.txt", "w") as out:
        out.writelines("x" * 99 + "\n" for _ in range(500_000))
    # A gigabyte whose text ends at byte 12: the rest is a hole that reads as NUL bytes.
    with open("sparse.txt", "wb") as out:
        out.write(b"x=${e.v1} \r\n")
        out.truncate(1 << 30)


def spawn(arguments, source, target):
    """Starts a program with its standard input and output on files; gives its process id."""
    actions = [(os.POSIX_SPAWN_OPEN, 0, source or os.devnull, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, target or os.devnull, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o666)]
    return os.posix_spawnp(arguments[0], arguments, os.environ, file_actions=actions)


def finish(pid, arguments):
    """Waits for the program; gives the processor seconds it used (user and system)."""
    _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(arguments[:6])}")
    return usage.ru_utime + usage.ru_stime


def run(command):
    """Wall and processor seconds of one run. A command is (arguments, stdin file, stdout file)."""
    os.sync()  # earlier runs' files reach the disk now, not in the middle of this one
    start = time.perf_counter()
    pid = spawn(*command)
    cpu = finish(pid, command[0])
    return Times(time.perf_counter() - start, cpu)


def peak_memory(command):
    """The peak resident KiB of one run. GNU time reads it: a program started from this process would
    also count this process's memory (the kernel keeps the highest figure across exec)."""
    arguments, source, target = command
    measured = ["time", "-f", "%M", "-o", "peak.txt", *arguments]
    finish(spawn(measured, source, target), arguments)
    with open("peak.txt") as report:
        return int(report.read().split()[-1])


def compare(commands):
    """Runs the commands in turns for every round; gives each one's times and its peak memory."""
    times = [Times([], []) for _ in commands]
    for _ in range(rounds):
        for index, command in enumerate(commands):
            wall, cpu = run(command)
            times[index].wall.append(wall)
            times[index].cpu.append(cpu)
    return times, [peak_memory(command) for command in commands]


def fill(*arguments, source=None):
    return ([fillvar, "-quiet", "-nodate", *arguments], source, None)


def spread(values):
    return f"{statistics.median(values):.4f} [{min(values):.4f}-{max(values):.4f}]"


def ratio(a, b):
    """Ratio of the medians, with the spread of the round-by-round ratios, of wall and processor time."""
    def one(x, y):
        pairs = [p / max(q, 1e-6) for p, q in zip(x, y)]
        return f"{statistics.median(x) / max(statistics.median(y), 1e-6):.2f} [{min(pairs):.2f}-{max(pairs):.2f}]"
    return f"wall {one(a.wall, b.wall)}, cpu {one(a.cpu, b.cpu)}"


def row(name, times, peak, figure="", target=""):
    print(f"| {name} | {spread(times.wall)} | {spread(times.cpu)} | {peak / 1024:.1f} | {figure} | {target} |")


write_files()
os.environ.update({f"V{i}": f"value of variable {i}" for i in range(50)})
size = os.path.getsize("template.txt")
print(f"folder {work}; template {lines} lines, {size / 1e6:.0f} MB; median of {rounds} rounds [lowest-highest]")
print("| command | wall seconds | cpu seconds | peak MiB | figure | target |")
print("|---|---|---|---|---|---|")

(cat, env, fv), (m_cat, m_env, m_fv) = compare(
    [(["cat", "template.txt"], None, "out-cat.txt"), (["envsubst"], "envsubst.txt", "out-envsubst.txt"),
     ([fillvar, "-quiet", "-nodate", "template.txt", "out-fillvar.txt", "-Ee"], None, None)])
with open("out-fillvar.txt", "rb") as a, open("out-envsubst.txt", "rb") as b:
    same = a.read().replace(b"\r\n", b"\n") == b.read()
row("cat", cat, m_cat)
row("envsubst (50 variables)", env, m_env, f"throughput fillvar/envsubst {ratio(env, fv)}", ">= 5")
row("fillvar -Ee (50 variables)", fv, m_fv, f"time fillvar/cat {ratio(fv, cat)}", "<= 3")
print(f"| (same run) | | | | peak memory {m_fv / 1024:.1f} MiB; output equals envsubst's: {same} | <= 16 MiB |")

(d100, d100k), (m100, m100k) = compare([fill("template-d.txt", "out-100.txt", "-Dd=defs100.txt"),
                                        fill("template-d.txt", "out-100k.txt", "-Dd=defs100000.txt")])
row("fillvar -D 100 definitions", d100, m100)
row("fillvar -D 100,000 definitions", d100k, m100k, f"100,000/100 {ratio(d100k, d100)}", "<= 1.3")

options = {n: [f"-Dp{i}=one.txt" for i in range(n)] for n in (4000, 16000)}
(o4k, o16k), (m4k, m16k) = compare([fill("tiny.txt", "out-4k.txt", *options[4000]),
                                    fill("tiny.txt", "out-16k.txt", *options[16000])])
row("fillvar 4,000 -D options", o4k, m4k)
row("fillvar 16,000 -D options", o16k, m16k, f"16,000/4,000 {ratio(o16k, o4k)}", "<= 4.5")

(tiny, tiny_env, sparse, zero), (m_tiny, m_tiny_env, m_sparse, m_zero) = compare(
    [fill("tiny.txt", "out-tiny.txt", "-Ee"), (["envsubst"], "tiny-envsubst.txt", "out-tiny-envsubst.txt"),
     fill("sparse.txt", "out-sparse.txt", "-Ee"), fill("/dev/zero", "out-zero.txt", "-Ee")])
row("envsubst, tiny template", tiny_env, m_tiny_env)
row("fillvar, tiny template", tiny, m_tiny, f"fillvar/envsubst {ratio(tiny, tiny_env)}", "<= 1.2")
row("fillvar, 1 GiB sparse template", sparse, m_sparse, f"vs tiny template {ratio(sparse, tiny)}", "at once, few MB")
row("fillvar, /dev/zero as template", zero, m_zero, f"vs tiny template {ratio(zero, tiny)}", "at once, few MB")

# The folder filled in one run against a loop that runs Fillvar once for every template, as a user would
# without folders; both load the same 100 definitions.
runs_loop = ('cd site && for f in */*.conf; do mkdir -p "../out-runs/${f%/*}"; '
             f'"{fillvar}" -quiet -nodate "$f" "../out-runs/$f" -Dd=../defs100.txt || exit 1; done')
(folder_run, loop), (m_folder, m_loop) = compare([fill("site", "out-folder", "-Dd=defs100.txt"),
                                                  (["sh", "-c", runs_loop], None, None)])
row("1,000 runs over 1,000 templates", loop, m_loop)
row("fillvar, a folder of 1,000 templates", folder_run, m_folder, f"folder/1,000 runs {ratio(folder_run, loop)}",
    "<= 0.1")

# What making the outputs durable costs in this folder: each run's time, and the share of it spent in
# the calls that put the files on the disk (fsync, fdatasync), which strace -T times in runs of their own
# (only those calls are traced, so the rest runs at full speed). The time without them is the rest; on
# tmpfs they cost nothing.
def sync_share(command):
    """The share of one traced run's wall time spent inside fsync and fdatasync."""
    arguments, source, target = command
    traced = ["strace", "-f", "-qq", "-T", "--seccomp-bpf", "-e", "trace=fsync,fdatasync", "-o", "syncs.txt",
              *arguments]
    wall, _ = run((traced, source, target))
    with open("syncs.txt") as log:
        return sum(float(found) for found in re.findall(r"<([0-9.]+)>$", log.read(), re.MULTILINE)) / wall


durable = [("fillvar, small file", fill("tiny.txt", "out-durable-small.txt", "-Ee")),
           ("fillvar, 50 MB file", fill("big50.txt", "out-durable-50.txt")),
           ("fillvar, a folder of 1,000 templates", fill("site", "out-durable-folder", "-Dd=defs100.txt"))]
times, peaks = compare([command for _, command in durable])
for (name, command), measured, peak in zip(durable, times, peaks):
    if shutil.which("strace") is None:
        row(name + " (durable)", measured, peak, "strace is not installed: the time in syncs is not measured")
        continue
    share = statistics.median(sync_share(command) for _ in range(rounds))
    wall = statistics.median(measured.wall)
    row(name + " (durable)", measured, peak,
        f"{share:.0%} of it in fsync/fdatasync; without them about {wall * (1 - share):.4f} s",
        "disk: printed; tmpfs: ~0%")
