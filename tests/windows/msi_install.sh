#!/usr/bin/env bash
# The per-user installer under Wine, in a fresh prefix of the test's own:
#   1. msiexec /i /qn with SETTINGS naming a branch's data.ini: the program lands in
#      %LOCALAPPDATA%\Programs\ferrybox\ with the settings copied beside it, the Start-menu
#      shortcut and the "Apps and features" entry (version, publisher, icon) are there, and the
#      installed program makes a one-shot delivery to the loopback FTP and SMTP servers.
#   2. A package of the next version (the fourth number one up, which Windows Installer does not
#      compare) replaces it in place: one entry, the new program, data.ini as it was even though
#      SETTINGS names another file.
#   3. msiexec /x removes the program and the shortcut; data.ini, the logs and the archive stay.
#   4. A SETTINGS name with % in it is refused before anything is installed.
#   msi_install.sh FERRYBOX_MSI FERRYBOX_EXE SOURCE_DIR PASSWORD_KEY VERSION BUILD_MSI...
# BUILD_MSI is the command that makes a package (cmake/BuildMsi.cmake without EXE, VERSION and
# OUTPUT).
set -euo pipefail
msi=$1
exe=$2
source_dir=$3
password_key=$4
version=$5
shift 5
build_msi=("$@")
servers_dir="$source_dir/tests/servers"

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-msi.XXXXXX")
source "$source_dir/tests/windows/loopback_delivery.sh"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  stop_loopback_servers
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot --init >/dev/null 2>&1
system_path() { winepath -w "$1"; }
msiexec() { wine msiexec "$@" /qn; }
installed_products() { wine uninstaller --list | tr -d '\r' | grep -c '|||ferrybox$' || true; }

local_app_data=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')")
app_data=$(winepath -u "$(wine cmd /c echo %APPDATA% | tr -d '\r')")
program="$local_app_data/Programs/ferrybox"
shortcut="$app_data/Microsoft/Windows/Start Menu/Programs/ferrybox.lnk"

start_loopback_servers
export_dir="$work/export"
mkdir -p "$export_dir" "$work/share"
write_delivery_settings "$work/share/branch.ini" "$export_dir"
printf '[GENERAL]\r\nDir=C:\\elsewhere\r\n' >"$work/share/other.ini"

# 1. A silent install with the branch's settings, then one pass of the installed program.
msiexec /i "$(system_path "$msi")" "SETTINGS=$(system_path "$work/share/branch.ini")"
check 'cmp -s "$program/ferrybox.exe" "$exe"'
check 'cmp -s "$program/data.ini" "$work/share/branch.ini"'
check '[ -f "$shortcut" ]'
check '[ "$(installed_products)" -eq 1 ]'
uninstall_keys() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s | tr -d '\r'
}
entry=$(uninstall_keys | grep -A30 'DisplayName *REG_SZ *ferrybox$' || true)
check 'grep -q "DisplayVersion *REG_SZ *$version$" <<<"$entry"'
check 'grep -q "Publisher *REG_SZ *." <<<"$entry"'
icon=$(wine reg query 'HKCU\Software\Microsoft\Installer\Products' /s | tr -d '\r' |
  sed -n 's/.*ProductIcon *REG_SZ *//p' | head -n 1)
check '[ -n "$icon" ] && [ -s "$(winepath -u "$icon")" ]'

sent_name="F0112.dbf"
printf 'ledger\r\n' >"$export_dir/$sent_name"
status=0
(cd "$work" && wine "$program/ferrybox.exe") || status=$?
check '[ "$status" -eq 0 ]'
check 'cmp -s "$work/ftp-root/incoming/$sent_name" <(printf "ledger\r\n")'
check '[ "$(ls "$work/mail" | wc -l)" -eq 1 ]'
check '[ -f "$program/Sents/$sent_name" ] && [ -n "$(ls "$program/Logs")" ]'
# The pass recorded its day in data.ini: the office's settings from now on.
cp "$program/data.ini" "$work/data.ini"

# 2. The next release's package, whose program is this one with bytes appended.
next_version="${version%.*}.$((${version##*.} + 1))"
cp "$exe" "$work/next.exe"
printf 'the release after %s\r\n' "$version" >>"$work/next.exe"
"${build_msi[@]}" -DEXE="$work/next.exe" -DVERSION="$next_version" -DOUTPUT="$work/next.msi" \
  -P "$source_dir/cmake/BuildMsi.cmake" >/dev/null
msiexec /i "$(system_path "$work/next.msi")" "SETTINGS=$(system_path "$work/share/other.ini")"
check 'cmp -s "$program/ferrybox.exe" "$work/next.exe"'
check 'cmp -s "$program/data.ini" "$work/data.ini"'
check '[ "$(installed_products)" -eq 1 ]'
check 'uninstall_keys | grep -q "DisplayVersion *REG_SZ *$next_version$"'
check '[ -f "$shortcut" ] && [ -f "$program/Sents/$sent_name" ]'

# 3. Uninstall: the program goes, the office's files stay.
msiexec /x "$(system_path "$work/next.msi")"
check '[ ! -e "$program/ferrybox.exe" ] && [ ! -e "$shortcut" ]'
check 'cmp -s "$program/data.ini" "$work/data.ini"'
check '[ -f "$program/Sents/$sent_name" ] && [ -n "$(ls "$program/Logs")" ]'
check '[ "$(installed_products)" -eq 0 ]'

# 4. A settings name the command interpreter would expand.
cp "$work/share/branch.ini" "$work/share/100%.ini"
status=0
msiexec /i "$(system_path "$msi")" "SETTINGS=$(system_path "$work/share/100%.ini")" || status=$?
check '[ "$status" -ne 0 ] && [ ! -e "$program/ferrybox.exe" ]'
check '[ "$(installed_products)" -eq 0 ]'
exit $fail
