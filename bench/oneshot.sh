#!/usr/bin/env bash
# A one-shot pass with empty folders, from start to exit, against starting and ending a process
# that does nothing (/bin/true): what ferrybox itself adds to a cron run.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${BENCH_BUILD_DIR:?run through bench/run}/ferrybox
work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/export" "$work/home"
printf '[GENERAL]\r\nDir=%s\r\nTipUpload=2\r\nSettleSeconds=0\r\n' "$work/export" >"$work/program/data.ini"
export FERRYBOX_HOME=$work/program HOME=$work/home
/usr/bin/python3 bench/pairs.py --what "one-shot pass, empty folders" --baseline-name "/bin/true" \
  --pairs 31 -- "$program" -- /bin/true
