#!/usr/bin/env bash
# E-mail over a server's SIZE limit: a one-shot pass of the real executable mailing 20 files of
# 10 MB to a loopback sink that names a limit of 50 MB, so the queue goes as several messages,
# against the curl tool sending the very same messages (captured once from the test server with
# the same limit) one after the other with -T.
#   bench/mail_split.sh [FILES] [MEGABYTES] [LIMIT_MEGABYTES]   (default 20, 10, 50)
set -euo pipefail
cd "$(dirname "$0")/.."
files=${1:-20}
megabytes=${2:-10}
limit=$((${3:-50} * 1000 * 1000))
source bench/mail_setup.bash

capture_pass --size-limit "$limit" || { echo "| mail split: the captured messages do not decode to the files | | | |"; exit 0; }
count=$(find "$work/captured" -name '*.eml' | wc -l)
[ "$count" -ge 2 ] || { echo "| mail split: $count messages reached the test server | | | |"; exit 0; }

start_server "$work/sink.ready" /usr/bin/python3 bench/mail_sink.py --size-limit "$limit"
sink_port=$(port_of "$work/sink.ready")
write_settings "$sink_port"
send_all="for m in '$work'/captured/*.eml; do curl -sS --url smtp://127.0.0.1:$sink_port/bench --mail-from branch@example.test --mail-rcpt office@example.test -T \"\$m\" || exit 1; done"
what="mail, one pass, $files files of $megabytes MB over a limit of $((limit / 1000000)) MB: $count messages"
/usr/bin/python3 bench/pairs.py --what "$what" --baseline-name "curl -T of the same messages in turn" --target "<= 1.05" \
  --memory-target "< 40 MB" --prepare-ours "$refill" -- "$program" -- bash -c "$send_all"
