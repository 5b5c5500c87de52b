#!/usr/bin/env bash
# FTPS with many small files: a one-shot pass of the real executable uploading 200 files of
# 10 KB over FTPS against the same pass over clear FTP to the same vsftpd (anonymous uploads; TLS
# offered with require_ssl_reuse=YES, not forced, so that both passes meet the same server). What
# FTPS adds per file is a TLS handshake on each data connection that resumes the control
# connection's session. One row runs over a link with the round trip of a line to another town,
# the other on the loopback interface, where that handshake's CPU is all there is to see.
#   bench/ftps_small_files.sh
set -euo pipefail
cd "$(dirname "$0")/.."
program=${BENCH_BUILD_DIR:?run through bench/run}/ferrybox
source bench/lib/vsftpd.bash
vsftpd_folders FTPS

sides=(tls plain far-tls far-plain)
for side in "${sides[@]}"; do mkdir -p "$served/root/$side" && chmod 0777 "$served/root/$side"; done
mkdir -p "$work/files" "$work/home"
for i in $(seq -w 1 200); do head -c 10000 /dev/urandom >"$work/files/F$i.dbf"; done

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
tls_lines=(ssl_enable=YES allow_anon_ssl=YES force_anon_logins_ssl=NO force_anon_data_ssl=NO
  require_ssl_reuse=YES ssl_ciphers=HIGH "rsa_cert_file=$work/server.pem"
  "rsa_private_key_file=$work/server.key")
vsftpd_start "$work" "$served/root" "${tls_lines[@]}"
near_port=$vsftpd_port

# The second pair of rows goes over a slow link: a second vsftpd on ::1, reached through
# delay_link.py on 127.0.0.1, which holds every byte for the one-way delay in each direction. Its
# first port is the control connection's, the others are the server's passive ports.
delay_ms=2
coproc link { exec /usr/bin/python3 bench/lib/delay_link.py --delay-ms "$delay_ms" --ports 41; }
server_pids+=("$link_PID")
read -r _ far_port last_port <&"${link[0]}"
vsftpd_ipv6_port=$far_port vsftpd_start "$work/far" "$served/root" "${tls_lines[@]}" \
  "pasv_min_port=$((far_port + 1))" "pasv_max_port=$last_port"

export HOME=$work/home
# One program folder per side, each with its own export folder and archive.
for side in "${sides[@]}"; do
  mkdir -p "$work/$side/export" "$work/$side/Sents"
  tls=0 && [[ $side == *tls ]] && tls=1
  port=$near_port && [[ $side == far-* ]] && port=$far_port
  printf '[GENERAL]\r\nDir=%s\r\nTipUpload=1\r\nSettleSeconds=0\r\n[FTP]\r\nServer=127.0.0.1:%s\r\nLogin=anonymous\r\nRemoutDir=%s\r\nPassMode=1\r\nTLS=%s\r\nCAFILE=%s\r\n' \
    "$work/$side/export" "$port" "$served/root/$side" "$tls" "$work/ca.pem" >"$work/$side/data.ini"
  cp "$work/files/"* "$work/$side/export/"
done
prepare() {
  echo "rm -f '$served/root/$1/'* && find '$work/$1/Sents' -type f -exec mv -t '$work/$1/export' {} +"
}
# compare TLS_SIDE PLAIN_SIDE WHAT TARGET BASELINE
compare() {
  /usr/bin/python3 bench/pairs.py --what "$3" --target "$4" --pairs 7 --baseline-name "$5" \
    --prepare-ours "$(prepare "$1")" --prepare-baseline "$(prepare "$2")" \
    --check "for f in '$work/files'/*; do cmp -s \"\$f\" '$served/root/$1/'\"\${f##*/}\" && cmp -s \"\$f\" '$served/root/$2/'\"\${f##*/}\" || exit 1; done" \
    -- env FERRYBOX_HOME="$work/$1" "$program" -- env FERRYBOX_HOME="$work/$2" "$program"
}

compare far-tls far-plain \
  "FTPS, one pass, 200 files of 10 KB, passive mode, over a link of $((2 * delay_ms)) ms round trip" \
  "<= 1.5" "ferrybox over clear FTP, same vsftpd, same link"
# On the loopback interface a file's own round trips cost next to nothing, and what remains is the
# CPU of a TLS handshake per data connection on both ends, taking turns on the same cores.
compare tls plain "FTPS, one pass, 200 files of 10 KB, passive mode, loopback (no target)" "" \
  "ferrybox over clear FTP, same vsftpd"
