#!/usr/bin/env bash
# scripts/demo starts an FTP and an SMTP server for its pass. Runs it with a built ferrybox, once
# to its end and once with a program that fails after the servers are up, and checks that no
# process started under its temporary folder outlives it.
#   demo_ends_its_servers.sh SCRIPTS_DEMO FERRYBOX
set -uo pipefail
demo=$1
program=$2
work=$(mktemp -d /tmp/ferrybox-demo-test.XXXXXX)
survivors() { pgrep -f -- "$work"; }
cleanup() {
  local pid
  for pid in $(survivors); do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# A program that fails at once, in a build folder of its own that names the password key.
mkdir "$work/broken"
printf '#!/bin/sh\nexit 3\n' >"$work/broken/ferrybox"
chmod +x "$work/broken/ferrybox"
grep '^FERRYBOX_PASSWORD_KEY:' "$(dirname "$program")/CMakeCache.txt" >"$work/broken/CMakeCache.txt"

failed=0
run() {
  local name=$1 expected=$2 program_file=$3
  TMPDIR="$work" FERRYBOX_DEMO_PROGRAM="$program_file" "$demo" >"$work/$name.log" 2>&1
  local status=$?
  if [ "$expected" = pass ] && [ "$status" -ne 0 ]; then
    echo "FAIL: the $name run ended with status $status"
    cat "$work/$name.log"
    failed=1
  elif [ "$expected" = fail ] && [ "$status" -eq 0 ]; then
    echo "FAIL: the $name run did not fail"
    failed=1
  fi
  if [ -n "$(survivors)" ]; then
    echo "FAIL: processes left after the $name run:"
    pgrep -a -f -- "$work"
    failed=1
  fi
}
run finished pass "$program"
grep -q '^Everything is in ' "$work/finished.log" || { echo "FAIL: the pass did not run"; failed=1; }
run broken fail "$work/broken/ferrybox"
grep -q 'ferrybox, one pass' "$work/broken.log" || { echo "FAIL: the servers were not started"; failed=1; }
exit "$failed"
