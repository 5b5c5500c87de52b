#!/usr/bin/env bash
# A one-shot pass with empty folders, from start to exit, against starting and ending a process
# that does nothing (/bin/true): what ferrybox itself adds to a cron run.
set -euo pipefail
program=${BENCH_BUILD_DIR:?run through bench/run}/ferrybox
work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/export" "$work/home"
cp "$program" "$work/program/"
printf '[GENERAL]\r\nDir=%s\r\nTipUpload=2\r\nSettleSeconds=0\r\n' "$work/export" \
  >"$work/program/data.ini"

runs=50
now() { date +%s.%N; }
seconds_for_runs() {
  local start
  start=$(now)
  for _ in $(seq "$runs"); do
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" "$@" >/dev/null
  done
  awk -v s="$start" -v e="$(now)" -v n="$runs" 'BEGIN { print (e - s) / n }'
}
ours=$(seconds_for_runs "$work/program/ferrybox")
theirs=$(seconds_for_runs /bin/true)
printf '| one-shot pass, empty folders, ms per run (baseline: /bin/true) | %.1f | %.1f | %.1f |\n' \
  "$(awk -v x="$ours" 'BEGIN { print x * 1000 }')" "$(awk -v x="$theirs" 'BEGIN { print x * 1000 }')" \
  "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')"
