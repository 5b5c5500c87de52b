#!/usr/bin/env bash
# E-mail over a server's SIZE limit: a one-shot pass of the real executable mailing 20 files of
# 10 MB to a loopback sink that names a limit of 50 MB, so the queue goes as several messages,
# against the curl tool sending the very same messages (captured once from the test server with
# the same limit) one after the other with -T.
#   bench/mail_split.sh [FILES] [MEGABYTES] [LIMIT_MEGABYTES]   (default 20, 10, 50)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${BENCH_BUILD_DIR:?run through bench/run}/ferrybox
files=${1:-20}
megabytes=${2:-10}
limit=$((${3:-50} * 1000 * 1000))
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
cp "$work/source/"* "$work/export/"
refill="find '$work/program/Sents' -type f -exec mv -t '$work/export' {} +"

# The messages as the test server stores them, checked by a mail reader: every file once.
start_server "$work/test.ready" /usr/bin/python3 tests/servers/smtp_server.py --maildir "$work/captured" --size-limit "$limit"
write_settings "$(port_of "$work/test.ready")"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" >/dev/null
count=$(find "$work/captured" -name '*.eml' | wc -l)
[ "$count" -ge 2 ] || { echo "| mail split: $count messages reached the test server | | | |"; exit 0; }
expected=$(cd "$work/source" && for f in *; do printf '%s %s\n' "$(printf '%s' "$f" | xxd -p)" "$(sha256sum <"$f" | cut -d' ' -f1)"; done | sort)
decoded=$(/usr/bin/python3 tests/reliability/mail_attachments.py "$work/captured" | awk '{ print $2, $4 }' | sort)
[ "$expected" = "$decoded" ] || { echo "$expected" "$decoded" >&2; echo "| mail split: the captured messages do not decode to the files | | | |"; exit 0; }

start_server "$work/sink.ready" /usr/bin/python3 bench/mail_sink.py --size-limit "$limit"
sink_port=$(port_of "$work/sink.ready")
write_settings "$sink_port"
send_all="for m in '$work'/captured/*.eml; do curl -sS --url smtp://127.0.0.1:$sink_port/bench --mail-from branch@example.test --mail-rcpt office@example.test -T \"\$m\" || exit 1; done"
what="mail, one pass, $files files of $megabytes MB over a limit of $((limit / 1000000)) MB: $count messages"
/usr/bin/python3 bench/pairs.py --what "$what" --baseline-name "curl -T of the same messages in turn" --target "<= 1.05" \
  --memory-target "< 40 MB" --prepare-ours "$refill" -- "$program" -- bash -c "$send_all"
