#!/usr/bin/env bash
# Authenticode signatures of ferrybox.exe and ferrybox.msi by scripts/authenticode, with a test
# CA and a code-signing certificate made here (PKCS#12 with a password, given once through the
# environment and once through a file):
#   - both signatures verify against the test CA (osslsigncode verify);
#   - they do not verify against the system's CAs alone, nor after one byte of the file changed;
#   - a wrong password signs nothing and leaves the file as it was.
#   authenticode.sh FERRYBOX_EXE FERRYBOX_MSI SOURCE_DIR
set -euo pipefail
exe=$1
msi=$2
source_dir=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-authenticode.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

cat >openssl.cnf <<'CONFIG'
[req]
distinguished_name = dn
[dn]
[ca]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
[publisher]
basicConstraints = critical, CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
CONFIG
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
  -subj "/CN=ferrybox test CA" -config openssl.cnf -extensions ca 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout publisher.key -out publisher.csr \
  -subj "/CN=ferrybox test publisher" -config openssl.cnf 2>/dev/null
openssl x509 -req -in publisher.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
  -out publisher.pem -extfile openssl.cnf -extensions publisher 2>/dev/null
printf 'test p12 password\n' >p12.pass
openssl pkcs12 -export -in publisher.pem -inkey publisher.key -certfile ca.pem \
  -out publisher.p12 -passout file:p12.pass

cp "$exe" ferrybox.exe
cp "$msi" ferrybox.msi
cp "$exe" unsigned.exe
export FERRYBOX_SIGN_PKCS12="$work/publisher.p12" FERRYBOX_SIGN_CA="$work/ca.pem"

fail=0
check() {
  if ! eval "$1"; then
    echo "FAILED: $1" >&2
    fail=1
  fi
}
sign() { "$source_dir/scripts/authenticode" "$@" >/dev/null; }
verified() { osslsigncode verify "$@" >verify.log 2>&1; }

check 'FERRYBOX_SIGN_PASSWORD="test p12 password" sign ferrybox.exe'
check 'FERRYBOX_SIGN_PASSWORD_FILE="$work/p12.pass" sign ferrybox.msi'
check 'verified -CAfile ca.pem -in ferrybox.exe'
check 'verified -CAfile ca.pem -in ferrybox.msi'
check 'grep -q "ferrybox test publisher" verify.log'
check '! verified -CAfile /etc/ssl/certs/ca-certificates.crt -in ferrybox.exe'

# One byte of the program's code changed after signing.
cp ferrybox.exe changed.exe
offset=$(($(stat -c %s changed.exe) / 3))
printf '\x5a' | dd of=changed.exe bs=1 seek="$offset" conv=notrunc status=none
check '! cmp -s ferrybox.exe changed.exe'
check '! verified -CAfile ca.pem -in changed.exe'

check '! FERRYBOX_SIGN_PASSWORD="wrong" sign unsigned.exe 2>/dev/null'
check 'cmp -s unsigned.exe "$exe" && [ ! -e unsigned.exe.signed ]'
exit $fail
