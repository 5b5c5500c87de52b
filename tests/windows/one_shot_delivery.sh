#!/usr/bin/env bash
# The real ferrybox.exe under Wine makes one pass to the loopback FTP and SMTP servers (STARTTLS
# with AUTH LOGIN, the test CA given through CAFILE, so that Schannel checks the server), and its
# send log holds the same bytes as the Linux build's: Windows-1251, CR LF, line for line; only
# the clock times and the program folder's own path may differ. Given the Linux ferrybox instead
# of the .exe, it makes the same pass natively: that is where the expected log comes from.
# The program folder, the export folder and the CA file have Cyrillic names, written into
# data.ini in Windows-1251 as an administrator would: C:\Программы\ferrybox and
# C:\Users\Иванов\Рабочий стол\Выгрузка under Wine. Afterwards a start without a display whose
# settings cannot be read ends at once with status 1, its error on stderr and in the send log.
# With "program-files" the .exe lies in C:\Program Files\ferrybox instead, and keeps its files in
# %LOCALAPPDATA%\ferrybox.
#   one_shot_delivery.sh FERRYBOX_EXE SOURCE_DIR PASSWORD_KEY [program-files]
set -euo pipefail
exe=$1
source_dir=$2
password_key=$3
layout=${4:-portable}
servers_dir="$source_dir/tests/servers"

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-oneshot.XXXXXX")
source "$source_dir/tests/windows/loopback_delivery.sh"
made=("$work")
cleanup() {
  stop_loopback_servers
  rm -rf "${made[@]}"
}
trap cleanup EXIT

if [[ "$exe" == *.exe ]]; then
  run() { env -u DISPLAY -u WAYLAND_DISPLAY wine "$@"; }
  system_path() { winepath -w "$1"; }
  unix_path() { winepath -u "$1"; }
  if [ "$layout" = program-files ]; then
    exe_dir=$(unix_path 'C:\Program Files\ferrybox')
    local_app_data=$(wine cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')
    program=$(unix_path "$local_app_data\ferrybox")
    made+=("$exe_dir" "$program")
  else
    exe_dir=$(unix_path 'C:\Программы\ferrybox')
    program=$exe_dir
    made+=("$(dirname "$exe_dir")")
  fi
  export_dir=$(unix_path 'C:\Users\Иванов\Рабочий стол\Выгрузка')
  made+=("$(dirname "$(dirname "$export_dir")")")
  program_file="$exe_dir/ferrybox.exe"
else
  run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" "$@"; }
  system_path() { printf '%s\n' "$1"; }
  exe_dir="$work/Программы/ferrybox"
  program=$exe_dir
  export_dir="$work/Users/Иванов/Рабочий стол/Выгрузка"
  program_file="$exe_dir/ferrybox"
fi
rm -rf "$exe_dir" "$program" "$export_dir"
mkdir -p "$exe_dir" "$program" "$export_dir" "$work/ftp-root/incoming" "$work/mail" "$work/certs"
cp "$exe" "$program_file"

start_loopback_servers

if [[ "$exe" == *.exe ]]; then
  # A GUI-subsystem program started from cmd.exe prints into its console.
  shown=$(wine cmd /c "$(system_path "$program_file")" --version | tr -d '\r')
  [[ "$shown" == "ferrybox "* ]] || {
    echo "--version in cmd.exe printed '$shown'" >&2
    exit 1
  }
fi

# ferrybox --encode-password gives an administrator the same stored form.
printed=$(printf 'mail-secret\n' | run "$program_file" --encode-password | tr -d '\r')
[ "$printed" = "$(encode mail-secret)" ] || {
  echo "--encode-password printed '$printed', not '$(encode mail-secret)'" >&2
  exit 1
}

cp "$work/certs/ca.pem" "$exe_dir/ca.pem"
write_delivery_settings "$program/data.ini" "$export_dir" "$exe_dir/ca.pem"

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

# The expected log is the Linux build's, whose program folder is another.
logs=("$program"/Logs/*.txt)
check '[ ${#logs[@]} -eq 1 ]'
same_send_log "$source_dir/tests/windows/one_shot_delivery.log" "${logs[0]}" || fail=1
if [ "$layout" = program-files ]; then
  # Nothing but the executable and the CA file beside it: the files went to the user's folder.
  check '[ "$(ls "$exe_dir" | sort | tr "\n" " ")" = "ca.pem ferrybox.exe " ]'
  exit $fail
fi

# Settings that cannot be read, and nobody to see a box: status 1 at once, the error on stderr
# and in the send log.
mv "$program/data.ini" "$work/data.ini.saved"
mkdir "$program/data.ini"
status=0
timeout 120 bash -c "$(declare -f run); run \"\$1\"" _ "$program_file" \
  >"$work/headless.out" 2>"$work/headless.err" || status=$?
check '[ "$status" -eq 1 ]'
check 'grep -q "Не удается прочитать .*data.ini: это не файл" "$work/headless.err"'
check 'iconv -f CP1251 -t UTF-8 "${logs[0]}" | grep -q "Не удается прочитать .*data.ini: это не файл"'
[ "$fail" -eq 0 ] || cat "$work/headless.err" >&2
exit $fail
