# Sourced by the FTP benchmark scripts: vsftpd on 127.0.0.1 with a configuration of the
# benchmark's own (anonymous uploads into folders below ROOT, passive and active mode, no logs).
# It does not chroot when run as the launching user, so ferrybox, which sends "CWD /" first, gets
# the upload folder's absolute path in RemoutDir.

# vsftpd_folders WHAT: makes the folders "work" and "served" (the server's, in memory where there
# is a tmpfs: on the program folder's disk, the pass's own flushes of data.ini and the send log
# would also write out the uploads the server has just stored, a cost a real pass to another
# machine never has) and removes them, with the server, when the script ends. Without vsftpd it
# prints a row saying so and ends the script.
vsftpd_folders() {
  [ -x /usr/sbin/vsftpd ] || { echo "| $1: vsftpd is not installed | | | |"; exit 0; }
  work=$(mktemp -d "${TMPDIR:-/tmp}/ferrybox-bench-XXXXXX")
  served=$(mktemp -d /dev/shm/ferrybox-bench-XXXXXX 2>/dev/null || mktemp -d "$work/served-XXXXXX")
  server_pids=()
  trap vsftpd_cleanup EXIT
}

vsftpd_cleanup() {
  # The servers (vsftpd, and whatever else a script added to server_pids) end by the signal;
  # their status must not become the script's.
  local pid
  for pid in "${server_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work" "$served"
}

# vsftpd_start WORK ROOT [EXTRA_LINE...]: starts vsftpd on a free port of 127.0.0.1, sets
# vsftpd_port, and returns once it answers. With vsftpd_ipv6_port set, it listens on that port of
# ::1 instead. WORK holds its configuration; each server needs a WORK of its own.
vsftpd_start() {
  local work=$1 root=$2 host=127.0.0.1 listen
  shift 2
  mkdir -p "$work/empty"
  # vsftpd refuses an anonymous root that its user may write to; the upload folders below may.
  chmod 0555 "$root"
  if [ -n "${vsftpd_ipv6_port:-}" ]; then
    vsftpd_port=$vsftpd_ipv6_port host=[::1]
    listen=(listen=NO listen_ipv6=YES listen_address6=::1)
  else
    vsftpd_port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    listen=(listen=YES listen_ipv6=NO listen_address=127.0.0.1 pasv_address=127.0.0.1)
  fi
  {
    printf '%s\n' "${listen[@]}" "listen_port=$vsftpd_port" \
      background=NO run_as_launching_user=YES anonymous_enable=YES no_anon_password=YES \
      local_enable=NO write_enable=YES anon_upload_enable=YES anon_other_write_enable=YES \
      "anon_root=$root" anon_umask=022 pasv_enable=YES port_enable=YES \
      connect_from_port_20=NO seccomp_sandbox=NO "secure_chroot_dir=$work/empty" \
      xferlog_enable=NO dirmessage_enable=NO
    [ $# -eq 0 ] || printf '%s\n' "$@"
  } >"$work/vsftpd.conf"
  /usr/sbin/vsftpd "$work/vsftpd.conf" 2>"$work/vsftpd.log" &
  server_pids+=($!)
  for _ in $(seq 100); do curl -s "ftp://$host:$vsftpd_port/" >/dev/null && break; sleep 0.05; done
}
