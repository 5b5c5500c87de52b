#!/usr/bin/python3
"""OpenSSH's sshd on 127.0.0.1 with a configuration, host key and account of the test's own:
SFTP only (internal-sftp), password and public key logins for --user, no chroot (a login's "/"
is the machine's root), LogLevel VERBOSE into sshd.log beside the ready file, so a test can
tell whether any authentication was attempted.

  --user NAME --password TEXT   the account, created once (useradd, no home, no shell) and
                                given the password (chpasswd) on every start; needs root
  --host-key FILE               the server's private host key
  --authorized-keys FILE        the public keys that may log in as --user
  --mute                        no sshd: accept connections and never say a word

Writes the port to --ready-file once the server accepts connections; ends sshd with itself.
"""

import argparse
import os
import pwd
import signal
import socket
import subprocess
import sys

from greeting_server import announce, free_port, wait_for_greeting

SSHD = "/usr/sbin/sshd"


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ready-file", required=True)
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--host-key")
    parser.add_argument("--authorized-keys")
    parser.add_argument("--mute", action="store_true")
    return parser.parse_args()




def mute(ready_file):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    announce(ready_file, listener.getsockname()[1])
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)


def ensure_account(user, password):
    try:
        pwd.getpwnam(user)
    except KeyError:
        subprocess.run(["useradd", "--no-create-home", "--home-dir", "/nonexistent",
                        "--shell", "/usr/sbin/nologin", user], check=True)
    subprocess.run(["chpasswd"], input=("%s:%s\n" % (user, password)).encode(), check=True)


def configuration(arguments, port):
    lines = [
        "ListenAddress 127.0.0.1:%d" % port,
        "HostKey %s" % os.path.abspath(arguments.host_key),
        "PidFile none",
        "AuthorizedKeysFile %s" % os.path.abspath(arguments.authorized_keys),
        # The key file lies in the test's temporary folder, which root owns.
        "StrictModes no",
        "UsePAM no",
        "PasswordAuthentication yes",
        "KbdInteractiveAuthentication no",
        "PubkeyAuthentication yes",
        "PermitRootLogin no",
        "AllowUsers %s" % arguments.user,
        "Subsystem sftp internal-sftp",
        "ForceCommand internal-sftp",
        "LogLevel VERBOSE",
    ]
    return "\n".join(lines) + "\n"


def main():
    arguments = parse_arguments()
    # The configuration and the log go beside the ready file, in the test's own folder.
    os.chdir(os.path.dirname(os.path.abspath(arguments.ready_file)))
    if arguments.mute:
        mute(arguments.ready_file)
        return
    if not os.access(SSHD, os.X_OK):
        sys.exit("sshd is not installed (%s)" % SSHD)
    ensure_account(arguments.user, arguments.password)
    # sshd's privilege separation folder; Debian creates it only when the service starts.
    os.makedirs("/run/sshd", mode=0o755, exist_ok=True)
    port = free_port()
    with open("sshd_config", "w") as conf:
        conf.write(configuration(arguments, port))
    server = subprocess.Popen([SSHD, "-D", "-f", os.path.abspath("sshd_config"),
                               "-E", os.path.abspath("sshd.log")])
    signal.signal(signal.SIGTERM, lambda *_: (server.terminate(), sys.exit(0)))
    wait_for_greeting(server, port, "sshd")
    announce(arguments.ready_file, port)
    server.wait()


if __name__ == "__main__":
    main()
