#!/usr/bin/env bash
# The real ferrybox.exe under Wine makes one FTPS pass to Debian's vsftpd on 127.0.0.1 as head
# offices run it: TLS required for the login and every data connection, the test CA given through
# CAFILE. Three files go in one session, so that the first upload (libcurl's TYPE before it) and
# the ones after it are all met; each arrives byte for byte and is archived, and the send log
# names no failure. Then a CA file that does not vouch for the server, and a server whose
# certificate from the right CA lists neither its address nor its name: no login, the file stays
# queued. Given the Linux ferrybox instead of the .exe, it makes the same passes natively, with
# every data connection resuming the control connection's TLS session (require_ssl_reuse=YES).
# The server is named by its IP address, which its certificate lists (libcurl's Schannel host
# check matched DNS names only until the Windows build's patch). Wine's Schannel resumes no TLS
# session, so for the .exe vsftpd runs with require_ssl_reuse=NO.
#   ftps_delivery.sh FERRYBOX_EXE SOURCE_DIR PASSWORD_KEY
set -euo pipefail
exe=$1
source_dir=$2
password_key=$3
servers_dir="$source_dir/tests/servers"

if [ ! -x /usr/sbin/vsftpd ]; then
  echo "skipped: /usr/sbin/vsftpd is not installed"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-ftps.XXXXXX")
source "$source_dir/tests/windows/loopback_delivery.sh"
cleanup() {
  stop_loopback_servers
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

use_program "$exe"
program="$work/program"
export_dir="$work/Выгрузка"
incoming="$work/root/incoming"
mkdir -p "$program" "$export_dir" "$incoming" "$work/certs" "$work/vsftpd"
chmod 777 "$incoming"
cp "$exe" "$program_file"

/usr/bin/python3 "$servers_dir/smtp/make_certs.py" "$work/certs"
reuse=() && [[ "$exe" == *.exe ]] && reuse=(--no-tls-reuse)
start_server "$work/vsftpd/vsftpd.ready" "$servers_dir/vsftpd_server.py" --root "$work/root" \
  --tls "$work/certs/localhost.pem" "$work/certs/localhost.key" "${reuse[@]}"
ftps_port=$server_port
# A second server whose certificate, from the same CA, is for another host name only.
mkdir -p "$work/wronghost"
start_server "$work/wronghost/vsftpd.ready" "$servers_dir/vsftpd_server.py" --root "$work/root" \
  --tls "$work/certs/wronghost.pem" "$work/certs/wronghost.key" "${reuse[@]}"
wronghost_port=$server_port

# write_ftps_settings CA_FILE [PORT]: anonymous FTPS into the upload folder (vsftpd does not
# chroot here, and ferrybox begins with "CWD /").
write_ftps_settings() {
  printf '%s\r\n' \
    "[GENERAL]" "Dir=$(system_path "$export_dir")" "TipUpload=1" "SettleSeconds=0" \
    "[FTP]" "Server=127.0.0.1:${2:-$ftps_port}" "Login=anonymous" "RemoutDir=$incoming" \
    "PassMode=1" "TLS=1" "CAFILE=$(system_path "$1")" |
    iconv -f UTF-8 -t CP1251 >"$program/data.ini"
}

write_ftps_settings "$work/certs/ca.pem"
names=(F0112.dbf L0112.dbf Z0112.dbf)
for name in "${names[@]}"; do printf 'ledger %s\r\n' "$name" >"$export_dir/$name"; done
status=0
run "$program_file" || status=$?
check '[ "$status" -eq 0 ]'
for name in "${names[@]}"; do
  check "cmp -s '$incoming/$name' <(printf 'ledger %s\r\n' '$name')"
  check "[ -f '$program/Sents/$name' ] && [ ! -e '$export_dir/$name' ]"
done
check '[ "$(ls "$incoming" | wc -l)" -eq 3 ]'
check '! iconv -f CP1251 -t UTF-8 "$program"/Logs/*.txt | grep -q "Ошибка\|ошибка\|не удалось\|Не удалось"'

# refused_pass CA_FILE [PORT]: the certificate check fails before the login, and the file stays
# queued for the next pass.
refused_pass() {
  write_ftps_settings "$@"
  local before
  before=$(refusals)
  status=0
  run "$program_file" || status=$?
  check '[ "$status" -eq 3 ]'
  check '[ -f "$program/ForFTP/F0212.dbf" ] && [ ! -e "$incoming/F0212.dbf" ]'
  check "[ \"\$(refusals)\" -eq $((before + 1)) ]"
}
refusals() {
  iconv -f CP1251 -t UTF-8 "$program"/Logs/*.txt | grep -c "Сертификат сервера не прошёл проверку" || true
}
printf 'ledger 2\r\n' >"$export_dir/F0212.dbf"
# A CA file that does not vouch for the server.
refused_pass "$work/certs/untrusted-ca.pem"
# The right CA, but a certificate for another name only: the address is not in it.
refused_pass "$work/certs/ca.pem" "$wronghost_port"
if [ "$fail" -ne 0 ]; then
  for log in "$program"/Logs/*.txt; do iconv -f CP1251 -t UTF-8 "$log" >&2; done
  cat "$work/vsftpd/vsftpd.log" >&2 2>/dev/null || true
fi
exit $fail
