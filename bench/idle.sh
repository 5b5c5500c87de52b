#!/usr/bin/env bash
# The resident program idle against a minimal Qt tray program (bench/idle_tray_baseline.cpp),
# both in the notification area of the same private X display (Xvfb + trayer) for the same
# minute: CPU time used during the minute, and resident memory at its end.
#   bench/idle.sh [SECONDS]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD_DIR:?run through bench/run}
seconds=${1:-60}
for tool in Xvfb trayer xwininfo; do
  command -v "$tool" >/dev/null || { echo "| idle: $tool is not installed | | | |"; exit 0; }
done
# shellcheck source=tests/desktop/x_session.bash
source tests/desktop/x_session.bash

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-bench-XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do
    if kill "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null || true; fi
  done
  x_session_stop
  rm -rf "$work"
}
trap cleanup EXIT
# A run ended from outside (a test timeout, Ctrl+C) still takes its X server along.
trap "exit 1" TERM INT HUP
x_session_start "$work"

# Resident as it runs every day: data.ini, the autostart entry, the timers at their defaults
# (15 minutes), closed loopback ports for the servers, and one file in the export folder, so
# that the start-up pass goes through a real delivery attempt on both channels before the
# idle minute (the file stays queued for the next pass).
x_session_resident_folder "$work" "$build/ferrybox"
folder=$work/program
printf '[GENERAL]\nDir=%s\nIntervalCheck=15\nIntervalMess=15\nTipUpload=2\n[SMTP]\nSERVER=127.0.0.1\n[FTP]\nServer=127.0.0.1:1\n' \
  "$work/export" >"$folder/data.ini"

start() {
  x_session_run "$work" "$work/programs.log" "$@"
  pids+=("$x_session_run_pid")
}
start "$folder/ferrybox"
start "$build/bench/idle_tray_baseline"
ours=${pids[0]}
baseline=${pids[1]}

icons_in_tray() {
  local panel
  panel=$(xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ { print $1; exit }')
  [ -n "$panel" ] || return 1
  local tree
  tree=$(xwininfo -tree -id "$panel")
  grep -q '("ferrybox" "ferrybox")' <<<"$tree" && grep -q '"idle_tray_baseline"' <<<"$tree"
}
x_session_poll 200 icons_in_tray || { echo "| idle: a tray icon did not appear | | | |"; exit 0; }
# Start-up work (the resident start-up pass) is not idle time: the file leaves the export folder
# when it is queued, and the pass ends with its log written.
queued() { [ ! -e "$work/export/F1.TXT" ] && compgen -G "$folder/Logs/*" >/dev/null; }
x_session_poll 300 queued || { echo "| idle: the start-up pass did not run | | | |"; exit 0; }
sleep 3

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
hz=$(getconf CLK_TCK)
ours_start=$(ticks "$ours")
baseline_start=$(ticks "$baseline")
sleep "$seconds"
kill -0 "$ours" 2>/dev/null || { echo "| idle: ferrybox ended | | | |"; exit 0; }
ours_cpu=$(awk -v t="$(($(ticks "$ours") - ours_start))" -v hz="$hz" 'BEGIN { printf "%.2f", t / hz }')
baseline_cpu=$(awk -v t="$(($(ticks "$baseline") - baseline_start))" -v hz="$hz" 'BEGIN { printf "%.2f", t / hz }')
ours_rss=$(rss_kib "$ours")
baseline_rss=$(rss_kib "$baseline")

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
echo "| idle ${seconds} s in the tray: CPU time | ${ours_cpu} s | ${baseline_cpu} s | $(ratio "$ours_cpu" "$baseline_cpu") |"
echo "| idle in the tray: resident memory | $(mib "$ours_rss") | $(mib "$baseline_rss") | $(ratio "$ours_rss" "$baseline_rss") |"
