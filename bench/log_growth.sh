#!/usr/bin/env bash
# One one-shot pass of the real executable on a day's log that already holds 30 MB, against the
# same pass on a day without a log yet: the pass appends its lines, so the size of the log must
# show neither in its time nor in its peak memory. The pass finds 10,000 files queued for a
# failing e-mail channel (nothing listens on its port), so it writes one line per file, as in
# the busy day that made the log grow. Pairs taken in turn; median ratio and spread.
set -euo pipefail
program=${BENCH_BUILD_DIR:?run through bench/run}/ferrybox
files=${LOG_GROWTH_FILES:-10000}
log_mb=${LOG_GROWTH_MB:-30}
pairs=${LOG_GROWTH_PAIRS:-7}
work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/program/ForEmail" "$work/export" "$work/home"
cp "$program" "$work/program/"
printf '[GENERAL]\r\nDir=%s\r\nTipUpload=0\r\nSettleSeconds=0\r\n[SMTP]\r\nSERVER=127.0.0.1:1\r\n' \
  "$work/export" >"$work/program/data.ini"

/usr/bin/python3 - "$work" "$files" "$log_mb" <<'PY'
import sys
work, files, megabytes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for i in range(files):
    with open(f"{work}/program/ForEmail/F{i:06d}.dbf", "wb") as f:
        f.write(b"x" * 512)
line = f"Файл на отправку {work}/program/ForEmail/F000000.dbf\r\n".encode("cp1251")
with open(f"{work}/big.txt", "wb") as f:
    f.write(line * (megabytes * 1024 * 1024 // len(line)))
PY

# Prints the wall time in seconds and the peak resident memory in KiB of one run.
measure() {
  /usr/bin/python3 - "$@" <<'PY'
import os, resource, subprocess, sys, time
env = {"HOME": sys.argv[2], "PATH": "/usr/bin:/bin"}
start = time.monotonic()
# 3: the e-mail channel failed, as it is meant to here.
status = subprocess.run([sys.argv[1]], env=env, stdout=subprocess.DEVNULL).returncode
if status not in (0, 3):
    sys.exit(f"ferrybox exited with {status}")
elapsed = time.monotonic() - start
print(f"{elapsed:.4f} {resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss}")
PY
}

log="$work/program/Logs/$(date +%Y_%m_%d).txt"
run_pass() {  # $1: empty or full
  mkdir -p "$work/program/Logs"
  rm -f "$log"
  # The earlier passes' lines have long been on the disk when the next pass comes; without the
  # sync the pass's flush would write the 30 MB that cp has just put into the page cache.
  if [ "$1" = full ]; then cp "$work/big.txt" "$log" && sync "$log"; fi
  measure "$work/program/ferrybox" "$work/home"
}

run_pass empty >/dev/null  # warms the page cache for both sides
results=()
for _ in $(seq "$pairs"); do
  results+=("$(run_pass full) $(run_pass empty)")
done

printf '%s\n' "${results[@]}" | awk -v files="$files" -v mb="$log_mb" '
  function median(a, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { n++; ft[n] = $1; fm[n] = $2; et[n] = $3; em[n] = $4; rt[n] = $1 / $3; rm[n] = $2 / $4 }
  END {
    mt = median(rt, n); mm = median(rm, n)
    lo_t = rt[1]; hi_t = rt[n]; lo_m = rm[1]; hi_m = rm[n]
    printf "| one-shot pass, %d files queued, day log of %d MB (baseline: no log yet): time | %.3f s | %.3f s | %.2f (%.2f-%.2f) |\n", files, mb, median(ft, n), median(et, n), mt, lo_t, hi_t
    printf "| the same: peak memory | %.1f MiB | %.1f MiB | %.2f (%.2f-%.2f) |\n", median(fm, n) / 1024, median(em, n) / 1024, mm, lo_m, hi_m
  }'
