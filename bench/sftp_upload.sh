#!/usr/bin/env bash
# SFTP: a one-shot pass of the real executable uploading the FTP queue over SFTP against the curl
# tool uploading the same files over one SSH connection, both to the same OpenSSH sshd started
# here on 127.0.0.1 (tests/servers/sshd_server.py: its own host key and account, internal-sftp),
# both pinning the server's key by its SHA-256. The account needs root.
#   bench/sftp_upload.sh [BIG_FILE_MEGABYTES] [SMALL_FILES]   (default 256 and 200)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${BENCH_BUILD_DIR:?run through bench/run}/ferrybox
big_megabytes=${1:-256}
small_files=${2:-200}
user=ferrybox-sftp
password=Sftp-Pass-1
if [ "$(id -u)" -ne 0 ] || [ ! -x /usr/sbin/sshd ]; then
  echo "| SFTP: needs root and /usr/sbin/sshd (openssh-server) | | | |"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-bench-XXXXXX")
served=$(mktemp -d /dev/shm/ferrybox-bench-XXXXXX 2>/dev/null || mktemp -d "$work/served-XXXXXX")
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work" "$served"
}
trap cleanup EXIT
chmod 0755 "$work" "$served"

ssh-keygen -q -t ed25519 -N "" -f "$work/host_key"
: >"$work/authorized_keys"
host_key=$(ssh-keygen -lf "$work/host_key.pub" | cut -d' ' -f2)
/usr/bin/python3 tests/servers/sshd_server.py --ready-file "$work/sshd.ready" --user "$user" \
  --password "$password" --host-key "$work/host_key" --authorized-keys "$work/authorized_keys" \
  >"$work/sshd_server.log" 2>&1 &
server_pid=$!
for _ in $(seq 200); do [ -s "$work/sshd.ready" ] && break; sleep 0.05; done
port=$(head -n1 "$work/sshd.ready")

mkdir -p "$work/small" "$work/big" "$work/export" "$work/home" "$work/program" \
  "$served/ferrybox" "$served/curl"
for i in $(seq -w 1 "$small_files"); do head -c 100000 /dev/urandom >"$work/small/F$i.dbf"; done
head -c $((big_megabytes * 1000 * 1000)) /dev/urandom >"$work/big/F_big.dbf"
chown "$user" "$served/ferrybox" "$served/curl"
export FERRYBOX_HOME=$work/program HOME=$work/home
# FTP/PASSWORD in its stored form: each byte XORed with the build's key from its second character
# on, as three decimal digits.
key=$(sed -n 's/.*kPasswordKey\[\] = "\(.*\)";/\1/p' "$BENCH_BUILD_DIR/generated/build_config.h")
encoded=$(/usr/bin/python3 -c 'import sys; p, k = sys.argv[1:]; print("".join("%03d" % (ord(c) ^ ord(k[(i + 1) % len(k)])) for i, c in enumerate(p)))' "$password" "$key")

measure() {
  local what=$1 folder=$2 pairs=$3 bytes names
  printf '[GENERAL]\r\nDir=%s\r\nTipUpload=1\r\nSettleSeconds=0\r\n[FTP]\r\nServer=127.0.0.1:%s\r\nLogin=%s\r\nPASSWORD=%s\r\nRemoutDir=%s\r\nProtocol=sftp\r\nHostKey=%s\r\n' \
    "$work/export" "$port" "$user" "$encoded" "$served/ferrybox" "$host_key" >"$work/program/data.ini"
  bytes=$(du -sb --apparent-size "$folder" | cut -f1)
  names=$(cd "$folder" && ls | paste -sd, -)
  mkdir -p "$work/program/Sents" && rm -f "$work/program/Sents/"* && cp "$folder/"* "$work/export/"
  /usr/bin/python3 bench/pairs.py --what "$what" --throughput "$bytes" --target "<= 1.1" --pairs "$pairs" \
    --baseline-name "curl -T sftp://, one connection, same key pinned" \
    --prepare-ours "rm -f '$served/ferrybox/'* && find '$work/program/Sents' -type f -exec mv -t '$work/export' {} +" \
    --prepare-baseline "rm -f '$served/curl/'*" \
    --check "for f in '$folder'/*; do cmp -s \"\$f\" '$served/ferrybox/'\"\${f##*/}\" && cmp -s \"\$f\" '$served/curl/'\"\${f##*/}\" || exit 1; done" \
    -- "$program" -- curl -sS --user "$user:$password" --hostpubsha256 "${host_key#SHA256:}" \
    -T "$folder/{$names}" "sftp://127.0.0.1:$port$served/curl/"
}

measure "SFTP, one pass, $small_files files of 100 KB" "$work/small" 7
measure "SFTP, one pass, 1 file of $big_megabytes MB" "$work/big" 9
