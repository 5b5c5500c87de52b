"""What the scripts that run a real server program (vsftpd, sshd) share: a free port for it, the
wait until it greets, and the ready file the tests wait for."""

import os
import socket
import sys
import time


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def announce(ready_file, port):
    """Writes the port under a temporary name first, so a test never reads half a line."""
    temporary = ready_file + ".tmp"
    with open(temporary, "w") as ready:
        ready.write("%d\n" % port)
    os.rename(temporary, ready_file)


def wait_for_greeting(server, port, name):
    """Returns once the started server answers on port; ends the script if it ended instead."""
    for _ in range(200):
        if server.poll() is not None:
            sys.exit("%s ended at once with %d" % (name, server.returncode))
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1) as probe:
                probe.recv(100)
            return
        except OSError:
            time.sleep(0.05)
