#!/usr/bin/env bash
# FTP upload throughput: the FTP channel against the curl tool, both uploading the same files
# over one connection to the same loopback pyftpdlib server, in passive mode, binary type.
#   bench/ftp_upload.sh [BIG_FILE_BYTES]   (default 1 GiB)
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${BENCH_BUILD_DIR:?run through bench/run}/bench/ftp_upload_bench
big_size=${1:-$((1024 * 1024 * 1024))}
work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-bench-XXXXXX")
server_pid=""
cleanup() {
  # The server ends by the signal; its status must not become the script's, or bench/run would
  # report a benchmark that ran fine as failed.
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/root/ferrybox" "$work/root/curl" "$work/small" "$work/big"
for i in $(seq -w 1 200); do head -c 102400 /dev/urandom > "$work/small/F$i.dbf"; done
head -c "$big_size" /dev/urandom > "$work/big/F_big.dbf"

/usr/bin/python3 tests/servers/ftp_server.py --ready-file "$work/ready" --root "$work/root" \
  --record /dev/null --user bench --password bench 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/ready" ] && break; sleep 0.1; done
port=$(cat "$work/ready")

now() { date +%s.%N; }
calc() { awk "BEGIN { print $* }"; }
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b) ? a : b }'; }

# Prints the seconds a command takes, process start included, as for curl.
seconds_of() {
  local start
  start=$(now)
  "$@" >/dev/null
  calc "$(now) - $start"
}

ours_upload() { "$bench" "$port" bench bench /ferrybox "$1"; }
# Every file of the folder in one curl run, which keeps one connection.
curl_upload() {
  local names
  names=$(cd "$1" && ls | paste -sd, -)
  curl -sS --fail --user bench:bench -T "$1/{$names}" "ftp://127.0.0.1:$port/curl/"
}

# Taking turns, so neither side always meets a warmed-up server; the faster run of each counts.
measure() {
  local what=$1 folder=$2 bytes ours=999999 theirs=999999
  bytes=$(du -sb "$folder" | cut -f1)
  for _ in 1 2 3; do
    ours=$(smaller "$ours" "$(seconds_of ours_upload "$folder")")
    theirs=$(smaller "$theirs" "$(seconds_of curl_upload "$folder")")
  done
  for file in "$folder"/*; do
    cmp -s "$file" "$work/root/ferrybox/$(basename "$file")" || { echo "| $what: ferrybox copy differs | | | |"; return; }
    cmp -s "$file" "$work/root/curl/$(basename "$file")" || { echo "| $what: curl copy differs | | | |"; return; }
  done
  printf '| %s, MB/s (curl: one connection) | %.1f | %.1f | %.2f |\n' "$what" \
    "$(calc "$bytes / $ours / 1000000")" "$(calc "$bytes / $theirs / 1000000")" \
    "$(calc "$theirs / $ours")"
}

measure "FTP upload, 200 files of 100 KB" "$work/small"
measure "FTP upload, 1 file of $((big_size / 1024 / 1024)) MiB" "$work/big"
