# Shared by the mail rows (bench/mail*.sh), sourced after FILES and MEGABYTES are set: a work
# folder removed at exit with the servers it started, the queued files, the settings of a pass
# that mails them, and one pass captured by the test server and checked by a mail reader.
program=${BENCH_BUILD_DIR:?run through bench/run}/ferrybox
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

# One pass to the test server started with the given options, which stores what it receives
# (dots unstuffed) in $work/captured; fails unless the stored messages decode to the files.
capture_pass() {
  start_server "$work/test.ready" /usr/bin/python3 tests/servers/smtp_server.py --maildir "$work/captured" "$@"
  write_settings "$(port_of "$work/test.ready")"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" >/dev/null || true
  local expected decoded
  expected=$(cd "$work/source" && for f in *; do printf '%s %s\n' "$(printf '%s' "$f" | xxd -p)" "$(sha256sum <"$f" | cut -d' ' -f1)"; done | sort)
  decoded=$(/usr/bin/python3 tests/reliability/mail_attachments.py "$work/captured" | awk '{ print $2, $4 }' | sort)
  [ "$expected" = "$decoded" ] || { echo "$expected" "$decoded" >&2; return 1; }
}
