#!/usr/bin/python3
"""Debian's vsftpd on 127.0.0.1 with a configuration of the test's own: anonymous logins (no
password) that may upload into --root and below, passive mode, no chroot (vsftpd run as the
launching user does not chroot: a login starts in --root, and "/" is the machine's root).

  --utf8               utf8_filesystem=YES: FEAT lists UTF8 (otherwise it does not, and vsftpd
                       stores names as the bytes it is given)
  --tls CERT KEY       FTPS as head offices run it: TLS required for the login and every data
                       connection, and every data connection must resume the control
                       connection's TLS session (require_ssl_reuse=YES)
  --no-tls-reuse       with --tls, require_ssl_reuse=NO: for a client whose TLS resumes no
                       session (Wine's Schannel)

Writes the port to --ready-file once vsftpd accepts connections; ends vsftpd with itself.
"""

import argparse
import os
import signal
import subprocess
import sys

from greeting_server import announce, free_port, wait_for_greeting

VSFTPD = "/usr/sbin/vsftpd"


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ready-file", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--utf8", action="store_true")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--no-tls-reuse", action="store_true")
    return parser.parse_args()


def configuration(arguments, port, empty):
    lines = [
        "listen=YES", "listen_ipv6=NO", "listen_address=127.0.0.1", "listen_port=%d" % port,
        "background=NO", "run_as_launching_user=YES", "seccomp_sandbox=NO",
        "secure_chroot_dir=%s" % empty, "anonymous_enable=YES", "no_anon_password=YES",
        "local_enable=NO", "write_enable=YES", "anon_upload_enable=YES",
        "anon_mkdir_write_enable=YES", "anon_other_write_enable=YES",
        "anon_root=%s" % arguments.root, "anon_umask=022", "pasv_enable=YES",
        "pasv_address=127.0.0.1", "port_enable=YES", "connect_from_port_20=NO",
        "xferlog_enable=YES", "vsftpd_log_file=%s" % os.path.abspath("vsftpd.log"),
        "log_ftp_protocol=YES", "dirmessage_enable=NO",
        "utf8_filesystem=%s" % ("YES" if arguments.utf8 else "NO"),
    ]
    if arguments.tls:
        lines += ["ssl_enable=YES", "allow_anon_ssl=YES", "force_anon_logins_ssl=YES",
                  "force_anon_data_ssl=YES",
                  "require_ssl_reuse=%s" % ("NO" if arguments.no_tls_reuse else "YES"),
                  # vsftpd 3.0.3 offers 3DES alone by default, which no TLS 1.2 client of
                  # today accepts; HIGH is what FTPS set-ups write here.
                  "ssl_ciphers=HIGH",
                  "rsa_cert_file=%s" % arguments.tls[0], "rsa_private_key_file=%s" % arguments.tls[1]]
    return "\n".join(lines) + "\n"


def main():
    arguments = parse_arguments()
    if not os.access(VSFTPD, os.X_OK):
        sys.exit("vsftpd is not installed (%s)" % VSFTPD)
    # The configuration and vsftpd's own log go beside the ready file, in the test's folder,
    # where the test reads the log; the working directory is the caller's.
    arguments.ready_file = os.path.abspath(arguments.ready_file)
    arguments.root = os.path.abspath(arguments.root)
    os.chdir(os.path.dirname(arguments.ready_file))
    empty = os.path.abspath("vsftpd-empty")
    os.makedirs(empty, exist_ok=True)
    # vsftpd refuses an anonymous root its user may write to; the folders below it may be.
    os.chmod(arguments.root, 0o555)
    port = free_port()
    with open("vsftpd.conf", "w") as conf:
        conf.write(configuration(arguments, port, empty))
    server = subprocess.Popen([VSFTPD, os.path.abspath("vsftpd.conf")])
    # A test that ends this script with a signal ends vsftpd too.
    signal.signal(signal.SIGTERM, lambda *_: (server.terminate(), sys.exit(0)))
    wait_for_greeting(server, port, "vsftpd")
    announce(arguments.ready_file, port)
    server.wait()


if __name__ == "__main__":
    main()
