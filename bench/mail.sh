#!/usr/bin/env bash
# E-mail: a one-shot pass of the real executable mailing 20 files of 10 MB as one message to a
# loopback sink, against the curl tool sending the very message ferrybox sends (captured once
# from the test server) with -T, and against curl building a message of the same files (-F).
#   bench/mail.sh [FILES] [MEGABYTES]   (default 20 files of 10 MB)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${BENCH_BUILD_DIR:?run through bench/run}/ferrybox
files=${1:-20}
megabytes=${2:-10}
work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-bench-XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Starts a server that writes its port to a ready file, and waits for that file.
start_server() {
  local ready=$1
  shift
  "$@" --ready-file "$ready" >/dev/null 2>>"$work/servers.log" &
  pids+=($!)
  for _ in $(seq 200); do [ -s "$ready" ] && break; sleep 0.05; done
}
port_of() { awk '{ print $1; exit }' "$1"; }

mkdir -p "$work/source" "$work/export" "$work/home" "$work/program" "$work/captured"
for i in $(seq -w 1 "$files"); do head -c $((megabytes * 1000 * 1000)) /dev/urandom >"$work/source/F$i.dat"; done
export FERRYBOX_HOME=$work/program HOME=$work/home
write_settings() {
  printf '[GENERAL]\r\nDir=%s\r\nTipUpload=0\r\nSettleSeconds=0\r\n[SMTP]\r\nSERVER=127.0.0.1:%s\r\nFROM=branch@example.test\r\nTO=office@example.test\r\nAU=0\r\n' \
    "$work/export" "$1" >"$work/program/data.ini"
}
# The files come back into the export folder from the archive, where the last pass left them:
# a pass then moves them into the queue and the archive by renaming, as it does with a file the
# accounting program wrote, and no pass pays for copies made for another.
cp "$work/source/"* "$work/export/"
refill="find '$work/program/Sents' -type f -exec mv -t '$work/export' {} +"

# The finished message, as the test server stores it (dots unstuffed), checked by a mail reader.
start_server "$work/test.ready" /usr/bin/python3 tests/servers/smtp_server.py --maildir "$work/captured"
write_settings "$(port_of "$work/test.ready")"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" >/dev/null
message=$work/captured/0001.eml
[ -s "$message" ] || { echo "| mail: no message reached the test server | | | |"; exit 0; }
expected=$(cd "$work/source" && for f in *; do printf '%s %s\n' "$(printf '%s' "$f" | xxd -p)" "$(sha256sum <"$f" | cut -d' ' -f1)"; done | sort)
decoded=$(/usr/bin/python3 tests/reliability/mail_attachments.py "$work/captured" | awk '{ print $2, $4 }' | sort)
[ "$expected" = "$decoded" ] || { echo "$expected" "$decoded" >&2; echo "| mail: the captured message does not decode to the files | | | |"; exit 0; }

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
