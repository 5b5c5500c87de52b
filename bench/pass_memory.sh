#!/usr/bin/env bash
# Peak memory of a one-shot pass of the real executable over 10,000 small files, against the same
# pass over 100 files: a pass must not need more memory for a longer queue.
#   queue: new files go into both queues, then both channels fail (nothing listens on their
#          ports), so the pass also names every file of the e-mail queue in its log;
#   mail:  one message with every file to the loopback SMTP test server.
# Pairs taken in turn; median ratio and spread.
#   PASS_MEMORY_FILES (10000), PASS_MEMORY_BASELINE (100), PASS_MEMORY_PAIRS (5)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${BENCH_BUILD_DIR:?run through bench/run}/ferrybox
files=${PASS_MEMORY_FILES:-10000}
baseline=${PASS_MEMORY_BASELINE:-100}
pairs=${PASS_MEMORY_PAIRS:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-bench-XXXXXX")
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/maildir"
/usr/bin/python3 tests/servers/smtp_server.py --ready-file "$work/smtp.ready" \
  --maildir "$work/maildir" >/dev/null 2>>"$work/server.log" &
server=$!
for _ in $(seq 200); do [ -s "$work/smtp.ready" ] && break; sleep 0.05; done
[ -s "$work/smtp.ready" ] || { echo "| pass memory: the SMTP test server did not start | | | |"; exit 0; }
smtp_port=$(awk '{ print $1; exit }' "$work/smtp.ready")

/usr/bin/python3 - "$program" "$work" "$files" "$baseline" "$pairs" "$smtp_port" <<'PY'
import os, shutil, statistics, subprocess, sys

program, work = sys.argv[1], sys.argv[2]
many, few, pairs, smtp_port = (int(value) for value in sys.argv[3:7])
maildir = os.path.join(work, "maildir")

# TipUpload 2: both channels, 0: e-mail alone. Port 1 on the loopback refuses at once.
SETTINGS = {
    "queue": "TipUpload=2\r\n[SMTP]\r\nSERVER=127.0.0.1:1\r\n[FTP]\r\nSERVER=127.0.0.1:1\r\n",
    "mail": "TipUpload=0\r\n[SMTP]\r\nSERVER=127.0.0.1:%d\r\nFROM=branch@example.test\r\n"
            "TO=office@example.test\r\nAU=0\r\n" % smtp_port,
}
EXIT = {"queue": 3, "mail": 0}  # 3: a channel failed, as it is meant to in the queue case


def tree(case, count):
    return os.path.join(work, "%s-%d" % (case, count))


def make(case, count):
    root = tree(case, count)
    for folder in ("program", "export", "home"):
        os.makedirs(os.path.join(root, folder))
    for i in range(count):
        with open(os.path.join(root, "export", "F%06d.dbf" % i), "wb") as f:
            f.write(b"x" * 512)


def reset(case, count):
    """Puts every file back into the export folder, as before the first pass."""
    root = tree(case, count)
    program_dir = os.path.join(root, "program")
    for folder in ("ForEmail", "Sents"):
        path = os.path.join(program_dir, folder)
        for name in os.listdir(path) if os.path.isdir(path) else []:
            os.rename(os.path.join(path, name), os.path.join(root, "export", name))
    for folder in ("ForFTP", "Logs"):
        shutil.rmtree(os.path.join(program_dir, folder), ignore_errors=True)
    shutil.rmtree(maildir, ignore_errors=True)
    os.makedirs(maildir)
    with open(os.path.join(program_dir, "data.ini"), "w", newline="") as f:
        f.write("[GENERAL]\r\nDir=%s\r\nSettleSeconds=0\r\n%s"
                % (os.path.join(root, "export"), SETTINGS[case]))


def check(case, count):
    """The pass did its work: every file in both queues, or one message with every file."""
    program_dir = os.path.join(tree(case, count), "program")
    if case == "queue":
        queued = [len(os.listdir(os.path.join(program_dir, q))) for q in ("ForEmail", "ForFTP")]
        return queued == [count, count]
    messages = os.listdir(maildir)
    if len(messages) != 1:
        return False
    with open(os.path.join(maildir, messages[0]), "rb") as f:
        return f.read().count(b"Content-Disposition: attachment") == count


def peak_kib(case, count):
    reset(case, count)
    root = tree(case, count)
    env = {"HOME": os.path.join(root, "home"), "FERRYBOX_HOME": os.path.join(root, "program"),
           "PATH": "/usr/bin:/bin"}
    process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    code = os.waitstatus_to_exitcode(status)
    if code != EXIT[case] or not check(case, count):
        sys.exit("%s pass over %d files: exit %d, or the files did not get where they should"
                 % (case, count, code))
    return usage.ru_maxrss


WHAT = {
    "queue": "one-shot pass, %d new files of 512 B into both queues, both channels failing",
    "mail": "one-shot pass, %d files of 512 B mailed in one message to the test server",
}
for case in ("queue", "mail"):
    make(case, many)
    make(case, few)
    peak_kib(case, few)  # warms the page cache and the libraries for both sides
    ours, theirs, ratios = [], [], []
    for pair in range(pairs):
        order = (many, few) if pair % 2 == 0 else (few, many)
        measured = {count: peak_kib(case, count) for count in order}
        ours.append(measured[many])
        theirs.append(measured[few])
        ratios.append(measured[many] / measured[few])
    print("| %s: peak memory | %.1f MiB | %d files: %.1f MiB | %.2f (%.2f to %.2f, %d pairs); "
          "target <= 1.1 |" % (WHAT[case] % many, statistics.median(ours) / 1024, few,
                               statistics.median(theirs) / 1024, statistics.median(ratios),
                               min(ratios), max(ratios), pairs))
    sys.stdout.flush()
PY
