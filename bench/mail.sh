#!/usr/bin/env bash
# E-mail: a one-shot pass of the real executable mailing 20 files of 10 MB as one message to a
# loopback sink, against the curl tool sending the very message ferrybox sends (captured once
# from the test server) with -T, and against curl building a message of the same files (-F).
#   bench/mail.sh [FILES] [MEGABYTES]   (default 20 files of 10 MB)
set -euo pipefail
cd "$(dirname "$0")/.."
files=${1:-20}
megabytes=${2:-10}
source bench/mail_setup.bash

# The finished message, as the test server stores it, checked by a mail reader.
capture_pass || { echo "| mail: the captured message does not decode to the files | | | |"; exit 0; }
message=$work/captured/0001.eml
[ -s "$message" ] || { echo "| mail: no message reached the test server | | | |"; exit 0; }

start_server "$work/sink.ready" /usr/bin/python3 bench/mail_sink.py
sink_port=$(port_of "$work/sink.ready")
write_settings "$sink_port"
envelope=(--url "smtp://127.0.0.1:$sink_port/bench" --mail-from branch@example.test --mail-rcpt office@example.test)
what="mail, one pass, $files files of $megabytes MB in one message"
/usr/bin/python3 bench/pairs.py --what "$what" --baseline-name "curl -T of the same message" --target "<= 1.05" \
  --memory-target "< 40 MB" --prepare-ours "$refill" -- "$program" -- curl -sS "${envelope[@]}" -T "$message"
form=()
for f in "$work/source"/*; do form+=(-F "=@$f;type=application/octet-stream;encoder=base64"); done
/usr/bin/python3 bench/pairs.py --what "$what" --baseline-name "curl -F of the same files" --pairs 3 \
  --prepare-ours "$refill" -- "$program" -- curl -sS "${envelope[@]}" -H "Subject: DAZ" "${form[@]}"
