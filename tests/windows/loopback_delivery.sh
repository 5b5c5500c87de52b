# shellcheck shell=bash
# Sourced by the Windows delivery tests: the loopback FTP and SMTP test servers (STARTTLS with
# AUTH LOGIN, a test CA of their own) and a data.ini that delivers to both.
# Needs: work (a temporary folder), servers_dir, password_key, and system_path (a path as the
# program sees it). Sets ftp_port and smtp_port; the servers' ids go into the servers array.
servers=()

# use_program EXE: run, system_path and program_file ($work/program/) for the .exe under Wine or,
# given the Linux ferrybox, for a native run.
use_program() {
  if [[ "$1" == *.exe ]]; then
    run() { env -u DISPLAY -u WAYLAND_DISPLAY wine "$@"; }
    system_path() { winepath -w "$1"; }
    program_file="$work/program/ferrybox.exe"
  else
    run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" "$@"; }
    system_path() { printf '%s\n' "$1"; }
    program_file="$work/program/ferrybox"
  fi
}

# check CONDITION: evaluates it and notes a failure in fail, so that every check is reported.
fail=0
check() {
  if ! eval "$1"; then
    echo "FAILED: $1" >&2
    fail=1
  fi
}

stop_loopback_servers() {
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}

start_server() {
  local ready=$1
  shift
  /usr/bin/python3 "$@" --ready-file "$ready" >"$ready.log" 2>&1 &
  servers+=($!)
  for _ in $(seq 100); do
    [ -s "$ready" ] && { server_port=$(cat "$ready"); return; }
    sleep 0.1
  done
  echo "server did not start: $*" >&2
  cat "$ready.log" >&2
  exit 1
}

start_loopback_servers() {
  mkdir -p "$work/ftp-root/incoming" "$work/mail" "$work/certs"
  /usr/bin/python3 "$servers_dir/smtp/make_certs.py" "$work/certs"
  start_server "$work/ftp.ready" "$servers_dir/ftp_server.py" \
    --root "$work/ftp-root" --record "$work/ftp-commands.txt" --user branch --password ftp-secret
  ftp_port=$server_port
  start_server "$work/smtp.ready" "$servers_dir/smtp_server.py" \
    --cert "$work/certs/localhost.pem" --key "$work/certs/localhost.key" --auth LOGIN \
    --user branch@localhost --password mail-secret --require-auth --maildir "$work/mail" \
    --record "$work/smtp-commands.txt"
  smtp_port=$server_port
}

# The stored form of a password, as the settings window saves it.
encode() {
  /usr/bin/python3 -c 'import sys
key, password = sys.argv[1], sys.argv[2]
print("".join("%03d" % (ord(c) ^ ord(key[(i + 1) % 6])) for i, c in enumerate(password)))' \
    "$password_key" "$1"
}

# write_delivery_settings FILE EXPORT_DIR [CA_FILE]: both channels, to the servers above, in
# Windows-1251 as an administrator's editor writes it.
write_delivery_settings() {
  printf '%s\r\n' \
    "[GENERAL]" "Dir=$(system_path "$2")" "TipUpload=2" "SettleSeconds=0" \
    "[SMTP]" "TO=office@localhost" "FROM=branch@localhost" "SERVER=localhost:$smtp_port" \
    "LOGIN=branch@localhost" "AU=1" "SSL=1" "PASSWORD=$(encode mail-secret)" \
    "CAFILE=$(system_path "${3:-$work/certs/ca.pem}")" \
    "[FTP]" "Server=127.0.0.1:$ftp_port" "Login=branch" "RemoutDir=incoming" "PassMode=1" \
    "PASSWORD=$(encode ftp-secret)" | iconv -f UTF-8 -t CP1251 >"$1"
}

# The text of a path as a sed pattern matching it in a Windows-1251 log.
log_pattern() { printf '%s' "$1" | iconv -f UTF-8 -t CP1251 | LC_ALL=C sed 's|[\\.+]|\\&|g'; }

# same_send_log EXPECTED LOG [SED ARGUMENT...]: LOG (Windows-1251, CR LF) against EXPECTED (UTF-8
# with LF in the source tree), the clock times and the program folder (as <program>, with /
# between names) being the run's own, and the given sed arguments applied to LOG beside them.
# Needs: program and system_path. Prints the difference and answers false when they differ.
same_send_log() {
  local expected=$1 log=$2
  shift 2
  sed 's/$/\r/' "$expected" | iconv -f UTF-8 -t CP1251 >"$work/expected.log"
  LC_ALL=C sed -E -e 's/^[0-9]{2}:[0-9]{2}:[0-9]{2} /HH:MM:SS /' \
    -e "s|$(log_pattern "$(system_path "$program")")|<program>|g" -e '/<program>/s|\\|/|g' \
    "$@" "$log" >"$work/actual.log"
  cmp -s "$work/expected.log" "$work/actual.log" && return 0
  echo "The send log differs from the Linux build's:" >&2
  diff <(iconv -f CP1251 -t UTF-8 "$work/expected.log") \
    <(iconv -f CP1251 -t UTF-8 "$work/actual.log") >&2 || true
  return 1
}
