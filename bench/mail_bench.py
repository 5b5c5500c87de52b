"""The mail benchmark: one message with 20 attachments of 10 MB to a loopback SMTP sink, sent
by ferrybox's e-mail channel and by the curl command-line tool, each run a few times in turn.
Prints markdown rows: the best time of each and ferrybox's peak memory.

Usage: mail_bench.py MAIL_BENCH_BINARY WORK_FOLDER
"""

import os
import subprocess
import sys
import time

FILES = 20
FILE_SIZE = 10 * 1024 * 1024
ROUNDS = 3
HERE = os.path.dirname(os.path.abspath(__file__))


def start_sink(work):
    ready = os.path.join(work, "sink.ready")
    sink = subprocess.Popen([sys.executable, os.path.join(HERE, "mail_sink.py"),
                             "--ready-file", ready])
    for _ in range(500):
        if os.path.exists(ready):
            with open(ready) as port:
                return sink, int(port.read().split()[0])
        time.sleep(0.02)
    sink.kill()
    raise RuntimeError("mail sink did not start")


def make_queue(work):
    files = []
    for index in range(FILES):
        path = os.path.join(work, "F%02d.dat" % index)
        with open(path, "wb") as out:
            out.write(os.urandom(FILE_SIZE))
        files.append(path)
    return files


def measure(argv):
    """Wall time in seconds and peak resident memory in MB of one run."""
    start = time.perf_counter()
    process = subprocess.Popen(argv, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError("%s failed" % argv[0])
    return elapsed, usage.ru_maxrss / 1024


def main(binary, work):
    sink, port = start_sink(work)
    try:
        files = make_queue(work)
        ferrybox = [binary, "127.0.0.1:%d" % port] + files
        curl = ["curl", "-sS", "--url", "smtp://127.0.0.1:%d/bench" % port,
                "--mail-from", "branch@example.test", "--mail-rcpt", "office@example.test",
                "-H", "Subject: DAZ"]
        for path in files:
            curl += ["-F", "=@%s;type=application/octet-stream;encoder=base64" % path]
        ours, theirs, memory = [], [], []
        for _ in range(ROUNDS):
            seconds, megabytes = measure(ferrybox)
            ours.append(seconds)
            memory.append(megabytes)
            theirs.append(measure(curl)[0])
        best_ours, best_theirs = min(ours), min(theirs)
        size = "%d files of %d MB" % (FILES, FILE_SIZE // (1024 * 1024))
        print("| mail %s, one message, time | %.2f s | %.2f s (curl) | %.2f |"
              % (size, best_ours, best_theirs, best_ours / best_theirs))
        print("| mail %s, peak memory | %.1f MB | | target < 60 MB |" % (size, max(memory)))
    finally:
        sink.terminate()
        sink.wait()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
