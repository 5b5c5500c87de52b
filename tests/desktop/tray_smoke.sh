#!/usr/bin/env bash
# The real program on a private X display with a tray host (Xvfb + trayer) and a notification
# service (dunst on a private session bus): it starts resident, holds the single-instance lock,
# puts its icon into the notification area, opens its menu on a right click, sends its reminder
# to the notification service at the first reminder tick (a minute after the start), and ends on
# SIGTERM. Servers are closed loopback ports; nothing leaves the machine.
#   tray_smoke.sh FERRYBOX [SCREEN_GRAB SHOT_DIR]
# With SCREEN_GRAB and SHOT_DIR it also stores PNG pictures of the three tabs, the tray menu, the
# close prompt, the About box, the reminder notification, the send log's window and the failure
# mark on the tray icon with its hint.
# Exit 77: a tool is missing (the test counts as skipped).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "$1")
grab=${2:-}
shots=${3:-}

for tool in Xvfb trayer xwininfo xprop xdotool flock iconv dbus-daemon dbus-send dbus-monitor dunst; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
# shellcheck source=tests/desktop/x_session.bash
source "$here/x_session.bash"

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-smoke-XXXXXX")
program_pid=""
cleanup() {
  if [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null; then wait "$program_pid" 2>/dev/null || true; fi
  x_session_stop
  rm -rf "$work"
}
trap cleanup EXIT
# A run ended from outside (a test timeout, Ctrl+C) still takes its X server along.
trap "exit 1" TERM INT HUP
fail() { echo "FAIL: $*" >&2; [ -f "$work/program.log" ] && cat "$work/program.log" >&2; exit 1; }

x_session_start "$work"

# Resident start: data.ini present, no /SETUP, the first instance, the autostart entry present;
# the start-up pass finds a file, tries both channels (closed ports) and queues it for the next.
x_session_resident_folder "$work" "$binary"
x_session_notifications "$work" || fail "no notification service"
folder=$work/program
# data.ini is a Windows-1251 file; 00:00:00 and one minute bring the balloon at the first tick.
# The FTP channel goes over SFTP with a pinned key, so that the FTP tab's picture shows its fields.
iconv -f UTF-8 -t CP1251 >"$folder/data.ini" <<EOF
[GENERAL]
Dir=$work/export
IntervalCheck=15
TimeMess=00:00:00
IntervalMess=1
Message=Сегодня файлы ещё не отправлялись.
TipUpload=2
[SMTP]
TO=office@example.org
FROM=branch@example.org
SERVER=127.0.0.1
LOGIN=branch@example.org
AU=1
SSL=1
[FTP]
Server=127.0.0.1:1
Login=branch
RemoutDir=/incoming
PassMode=1
Protocol=sftp
HostKey=SHA256:dpLDrTVAu4A8Ags67mbNiIcSMjTqDG5xQ8Ct1z/0Me0
EOF

x_session_run "$work" "$work/program.log" "$folder/ferrybox"
program_pid=$x_session_run_pid

alive() { kill -0 "$program_pid" 2>/dev/null; }
# The program's mapped windows that sit directly on the root window (menu, balloon, settings
# window); Qt keeps some of them as unmapped X windows once they are closed.
top_windows() {
  local line
  xwininfo -root -children | grep '("ferrybox" "ferrybox")' | while read -r line; do
    xwininfo -id "${line%% *}" | grep -q 'Map State: IsViewable' && echo "$line"
  done
  return 0
}
tray_icon() {
  local panel
  panel=$(xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ { print $1; exit }')
  [ -n "$panel" ] && xwininfo -tree -id "$panel" | grep '("ferrybox" "ferrybox")'
}
# "WIDTHxHEIGHT+X+Y  +ABSX+ABSY" of an xwininfo line as "ABSX ABSY WIDTH HEIGHT".
geometry() { awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) { split($i, s, /[x+]/); split($(i+1), a, "+"); print a[2], a[3], s[1], s[2]; exit } }'; }
# Saves the part of the screen that holds both boxes "X Y W H", with a margin.
shoot() {
  local name=$1 first=$2 second=$3
  [ -n "$shots" ] || return 0
  read -r x1 y1 w1 h1 <<<"$first"
  read -r x2 y2 w2 h2 <<<"$second"
  local left=$((x1 < x2 ? x1 : x2)) top=$((y1 < y2 ? y1 : y2))
  local right=$((x1 + w1 > x2 + w2 ? x1 + w1 : x2 + w2))
  local bottom=$((y1 + h1 > y2 + h2 ? y1 + h1 : y2 + h2))
  left=$((left > 8 ? left - 8 : 0))
  top=$((top > 8 ? top - 8 : 0))
  "$grab" "$shots/$name.png" "$left" "$top" $((right + 8 - left)) $((bottom + 8 - top))
}

x_session_poll 100 tray_icon || fail "no tray icon in the notification area"
alive || fail "the program ended instead of staying resident"
if flock -n "$work/runtime/Duzozarerad.lock" true; then fail "the single-instance lock is not held"; fi
for dir in Logs Sents ForEmail ForFTP; do [ -d "$folder/$dir" ] || fail "no $dir folder"; done
[ -z "$(top_windows)" ] || fail "a window is shown in the resident run mode"
# (Port 1 is never served, so the FTP copy stays queued whatever else runs on this machine.)
queued() { [ -f "$folder/ForFTP/F1.TXT" ] && compgen -G "$folder/Logs/*.txt"; }
x_session_poll 300 queued || fail "the start-up pass did not queue the export folder's file"
[ ! -e "$work/export/F1.TXT" ] || fail "the queued file is still in the export folder"
# The pass recorded today as a day with files, which silences the reminder; a hand edit brings
# it back at every tick (and the program, which watches data.ini, takes the edit). The edit waits
# for the last write of the pass, the tray program's count of the failed FTP delivery: a hand
# edit made between the pass's own write and that one could be written over, and the reminder
# would never come.
x_session_poll 300 eval "grep -q 'FTPFailures=1' '$folder/data.ini'" ||
  fail "the failed start-up pass was not counted"
sed -i 's/^IS=1/IS=0/' "$folder/data.ini"
# The pass ran in a job process: the resident program never maps the network libraries.
if grep -q 'libcurl' "/proc/$program_pid/maps"; then fail "the resident program loaded libcurl"; fi

icon=$(tray_icon | geometry)
read -r icon_x icon_y icon_w icon_h <<<"$icon"
menu_open() { [ -n "$(top_windows)" ]; }
menu_closed() { [ -z "$(top_windows)" ]; }
open_menu() {
  xdotool mousemove $((icon_x + icon_w / 2)) $((icon_y + icon_h / 2)) click 3
  x_session_poll 50 menu_open || fail "no menu after a right click"
}
open_menu
shoot tray-menu "$(top_windows | head -1 | geometry)" "$icon"
xdotool key Escape
x_session_poll 50 menu_closed || fail "the menu stayed open after Escape"

# The program's windows other than the settings window: a menu, a box, the fallback balloon.
other_windows() { top_windows | grep -v '"ferrybox [0-9]'; }
if [ -n "$shots" ]; then
  # Two more passes by Send (the default item), before any edit in the window, make three failed
  # passes in a row: the icon wears the failure mark and the notice comes once.
  for pass in 1 2 3; do
    if [ "$pass" -gt 1 ]; then
      open_menu
      xdotool key Down Return
    fi
    x_session_poll 300 eval "grep -q 'FTPFailures=$pass' '$folder/data.ini'" ||
      fail "the failed pass $pass was not counted"
  done
  alerted() { grep -q 'Неудачных отправок на FTP подряд: 3' "$work/notifications.log"; }
  x_session_poll 100 alerted || fail "no notice of the failing channel"
  grep -q 'string "Файлы не отправлены"' "$work/notifications.log" ||
    fail "the failure notice lacks its Russian title"
  notice_window() {
    xwininfo -root -children | grep -i '"dunst"' | while read -r line; do
      xwininfo -id "${line%% *}" | grep -q 'Map State: IsViewable' && echo "$line"
    done
    return 0
  }
  x_session_poll 50 eval '[ -n "$(notice_window)" ]' || fail "dunst showed no failure notice"
  sleep 0.3
  notice=$(notice_window | head -1 | geometry)
  shoot failure-notification "$notice" "$notice"
  # The notice goes before the next pictures; the passes found files, so the reminder's day
  # record is edited back as above.
  DBUS_SESSION_BUS_ADDRESS=$x_session_bus dunstctl close-all
  sed -i 's/^IS=1/IS=0/' "$folder/data.ini"
  # Settings (the third item) shows the window, titled with the version; Ctrl+Tab goes through
  # the tabs.
  settings_window() { top_windows | grep '"ferrybox [0-9]'; }
  open_menu
  xdotool key Down Down Down Return
  x_session_poll 50 settings_window || fail "Settings showed no window"
  window=$(settings_window | geometry)
  xdotool windowfocus "$(settings_window | awk '{ print $1 }')"
  for tab in general email ftp; do
    sleep 0.3  # the tab is drawn after the key
    shoot "settings-$tab" "$window" "$window"
    xdotool key ctrl+Tab
  done
  # An edit on the first tab (Tab three times from the tab bar reaches the folder box), then
  # Exit: the close prompt asks in Russian; Escape is its Cancel and the program stays.
  xdotool key Tab Tab Tab
  xdotool type --delay 20 x
  # The folder named now does not exist: the window marks it before any Save.
  sleep 0.3
  window=$(settings_window | geometry)
  shoot settings-missing-folder "$window" "$window"
  open_menu
  xdotool key Down Down Down Down Down Return
  x_session_poll 50 other_windows || fail "Exit with an edit brought no close prompt"
  sleep 0.3
  shoot close-prompt "$(other_windows | head -1 | geometry)" "$window"
  xdotool key Escape
  x_session_poll 50 eval '[ -z "$(other_windows)" ]' || fail "the close prompt stayed after Escape"
  alive || fail "Cancel in the close prompt ended the program"
  # The edit undone, Alt+C (the key of "С" in an English layout) saves, and the window says so.
  xdotool windowfocus "$(settings_window | awk '{ print $1 }')"
  xdotool key ctrl+z alt+c
  sleep 0.5
  window=$(settings_window | geometry)
  shoot settings-saved "$window" "$window"
  # About (the fourth item); Enter presses its default button.
  open_menu
  xdotool key Down Down Down Down Return
  x_session_poll 50 other_windows || fail "About showed no box"
  sleep 0.3
  about=$(other_windows | head -1 | geometry)
  shoot about-box "$about" "$about"
  xdotool key Return
  x_session_poll 50 eval '[ -z "$(other_windows)" ]' || fail "the About box stayed after Enter"
  # Log (the second item) shows today's send log, written by the start-up pass; Escape closes it.
  open_menu
  xdotool key Down Down Return
  x_session_poll 50 other_windows || fail "Log showed no window"
  sleep 0.5
  log_window=$(other_windows | head -1)
  shoot log-window "$(geometry <<<"$log_window")" "$(geometry <<<"$log_window")"
  xdotool windowfocus "${log_window%% *}" key Escape
  x_session_poll 50 eval '[ -z "$(other_windows)" ]' || fail "the log window stayed after Escape"
fi

# The reminder goes to the session's notification service, not to a balloon of the program's.
reminded() { grep -q 'string "Внимание!!!"' "$work/notifications.log"; }
x_session_poll 900 reminded || fail "no reminder at the notification service"
grep -q 'string "Сегодня файлы ещё не отправлялись."' "$work/notifications.log" ||
  fail "the notification lacks the reminder's text"
grep -A1 '"urgency"' "$work/notifications.log" | grep -q 'byte 1' || fail "the reminder's urgency is not normal"
grep -q 'int32 20000' "$work/notifications.log" || fail "the reminder does not last 20 s"
[ -z "$(other_windows)" ] || fail "a tray balloon came beside the notification"
if [ -n "$shots" ]; then
  x_session_poll 50 eval '[ -n "$(notice_window)" ]' || fail "dunst showed no notification"
  sleep 0.3
  notice=$(notice_window | head -1 | geometry)
  shoot reminder-notification "$notice" "$notice"
  # The failure mark stays on the icon; the hint over it names the channel.
  # The pointer comes from elsewhere, so that the icon sees it enter.
  xdotool mousemove 0 0 sleep 0.3 mousemove $((icon_x + icon_w / 2 - 1)) $((icon_y + icon_h / 2))
  xdotool sleep 0.2 mousemove $((icon_x + icon_w / 2)) $((icon_y + icon_h / 2))
  x_session_poll 50 other_windows || fail "no hint over the tray icon"
  sleep 0.5
  shoot tray-alert "$(other_windows | head -1 | geometry)" "$icon"
fi

alive || fail "the program ended during the run"
kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 143 ] || fail "ended with status $status instead of by SIGTERM"
echo "tray smoke test passed"
