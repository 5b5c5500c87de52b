#!/usr/bin/env bash
# The send cycle's queueing against cp + rm of the same files, in a folder on the same disk.
set -euo pipefail
bench=${BENCH_BUILD_DIR:?run through bench/run}/bench/queue_bench
work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bench" 10000 1024 "$work/small"
"$bench" 100 $((10 * 1024 * 1024)) "$work/large"
