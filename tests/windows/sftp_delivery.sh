#!/usr/bin/env bash
# The real ferrybox.exe under Wine makes one SFTP pass to OpenSSH's sshd on 127.0.0.1 (a host
# key and an account of the test's own, the key pinned in data.ini, TempUpload on): the file
# arrives byte for byte and the send log holds the same bytes as the Linux build's. Then the
# pinned key is changed: the next pass fails, keeps its file queued and never logs in (sshd's
# log shows no further password). Given the Linux ferrybox instead of the .exe, it makes the
# same passes natively: that is where the expected log comes from.
# sshd's password login needs a real account, so the test needs root; it skips (77) otherwise.
#   sftp_delivery.sh FERRYBOX_EXE SOURCE_DIR PASSWORD_KEY
set -euo pipefail
exe=$1
source_dir=$2
password_key=$3
servers_dir="$source_dir/tests/servers"

if [ "$(id -u)" -ne 0 ] || [ ! -x /usr/sbin/sshd ]; then
  echo "skipped: sshd's password login needs root and /usr/sbin/sshd"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-sftp.XXXXXX")
source "$source_dir/tests/windows/loopback_delivery.sh"
cleanup() {
  stop_loopback_servers
  rm -rf "$work"
}
trap cleanup EXIT

use_program "$exe"
program="$work/program"
export_dir="$work/Выгрузка"
# The account writes into the remote folder; the way to it must be open to it.
remote="$work/remote/входящие"
mkdir -p "$program" "$export_dir" "$remote" "$work/sshd"
chmod 755 "$work" "$work/remote"
chmod 777 "$remote"
cp "$exe" "$program_file"

ssh-keygen -q -t ed25519 -N '' -f "$work/sshd/host_key"
: >"$work/sshd/authorized_keys"
host_key=$(ssh-keygen -lf "$work/sshd/host_key.pub" | awk '{print $2}')
start_server "$work/sshd/sshd.ready" "$servers_dir/sshd_server.py" --user ferrybox-sftp \
  --password sftp-secret --host-key "$work/sshd/host_key" \
  --authorized-keys "$work/sshd/authorized_keys"
sftp_port=$server_port

write_sftp_settings() {
  printf '%s\r\n' \
    "[GENERAL]" "Dir=$(system_path "$export_dir")" "TipUpload=1" "SettleSeconds=0" \
    "[FTP]" "Server=127.0.0.1:$sftp_port" "Login=ferrybox-sftp" "RemoutDir=$remote" \
    "TempUpload=1" "PASSWORD=$(encode sftp-secret)" "Protocol=sftp" "HostKey=$1" |
    iconv -f UTF-8 -t CP1251 >"$program/data.ini"
}

logins() { grep -c "Accepted password for ferrybox-sftp" "$work/sshd/sshd.log" || true; }

# A good pass: the Cyrillic name goes to the server as UTF-8.
write_sftp_settings "$host_key"
sent_name="F0112 декабрь.dbf"
printf 'ledger\r\n' >"$export_dir/$sent_name"
status=0
run "$program_file" || status=$?
check '[ "$status" -eq 0 ]'
check 'cmp -s "$remote/$sent_name" <(printf "ledger\r\n")'
check '[ "$(ls "$remote" | wc -l)" -eq 1 ]'
check 'cmp -s "$program/Sents/$sent_name" <(printf "ledger\r\n")'
check '[ "$(logins)" -eq 1 ]'

# Another key pinned: the server is not the one trusted, so no password goes to it.
write_sftp_settings "SHA256:$(printf 'another server' | openssl dgst -sha256 -binary | base64 | tr -d '=')"
printf 'ledger 2\r\n' >"$export_dir/F0212.dbf"
status=0
run "$program_file" || status=$?
check '[ "$status" -eq 3 ]'
check '[ -f "$program/ForFTP/F0212.dbf" ] && [ ! -e "$remote/F0212.dbf" ]'
check '[ "$(logins)" -eq 1 ]'
check '! grep -q "Failed password" "$work/sshd/sshd.log"'

# The expected log is the Linux build's; the port, the remote folder and the key seen are the
# run's own.
logs=("$program"/Logs/*.txt)
check '[ ${#logs[@]} -eq 1 ]'
same_send_log "$source_dir/tests/windows/sftp_delivery.log" "${logs[0]}" \
  -e "s|$(log_pattern "$remote")|<remote>|g" -e "s|127\.0\.0\.1:$sftp_port|127.0.0.1:<port>|g" \
  -e "s|$(log_pattern "$host_key")|SHA256:<seen>|g" || fail=1
[ "$fail" -eq 0 ] || cat "$work/sshd/sshd.log" >&2
exit $fail
