# A private X display with a notification area, for runs of the real program: sourced by
# tests/desktop/tray_smoke.sh and bench/idle.sh. Xvfb listens on no TCP port.
#   x_session_start WORK_DIR   sets DISPLAY; x_session_stop ends what it started.
#   x_session_resident_folder WORK_DIR BINARY   a program folder for a resident start
#   x_session_run WORK_DIR LOG COMMAND...       a program in the background in that session
#   x_session_notifications WORK_DIR   a private session bus with a notification service
#     (dunst); programs started after it get that bus, and every notice sent there is logged
#     in WORK_DIR/notifications.log

x_session_xvfb_pid=""
x_session_trayer_pid=""
x_session_bus=""
x_session_bus_pid=""
x_session_dunst_pid=""
x_session_monitor_pid=""

# Polls until the command succeeds; false after about $1 tenths of a second. The helpers here
# wait up to 30 s: a machine busy with parallel builds starts an X server or trayer slowly.
x_session_poll() {
  local tenths=$1
  shift
  local i
  for ((i = 0; i < tenths; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

x_session_has_panel() { xwininfo -root -tree | grep -q '"panel": ("panel" "trayer")'; }

x_session_start() {
  local work=$1
  # Xvfb picks a free display number itself and writes it once it accepts clients, so runs
  # side by side never race for one.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  x_session_xvfb_pid=$!
  x_session_poll 300 grep -q '[0-9]' "$work/display" || { echo "Xvfb did not start" >&2; return 1; }
  DISPLAY=":$(tr -dc 0-9 <"$work/display")"
  export DISPLAY
  x_session_poll 300 xprop -root || { echo "Xvfb did not start" >&2; return 1; }
  # The tray host comes first, so the program finds a notification area when it starts.
  trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true \
    >"$work/trayer.log" 2>&1 &
  x_session_trayer_pid=$!
  x_session_poll 300 x_session_has_panel || { echo "trayer did not start" >&2; return 1; }
}

x_session_stop() {
  local pid
  for pid in "$x_session_monitor_pid" "$x_session_dunst_pid" "$x_session_bus_pid" \
    "$x_session_trayer_pid" "$x_session_xvfb_pid"; do
    [ -n "$pid" ] || continue
    if kill "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null || true; fi
  done
  x_session_monitor_pid=""
  x_session_dunst_pid=""
  x_session_bus_pid=""
  x_session_bus=""
  x_session_trayer_pid=""
  x_session_xvfb_pid=""
}

x_session_has_notifications() {
  DBUS_SESSION_BUS_ADDRESS=$x_session_bus dbus-send --session --print-reply \
    --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.Notifications | grep -q 'boolean true'
}

x_session_notifications() {
  local work=$1
  # A bus of this session's own: nothing reaches the caller's desktop, and no service file
  # starts anything on demand; it lets dbus-monitor watch the notices.
  cat >"$work/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work/runtime</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  mkdir -p "$work/runtime"
  chmod 700 "$work/runtime"
  dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=3 3>"$work/bus" \
    >"$work/bus.log" 2>&1 &
  x_session_bus_pid=$!
  x_session_poll 300 grep -q . "$work/bus" || { echo "dbus-daemon did not start" >&2; return 1; }
  x_session_bus=$(head -1 "$work/bus")
  cat >"$work/dunstrc" <<'EOF'
[global]
    font = DejaVu Sans 10
    width = 320
    origin = top-right
    offset = 12x12
    frame_width = 1
    frame_color = "#7a7a7a"
    icon_position = off
    format = "<b>%s</b>\n%b"
[urgency_low]
    background = "#eeeeee"
    foreground = "#202020"
[urgency_normal]
    background = "#fdf6d8"
    foreground = "#202020"
EOF
  DBUS_SESSION_BUS_ADDRESS=$x_session_bus dunst -config "$work/dunstrc" >"$work/dunst.log" 2>&1 &
  x_session_dunst_pid=$!
  x_session_poll 300 x_session_has_notifications || { echo "dunst did not start" >&2; return 1; }
  DBUS_SESSION_BUS_ADDRESS=$x_session_bus dbus-monitor \
    "interface='org.freedesktop.Notifications',member='Notify'" >"$work/notifications.log" 2>&1 &
  x_session_monitor_pid=$!
}

# WORK_DIR/program with a copy of BINARY, a home, config and runtime folder of its own, and the
# autostart entry, so that a start with a data.ini there is resident. The export folder
# WORK_DIR/export holds one file: the start-up pass tries both channels and queues it.
x_session_resident_folder() {
  local work=$1 binary=$2
  mkdir -p "$work/program" "$work/home" "$work/config/autostart" "$work/runtime" "$work/export"
  chmod 700 "$work/runtime"
  cp "$binary" "$work/program/ferrybox"
  # A portable copy: the desktop module, where the build has one, lies beside the executable.
  local module
  for module in "$(dirname "$binary")"/ferrybox-desktop-*.so; do
    if [ -e "$module" ]; then cp "$module" "$work/program/"; fi
  done
  touch "$work/config/autostart/ferrybox.desktop"
  echo "day's entries" >"$work/export/F1.TXT"
}

# Starts COMMAND in the background with WORK_DIR's home, config and runtime folders, none of
# the caller's session bus or program folder (the session's own bus, if it has one), output
# appended to LOG; sets x_session_run_pid.
x_session_run() {
  local work=$1 log=$2
  shift 2
  local bus=(-u DBUS_SESSION_BUS_ADDRESS)
  [ -n "$x_session_bus" ] && bus=("DBUS_SESSION_BUS_ADDRESS=$x_session_bus")
  env -u WAYLAND_DISPLAY -u FERRYBOX_HOME "${bus[@]}" QT_QPA_PLATFORM=xcb \
    HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    "$@" >>"$log" 2>&1 &
  x_session_run_pid=$!
}
