#!/usr/bin/env bash
# FTPS with many small files: a one-shot pass of the real executable uploading 200 files of
# 10 KB over FTPS against the same pass over clear FTP, both to one vsftpd started here on
# 127.0.0.1 (anonymous uploads; TLS offered with require_ssl_reuse=YES, not forced, so that
# both passes meet the same server). What FTPS adds per file is a TLS handshake on each data
# connection that resumes the control connection's session.
#   bench/ftps_small_files.sh
set -euo pipefail
cd "$(dirname "$0")/.."
program=${BENCH_BUILD_DIR:?run through bench/run}/ferrybox
source bench/lib/vsftpd.bash
vsftpd_folders FTPS

mkdir -p "$work/files" "$work/home" "$served/root/tls" "$served/root/plain"
for i in $(seq -w 1 200); do head -c 10000 /dev/urandom >"$work/files/F$i.dbf"; done
chmod 0777 "$served/root/tls" "$served/root/plain"

# A CA of the benchmark's own and a certificate for 127.0.0.1 that it signed.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=bench-ca -keyout "$work/ca.key" \
  -out "$work/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout "$work/server.key" \
  -out "$work/server.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\n' >"$work/san.ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" \
  -CAcreateserial -days 2 -extfile "$work/san.ext" -out "$work/server.pem" 2>/dev/null

# TLS offered and not forced, so that both sides meet the same server. vsftpd 3.0.3 offers 3DES
# alone by default, which no TLS 1.2 client of today accepts; HIGH is what FTPS set-ups write.
vsftpd_start "$work" "$served/root" ssl_enable=YES allow_anon_ssl=YES force_anon_logins_ssl=NO \
  force_anon_data_ssl=NO require_ssl_reuse=YES ssl_ciphers=HIGH \
  "rsa_cert_file=$work/server.pem" "rsa_private_key_file=$work/server.key"
port=$vsftpd_port

export HOME=$work/home
# One program folder per side, each with its own export folder and archive.
for side in tls plain; do
  mkdir -p "$work/$side/export" "$work/$side/Sents"
  tls=0 && [ "$side" = tls ] && tls=1
  printf '[GENERAL]\r\nDir=%s\r\nTipUpload=1\r\nSettleSeconds=0\r\n[FTP]\r\nServer=127.0.0.1:%s\r\nLogin=anonymous\r\nRemoutDir=%s\r\nPassMode=1\r\nTLS=%s\r\nCAFILE=%s\r\n' \
    "$work/$side/export" "$port" "$served/root/$side" "$tls" "$work/ca.pem" >"$work/$side/data.ini"
  cp "$work/files/"* "$work/$side/export/"
done
prepare() {
  echo "rm -f '$served/root/$1/'* && find '$work/$1/Sents' -type f -exec mv -t '$work/$1/export' {} +"
}

/usr/bin/python3 bench/pairs.py --what "FTPS, one pass, 200 files of 10 KB, passive mode" \
  --target "<= 1.5" --pairs 7 \
  --baseline-name "ferrybox over clear FTP, same vsftpd" \
  --prepare-ours "$(prepare tls)" --prepare-baseline "$(prepare plain)" \
  --check "for f in '$work/files'/*; do cmp -s \"\$f\" '$served/root/tls/'\"\${f##*/}\" && cmp -s \"\$f\" '$served/root/plain/'\"\${f##*/}\" || exit 1; done" \
  -- env FERRYBOX_HOME="$work/tls" "$program" -- env FERRYBOX_HOME="$work/plain" "$program"
