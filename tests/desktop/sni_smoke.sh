#!/usr/bin/env bash
# The real program in a session whose panel speaks the StatusNotifierItem protocol (a stand-in
# watcher on a private session bus): its tray icon registers there instead of embedding itself
# in the XEmbed tray (trayer), and the program stays resident with no window shown.
#   sni_smoke.sh FERRYBOX STATUS_NOTIFIER_WATCHER
# Exit 77: a tool is missing (the test counts as skipped).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "$1")
watcher_tool=$(realpath "$2")

for tool in Xvfb trayer xwininfo xprop dbus-daemon dbus-send dbus-monitor dunst; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
# shellcheck source=tests/desktop/x_session.bash
source "$here/x_session.bash"

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-sni-XXXXXX")
program_pid=""
watcher_pid=""
cleanup() {
  local pid
  for pid in "$program_pid" "$watcher_pid"; do
    if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null || true; fi
  done
  x_session_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" TERM INT HUP
fail() { echo "FAIL: $*" >&2; cat "$work/watcher.log" "$work/program.log" >&2 || true; exit 1; }

x_session_start "$work"
x_session_resident_folder "$work" "$binary"
x_session_notifications "$work" || fail "no session bus"
DBUS_SESSION_BUS_ADDRESS=$x_session_bus "$watcher_tool" >"$work/watcher.log" 2>&1 &
watcher_pid=$!
x_session_poll 100 grep -q watching "$work/watcher.log" || fail "the watcher did not start"
# FTP only, to a port that is never served: the start-up pass fails quickly and quietly.
printf '[GENERAL]\r\nIntervalCheck=15\r\nTipUpload=1\r\n[FTP]\r\nServer=127.0.0.1:1\r\n' \
  >"$work/program/data.ini"

x_session_run "$work" "$work/program.log" "$work/program/ferrybox"
program_pid=$x_session_run_pid
x_session_poll 300 grep -q '^registered ' "$work/watcher.log" ||
  fail "the tray icon did not register with the StatusNotifierWatcher"
in_trayer() {
  local panel
  panel=$(xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ { print $1; exit }')
  [ -n "$panel" ] && xwininfo -tree -id "$panel" | grep -q '("ferrybox" "ferrybox")'
}
if in_trayer; then fail "the icon was embedded in the XEmbed tray as well"; fi
kill -0 "$program_pid" 2>/dev/null || fail "the program ended instead of staying resident"
if xwininfo -root -children | grep '("ferrybox" "ferrybox")' | while read -r line; do
  xwininfo -id "${line%% *}" | grep -q 'Map State: IsViewable' && echo shown
done | grep -q shown; then
  fail "a window is shown in the resident run mode"
fi
echo "status notifier smoke test passed"
