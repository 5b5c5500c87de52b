#!/usr/bin/env bash
# The self-update of the real ferrybox.exe under Wine, from a signed release on a loopback HTTP
# server. The check runs as the tray program has it run: ferrybox.exe as a job process, fed an
# update-check request on its standard input.
#   1. A release whose signature does not match: ferrybox.exe stays as it was, no script is
#      written and nothing is started.
#   2. A good release of another version, made by scripts/release, whose executable is the
#      running one with bytes appended (a PE file runs with an overlay): update.cmd waits for the job process to end,
#      copies the new executable over ferrybox.exe and starts it; the new process's start-up
#      sequence makes the working folders and its one-shot pass writes the day's send log.
# The program folder's name holds a blank, so the script's copy line stands on short paths.
# Wine runs in a prefix of the test's own, stopped at the end with everything it started.
#   self_update.sh RELEASE_EXE SOURCE_DIR PUBLISHER_KEY SITE_PORT OWN_VERSION
set -euo pipefail
exe=$1
source_dir=$2
publisher_key=$3
site_port=$4
own_version=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-self-update.XXXXXX")
server=""
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot --init >/dev/null 2>&1

site="$work/site"
mkdir -p "$site"
# The release goes gzip-encoded, and only to a client whose Accept-Encoding names gzip: the
# update must arrive as the signed bytes through the Windows libcurl's zlib.
/usr/bin/python3 "$source_dir/tests/servers/http_server.py" --port "$site_port" \
  --root "$site" --record "$work/site-requests.txt" --ready-file "$work/site.ready" \
  --gzip ferrybox.tmp \
  >"$work/site.log" 2>&1 &
server=$!
for _ in $(seq 100); do
  [ -s "$work/site.ready" ] && break
  sleep 0.1
done
[ -s "$work/site.ready" ] || {
  echo "the update site did not start on 127.0.0.1:$site_port (set another port with" \
    "-DFERRYBOX_WINDOWS_UPDATE_TEST_PORT):" >&2
  cat "$work/site.log" >&2
  exit 1
}

# Another version than the running one: its last number one up.
published_version="${own_version%.*}.$((${own_version##*.} + 1))"
printf '%s\r\nrelease for the self-update test\r\n' "$published_version" >"$site/stversion.txt"
cp "$exe" "$work/release.exe"
printf 'the release after %s\r\n' "$own_version" >>"$work/release.exe"
cp "$work/release.exe" "$site/ferrybox.tmp"
sign() { minisign -S -s "$publisher_key" -m "$1" >/dev/null; }

fail=0
check() {
  if ! eval "$1"; then
    echo "FAILED: $1" >&2
    fail=1
  fi
}

# A program folder with the running build and a settings file, so that a start without
# arguments makes one pass and ends (no "start with the system" shortcut in this prefix).
new_program_folder() {
  local program=$1
  mkdir -p "$program" "$work/export"
  cp "$exe" "$program/ferrybox.exe"
  printf '%s\r\n' "[GENERAL]" "Dir=$(winepath -w "$work/export")" "TipUpload=0" \
    "SettleSeconds=0" >"$program/data.ini"
}

# The job process of an update check; prints its result line. Backslashes in a request field
# are escaped.
check_for_update() {
  local program=$1
  printf 'kind\tupdate-check\nprogram\t%s\n' "$(winepath -w "$program" | sed 's/\\/\\\\/g')" |
    FERRYBOX_JOB=1 wine "$program/ferrybox.exe"
}

update_log() { cat "$1"/Temp/[0-9][0-9][0-9][0-9][0-9][0-9].txt | tr -d '\r' | sed -E 's/^[0-9.]+ [0-9:]+ //'; }

# ---- 1. A signature that does not match --------------------------------------------------
refused="$work/refused program"
new_program_folder "$refused"
printf 'another build\r\n' >"$work/other"
sign "$work/other"
cp "$work/other.minisig" "$site/ferrybox.tmp.minisig"
result=$(check_for_update "$refused")
check '[ "$result" = "$(printf "update\t0")" ]'
check 'cmp -s "$refused/ferrybox.exe" "$exe"'
check '[ ! -e "$refused/Temp/update.cmd" ] && [ ! -e "$refused/Temp/ferrybox.tmp" ]'
check '[ "$(update_log "$refused")" = "$(printf "%s\n" "===============" \
  " Checked update programm " " Get new version" " error get new version")" ]'
# Nothing started: no start-up sequence made the working folders.
check '[ ! -e "$refused/Logs" ] && [ ! -e "$refused/Sents" ]'

# ---- 2. A good release ---------------------------------------------------------------------
# Made as a publisher makes one, by scripts/release from the release build, its site uploaded.
if ! "$source_dir/scripts/release" "$published_version" --site "http://127.0.0.1:$site_port/" \
  --public-key "${publisher_key%.key}.pub" --secret-key "$publisher_key" --platform windows \
  --windows-program "$work/release.exe" --out "$work/release" >"$work/release.log" 2>&1; then
  cat "$work/release.log" >&2
  exit 1
fi
rm -f "$site"/*
cp "$work/release/windows/"* "$site/"
program="$work/ferry box"
new_program_folder "$program"
result=$(check_for_update "$program")
check '[ "$result" = "$(printf "update\t1")" ]'

# The script runs on after the job process has ended; the new program's pass ends by itself.
replaced() {
  cmp -s "$program/ferrybox.exe" "$site/ferrybox.tmp" && [ -d "$program/ForFTP" ] &&
    compgen -G "$program/Logs/*.txt" >/dev/null
}
for _ in $(seq 600); do
  replaced && break
  sleep 0.2
done
check replaced
check '[ -d "$program/Logs" ] && [ -d "$program/Sents" ] && [ -d "$program/ForEmail" ]'
check '[ "$(update_log "$program")" = "$(printf "%s\n" "===============" \
  " Checked update programm " " Get new version" " OK new version")" ]'
# D, the program folder as the script names it: its short form, with no blank in it, for the
# bare copy line.
short_program=$(sed -n '5s/^"\(.*\)ferrybox.exe"\r$/\1/p' "$program/Temp/update.cmd")
check '[ -n "$short_program" ] && [[ "$short_program" != *" "* ]]'
check '[ "$(winepath -u "$short_program" 2>/dev/null)" -ef "$program" ]'
expected_script=$(printf '%s\r\n' ":Repeat" "del \"${short_program}ferrybox.exe\"" \
  "if exist \"${short_program}ferrybox.exe\" goto Repeat" \
  "copy ${short_program}Temp\\ferrybox.tmp \"${short_program}ferrybox.exe\"" \
  "\"${short_program}ferrybox.exe\"")
check '[ "$(cat "$program/Temp/update.cmd")" = "$expected_script" ]'

if [ "$fail" -ne 0 ]; then
  echo "--- job result: $result" >&2
  echo "--- update.cmd:" >&2
  cat "$program/Temp/update.cmd" >&2 || true
  echo "--- program folder:" >&2
  ls -la "$program" "$program/Temp" >&2 || true
  echo "--- site requests:" >&2
  cat "$work/site-requests.txt" >&2 || true
fi
exit $fail
