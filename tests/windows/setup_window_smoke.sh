#!/usr/bin/env bash
# ferrybox.exe /SETUP under Wine on a private X display with a tray host (Xvfb + trayer): the
# settings window shows, titled with the version, its icon docks in the notification area (Wine's
# tray speaks XEMBED to trayer), a second start leaves the first one alone (the named mutex makes
# it a one-shot pass), and the program stays until it is ended. The servers are closed loopback
# ports; nothing leaves the machine.
#   setup_window_smoke.sh FERRYBOX_EXE SOURCE_DIR [SCREEN_GRAB_EXE SHOT_DIR]
# With SCREEN_GRAB_EXE and SHOT_DIR it stores the window's picture as SHOT_DIR/windows-settings.png.
# Wine runs in a prefix of its own: the named mutex of a ferrybox.exe in another test's prefix
# must not make this start a second instance. Exit 77: a tool is missing (the test is skipped).
set -euo pipefail
exe=$(realpath "$1")
source_dir=$2
grab=${3:-}
shots=${4:-}

for tool in Xvfb trayer xwininfo xprop xdotool wine iconv; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
# shellcheck source=tests/desktop/x_session.bash
source "$source_dir/tests/desktop/x_session.bash"

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-winsmoke.XXXXXX")
program_pid=""
cleanup() {
  if [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null; then wait "$program_pid" 2>/dev/null || true; fi
  # Whatever the program started in this prefix (its job processes, Wine's tray) ends with it.
  wineserver -k 2>/dev/null || true
  x_session_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" TERM INT HUP
fail() {
  echo "FAIL: $*" >&2
  cat "$work/program.log" >&2 2>/dev/null || true
  echo "windows on the display:" >&2
  xwininfo -root -children 2>/dev/null | grep '"' >&2 || true
  exit 1
}

# The display comes first: the prefix's desktop process, started by wineboot, keeps the display
# it was started with, and without one every window of the program fails.
x_session_start "$work"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot --init >/dev/null 2>&1
# Windows' dialog font (MS Shell Dlg is Tahoma): Debian ships Wine's own copy apart, and without
# it in the prefix Wine draws no text in line edits.
cp /usr/share/wine/fonts/tahoma*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
program="$work/program"
mkdir -p "$program" "$work/export"
cp "$exe" "$program/ferrybox.exe"
iconv -f UTF-8 -t CP1251 <<EOF | sed 's/$/\r/' >"$program/data.ini"
[GENERAL]
Dir=$(winepath -w "$work/export")
IntervalCheck=15
TipUpload=2
[SMTP]
TO=office@example.org
FROM=branch@example.org
SERVER=127.0.0.1:1
[FTP]
Server=127.0.0.1:1
Login=branch
RemoutDir=incoming
PassMode=1
EOF

wine "$program/ferrybox.exe" /SETUP >"$work/program.log" 2>&1 &
program_pid=$!
alive() { kill -0 "$program_pid" 2>/dev/null; }

# Wine names an X window after its Windows title; the settings window's title carries the version.
settings_window() {
  local line
  xwininfo -root -children | grep '"ferrybox [0-9]' | while read -r line; do
    xwininfo -id "${line%% *}" | grep -q 'Map State: IsViewable' && echo "$line"
  done
  return 0
}
shown() { [ -n "$(settings_window)" ]; }
x_session_poll 600 shown || fail "no settings window"
# Anything docked in trayer's panel is a tray icon: the panel holds nothing of its own.
tray_icon() {
  local panel
  panel=$(xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ { print $1; exit }')
  [ -n "$panel" ] && xwininfo -tree -id "$panel" | grep -Eq '^ +[1-9][0-9]* child'
}
x_session_poll 300 tray_icon || fail "no tray icon in the notification area"
for dir in Logs Sents ForEmail ForFTP Temp; do [ -d "$program/$dir" ] || fail "no $dir folder"; done

# A second start finds the named mutex taken: one pass of its own, then it ends, and the first
# one stays.
status=0
timeout 120 wine "$program/ferrybox.exe" >"$work/second.log" 2>&1 || status=$?
[ "$status" -ne 124 ] || fail "the second start stayed instead of ending after its pass"
alive || fail "the first instance ended when the second one started"
[ -n "$(settings_window)" ] || fail "the settings window went away"

if [ -n "$grab" ] && [ -n "$shots" ]; then
  sleep 1  # the window is drawn after it is mapped
  read -r x y width height < <(settings_window | head -1 | awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { split($i, s, /[x+]/); split($(i+1), a, "+"); print a[2], a[3], s[1], s[2]; exit } }')
  wine "$grab" "$(winepath -w "$shots/windows-settings.png")" "$x" "$y" "$width" "$height" ||
    fail "the screen grab failed"
fi
echo "settings window: $(settings_window | head -1)"
