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
  vsftpd_pid=""
  trap vsftpd_cleanup EXIT
}

vsftpd_cleanup() {
  # The server ends by the signal; its status must not become the script's.
  if [ -n "$vsftpd_pid" ]; then
    kill "$vsftpd_pid" 2>/dev/null || true
    wait "$vsftpd_pid" 2>/dev/null || true
  fi
  rm -rf "$work" "$served"
}

# vsftpd_start WORK ROOT [EXTRA_LINE...]: starts vsftpd on a free port, sets vsftpd_port and
# vsftpd_pid, and returns once it answers.
vsftpd_start() {
  local work=$1 root=$2
  shift 2
  mkdir -p "$work/empty"
  # vsftpd refuses an anonymous root that its user may write to; the upload folders below may.
  chmod 0555 "$root"
  vsftpd_port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  {
    printf '%s\n' listen=YES listen_ipv6=NO listen_address=127.0.0.1 "listen_port=$vsftpd_port" \
      background=NO run_as_launching_user=YES anonymous_enable=YES no_anon_password=YES \
      local_enable=NO write_enable=YES anon_upload_enable=YES anon_other_write_enable=YES \
      "anon_root=$root" anon_umask=022 pasv_enable=YES pasv_address=127.0.0.1 port_enable=YES \
      connect_from_port_20=NO seccomp_sandbox=NO "secure_chroot_dir=$work/empty" \
      xferlog_enable=NO dirmessage_enable=NO
    [ $# -eq 0 ] || printf '%s\n' "$@"
  } >"$work/vsftpd.conf"
  /usr/sbin/vsftpd "$work/vsftpd.conf" 2>"$work/vsftpd.log" &
  vsftpd_pid=$!
  for _ in $(seq 100); do curl -s "ftp://127.0.0.1:$vsftpd_port/" >/dev/null && break; sleep 0.05; done
}
