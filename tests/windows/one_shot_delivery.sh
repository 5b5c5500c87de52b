#!/usr/bin/env bash
# The real ferrybox.exe under Wine makes one pass to the loopback FTP and SMTP servers (STARTTLS
# with AUTH LOGIN, the test CA given through CAFILE, so that Schannel checks the server), and its
# send log holds the same bytes as the Linux build's: Windows-1251, CR LF, line for line; only
# the clock times and the program folder's own path may differ. Given the Linux ferrybox instead
# of the .exe, it makes the same pass natively: that is where the expected log comes from.
#   one_shot_delivery.sh FERRYBOX_EXE SOURCE_DIR PASSWORD_KEY
set -euo pipefail
exe=$1
source_dir=$2
password_key=$3
servers_dir="$source_dir/tests/servers"

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-oneshot.XXXXXX")
source "$source_dir/tests/windows/loopback_delivery.sh"
cleanup() {
  stop_loopback_servers
  rm -rf "$work"
}
trap cleanup EXIT

program="$work/program"
export_dir="$work/export"
mkdir -p "$program" "$export_dir"
if [[ "$exe" == *.exe ]]; then
  program_file="$program/ferrybox.exe"
  run() { wine "$@"; }
  system_path() { winepath -w "$1"; }
else
  program_file="$program/ferrybox"
  run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" "$@"; }
  system_path() { printf '%s\n' "$1"; }
fi
cp "$exe" "$program_file"

start_loopback_servers
write_delivery_settings "$program/data.ini" "$export_dir"

# One file per pass: the queue goes in the folder's listing order, which differs between file
# systems. Its Cyrillic name takes the whole way: UTF-16 from Windows, UTF-8 on the wire,
# Windows-1251 in the log.
sent_name="F0112 декабрь.dbf"
printf 'ledger\r\n' >"$export_dir/$sent_name"
printf 'not for head office\r\n' >"$export_dir/A0112.txt"

status=0
run "$program_file" || status=$?
[ "$status" -eq 0 ] || {
  echo "ferrybox ended with $status" >&2
  for log in "$program"/Logs/*.txt; do iconv -f CP1251 -t UTF-8 "$log" >&2; done
  exit 1
}

fail=0
check() {
  if ! eval "$1"; then
    echo "FAILED: $1" >&2
    fail=1
  fi
}
check 'cmp -s "$work/ftp-root/incoming/$sent_name" <(printf "ledger\r\n")'
check '[ "$(ls "$work/mail" | wc -l)" -eq 1 ]'
mkdir -p "$work/attachments"
/usr/bin/python3 "$servers_dir/smtp/read_message.py" "$work"/mail/* "$work/attachments" \
  >"$work/message.txt" || true
check 'grep -qx "attachment 1 $(printf %s "$sent_name" | od -An -tx1 | tr -d " \n")" "$work/message.txt"'
check 'cmp -s "$work/attachments/1" <(printf "ledger\r\n")'
check '[ -f "$export_dir/A0112.txt" ] && [ ! -e "$export_dir/$sent_name" ]'
check 'cmp -s "$program/Sents/$sent_name" <(printf "ledger\r\n")'
check 'grep -q "^STARTTLS" "$work/smtp-commands.txt"'
check 'grep -q "^AUTH LOGIN" "$work/smtp-commands.txt"'

# The expected log is UTF-8 with LF in the source tree; on disk it is Windows-1251 with CR LF.
logs=("$program"/Logs/*.txt)
check '[ ${#logs[@]} -eq 1 ]'
sed 's/$/\r/' "$source_dir/tests/windows/one_shot_delivery.log" | iconv -f UTF-8 -t CP1251 \
  >"$work/expected.log"
# The program folder's own path is the system's: it reads <program>, with / between names.
program_path=$(system_path "$program")
LC_ALL=C sed -E -e 's/^[0-9]{2}:[0-9]{2}:[0-9]{2} /HH:MM:SS /' \
  -e "s|$(printf '%s' "$program_path" | sed 's|[\\.]|\\&|g')|<program>|g" \
  -e '/<program>/s|\\|/|g' "${logs[0]}" >"$work/actual.log"
if ! cmp "$work/expected.log" "$work/actual.log"; then
  echo "The send log differs from the Linux build's:" >&2
  diff <(iconv -f CP1251 -t UTF-8 "$work/expected.log") \
    <(iconv -f CP1251 -t UTF-8 "$work/actual.log") >&2 || true
  fail=1
fi
exit $fail
