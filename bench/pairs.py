"""Times two commands in alternating pairs and prints one benchmark row.

Each pair runs the preparation of the first command (untimed), the first command, then the same
for the second; which command goes first alternates from pair to pair, so neither side always
meets a warm cache or a server that has just finished work. The row gives the median time of
each side with its median CPU time (user + system: steadier than the wall clock on a machine
that is busy with other work), the median of the per-pair ratios of wall times and their spread
(lowest to highest).

Usage: pairs.py [options] -- FERRYBOX_COMMAND... -- BASELINE_COMMAND...
  --what TEXT            the row's first cell
  --baseline-name TEXT   put before the baseline's time, e.g. "curl -T"
  --target TEXT          what the ratio must meet, e.g. "<= 1.05"
  --pairs N              default 7
  --prepare-ours CMD     shell command run before every run of the first command
  --prepare-baseline CMD the same for the second
  --check CMD            shell command run once at the end; a failure fails the row
  --throughput BYTES     report MB/s instead of seconds; the ratio is still time / time
  --memory-target TEXT   also print the first command's peak resident memory in a row
Commands run without a shell, with DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed from
the environment (a one-shot pass needs no display). Their output is discarded.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

NO_DISPLAY = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")


def run_timed(argv, env):
    """Wall time and CPU time in seconds and peak resident memory in MB of one run."""
    start = time.perf_counter()
    process = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    # wait4 gives the child's own peak memory; communicate() would reap it first.
    stderr = process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise RuntimeError("%s exited with %d: %s" % (argv[0], process.returncode,
                                                       stderr.decode(errors="replace")[-500:]))
    return elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


def prepare(command):
    if command:
        subprocess.run(["bash", "-c", command], check=True)


def split_commands(words):
    if words.count("--") != 1:
        raise SystemExit("pairs.py: give two commands separated by --")
    at = words.index("--")
    return words[:at], words[at + 1:]


def cell(seconds, cpu_seconds, throughput):
    wall = "%.1f MB/s" % (throughput / seconds / 1e6) if throughput else "%.3f s" % seconds
    return "%s (CPU %.3f s)" % (wall, cpu_seconds)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--what", required=True)
    parser.add_argument("--baseline-name", default="")
    parser.add_argument("--target", default="")
    parser.add_argument("--pairs", type=int, default=7)
    parser.add_argument("--prepare-ours", default="")
    parser.add_argument("--prepare-baseline", default="")
    parser.add_argument("--check", default="")
    parser.add_argument("--throughput", type=int, default=0)
    parser.add_argument("--memory-target", default="")
    parser.add_argument("commands", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    words = args.commands[1:] if args.commands[:1] == ["--"] else args.commands
    ours, baseline = split_commands(words)

    env = {name: value for name, value in os.environ.items() if name not in NO_DISPLAY}
    ours_times, baseline_times, ratios, memory = [], [], [], []
    ours_cpu, baseline_cpu = [], []
    for pair in range(args.pairs):
        def run_ours():
            prepare(args.prepare_ours)
            seconds, cpu, megabytes = run_timed(ours, env)
            memory.append(megabytes)
            ours_cpu.append(cpu)
            return seconds

        def run_baseline():
            prepare(args.prepare_baseline)
            seconds, cpu, _ = run_timed(baseline, env)
            baseline_cpu.append(cpu)
            return seconds

        if pair % 2 == 0:
            mine = run_ours()
            theirs = run_baseline()
        else:
            theirs = run_baseline()
            mine = run_ours()
        ours_times.append(mine)
        baseline_times.append(theirs)
        ratios.append(mine / theirs)
    if args.check:
        prepare(args.check)

    ratio = "%.2f (%.2f to %.2f, %d pairs)" % (statistics.median(ratios), min(ratios),
                                                max(ratios), args.pairs)
    if args.target:
        ratio += "; target %s" % args.target
    median = statistics.median
    baseline_cell = cell(median(baseline_times), median(baseline_cpu), args.throughput)
    if args.baseline_name:
        baseline_cell = "%s: %s" % (args.baseline_name, baseline_cell)
    print("| %s | %s | %s | %s |" % (args.what,
                                     cell(median(ours_times), median(ours_cpu), args.throughput),
                                     baseline_cell, ratio))
    if args.memory_target:
        print("| %s: peak memory of ferrybox | %.1f MB | | target %s |"
              % (args.what, max(memory), args.memory_target))
    sys.stdout.flush()


if __name__ == "__main__":
    main()
