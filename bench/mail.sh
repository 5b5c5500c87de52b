#!/usr/bin/env bash
# E-mail delivery of a 200 MB queue against the curl command-line tool, on a loopback sink.
set -euo pipefail
bench=${BENCH_BUILD_DIR:?run through bench/run}/bench/mail_bench
work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$(dirname "$0")/mail_bench.py" "$bench" "$work"
