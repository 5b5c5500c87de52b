#!/usr/bin/env bash
# FTP: a one-shot pass of the real executable uploading the FTP queue against the curl tool
# uploading the same files over one connection, both to the same vsftpd, started here on
# 127.0.0.1 with its own configuration (anonymous uploads into a temporary folder).
#   bench/ftp_upload.sh [BIG_FILE_MEGABYTES]   (default 256)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${BENCH_BUILD_DIR:?run through bench/run}/ferrybox
big_megabytes=${1:-256}
source bench/lib/vsftpd.bash
vsftpd_folders FTP

mkdir -p "$work/small" "$work/big" "$work/export" "$work/home" "$work/program" \
  "$served/root/ferrybox" "$served/root/curl"
for i in $(seq -w 1 200); do head -c 100000 /dev/urandom >"$work/small/F$i.dbf"; done
head -c $((big_megabytes * 1000 * 1000)) /dev/urandom >"$work/big/F_big.dbf"
chmod 0777 "$served/root/ferrybox" "$served/root/curl"
vsftpd_start "$work" "$served/root"
port=$vsftpd_port

export FERRYBOX_HOME=$work/program HOME=$work/home
# Run as the launching user, vsftpd does not chroot: the anonymous user starts in anon_root, but
# "/" is the machine's root, so ferrybox (which changes to "/" first) gets the absolute folder.

# mode: ferrybox's 1 passive (PASV) or 0 active (PORT). curl always runs in active mode: curl
# 7.88 stalls about 0.2 s after every passive upload to vsftpd (0.5 MB/s for 100 KB files).
measure() {
  local what=$1 folder=$2 mode=$3 pairs=$4 bytes names
  printf '[GENERAL]\r\nDir=%s\r\nTipUpload=1\r\nSettleSeconds=0\r\n[FTP]\r\nServer=127.0.0.1:%s\r\nLogin=anonymous\r\nRemoutDir=%s\r\nPassMode=%s\r\n' \
    "$work/export" "$port" "$served/root/ferrybox" "$mode" >"$work/program/data.ini"
  bytes=$(du -sb --apparent-size "$folder" | cut -f1)
  names=$(cd "$folder" && ls | paste -sd, -)
  # The files go into the export folder once; after each pass they come back from the archive by
  # renaming, so that the pass moves them as it moves what the accounting program writes.
  mkdir -p "$work/program/Sents" && rm -f "$work/program/Sents/"* && cp "$folder/"* "$work/export/"
  /usr/bin/python3 bench/pairs.py --what "$what" --throughput "$bytes" --target "<= 1.05" --pairs "$pairs" \
    --baseline-name "curl -T, active mode, one connection" \
    --prepare-ours "rm -f '$served/root/ferrybox/'* && find '$work/program/Sents' -type f -exec mv -t '$work/export' {} +" \
    --prepare-baseline "rm -f '$served/root/curl/'*" \
    --check "for f in '$folder'/*; do cmp -s \"\$f\" '$served/root/ferrybox/'\"\${f##*/}\" && cmp -s \"\$f\" '$served/root/curl/'\"\${f##*/}\" || exit 1; done" \
    -- "$program" -- curl -sS --ftp-port 127.0.0.1 --user anonymous: -T "$folder/{$names}" "ftp://127.0.0.1:$port/curl/"
}

measure "FTP, one pass, 200 files of 100 KB, active mode" "$work/small" 0 7
measure "FTP, one pass, 200 files of 100 KB, passive mode" "$work/small" 1 7
# One large upload to a server writing into memory varies by a third from run to run, for curl as
# much as for ferrybox: more pairs, so that the median says something.
measure "FTP, one pass, 1 file of $big_megabytes MB, passive mode" "$work/big" 1 15
