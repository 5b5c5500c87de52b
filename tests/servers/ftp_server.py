#!/usr/bin/python3
"""A real FTP server for the tests of the FTP channel, on 127.0.0.1 only.

One user with a fixed password whose home is the server's root, so "CWD /" lands in --root.
Every command line the server receives is appended to --record (the password masked), so tests
can assert the exact dialogue. Passive ports come from the OS; active mode (PORT) is allowed to
the client's own address.

  --refuse-stor NAME   answer STOR of that file name with 550 (repeatable)
  --stall-stor NAME    accept the data connection of that file but never read from it
  --login-dir DIR      the directory a fresh login starts in (default: the root)
  --refuse-empty-cwd   answer a CWD without argument with 501 instead of going to "/"
  --refuse-rename-over answer an RNTO whose target exists with 550 instead of replacing it, as
                       servers that forbid overwriting do
  --throttle RATE      read uploads at no more than RATE bytes per second, so that a client
                       can be stopped while a file is on its way
  --exit-during-stor NAME
                       end the server process once the first bytes of that file have arrived
                       and been written, as a server that goes down mid-upload (repeatable)
  --cut-stor NAME      store only the first half of that file yet answer 226, as servers that
                       drop a file's last bytes do (repeatable)
  --no-utf8            list no UTF8 in FEAT, and keep names as the bytes that arrive (the record
                       holds them as they are), as servers that store Windows-1251 names do
  --no-size            offer no SIZE command (nor list it in FEAT)
  --stay-after-quit    answer QUIT with 221 but keep the connection open, so that whatever a
                       client sends after its QUIT is recorded
  --tls CERT KEY       offer AUTH TLS with this certificate and require it, for the control
                       connection (before USER) and for every data connection (PROT P)
"""

import argparse
import logging
import os
import sys
import time

from pyftpdlib import handlers as pyftpdlib_handlers
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler

try:
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
except ImportError:  # without python3-openssl only the plain server can run
    TLS_DTPHandler = TLS_FTPHandler = None
from pyftpdlib.servers import FTPServer


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ready-file", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--user", default="branch")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--refuse-stor", action="append", default=[])
    parser.add_argument("--stall-stor", action="append", default=[])
    parser.add_argument("--login-dir", default="/")
    parser.add_argument("--refuse-empty-cwd", action="store_true")
    parser.add_argument("--refuse-rename-over", action="store_true")
    parser.add_argument("--throttle", type=int, default=0)
    parser.add_argument("--exit-during-stor", action="append", default=[])
    parser.add_argument("--cut-stor", action="append", default=[])
    parser.add_argument("--no-utf8", action="store_true")
    parser.add_argument("--no-size", action="store_true")
    parser.add_argument("--stay-after-quit", action="store_true")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    return parser.parse_args()


THROTTLE_CHUNK = 16384


def write_ready_file(path, port):
    # The test polls this file, so it must never see it half written.
    temporary = path + ".tmp"
    with open(temporary, "w") as ready:
        ready.write("%d\n" % port)
    os.rename(temporary, path)


def make_handler(arguments):
    # Names that are no UTF-8 reach the file system and the record as the bytes they were.
    record = open(arguments.record, "a", encoding="utf-8", errors="surrogateescape", buffering=1)
    base_dtp, base_control = (TLS_DTPHandler, TLS_FTPHandler) if arguments.tls else (
        DTPHandler, FTPHandler)

    class StallingDTPHandler(base_dtp):
        def enable_receiving(self, type, cmd):
            name = os.path.basename(getattr(self.file_obj, "name", ""))
            if cmd == "STOR" and name in arguments.stall_stor:
                # Take the connection but never read, so the client's sending stalls.
                self._initialized = True
                self.cmd = cmd
                self.modify_ioloop_events(0)
                return
            super().enable_receiving(type, cmd)

        def recv(self, buffer_size):
            if not arguments.throttle:
                return super().recv(buffer_size)
            # Small reads with a pause after each keep the rate even; the loop serves one
            # client at a time in these tests, so blocking it costs nothing.
            chunk = super().recv(min(buffer_size, THROTTLE_CHUNK))
            time.sleep(len(chunk) / arguments.throttle)
            return chunk

        def handle_read(self):
            super().handle_read()
            name = os.path.basename(getattr(self.file_obj, "name", ""))
            if (self.cmd == "STOR" and name in arguments.exit_during_stor
                    and self.tot_bytes_received > 0):
                self.file_obj.flush()
                sys.stderr.write("exiting during STOR %s after %d bytes\n"
                                 % (name, self.tot_bytes_received))
                sys.stderr.flush()
                os._exit(3)

        def readable(self):
            # libcurl starts the data connection's TLS handshake before it sends STOR; the
            # stock handler would take those early bytes for a hang-up and close.
            if getattr(self, "_ssl_accepting", False):
                return True
            return super().readable()

        # The base class binds this name to its own handle_read, so it must be bound again;
        # under TLS the name belongs to the handshake, and these faults are not offered there.
        if not arguments.tls:
            handle_read_event = handle_read

    class RecordingHandler(base_control):
        dtp_handler = StallingDTPHandler
        proto_cmds = {name: dict(rules) for name, rules in base_control.proto_cmds.items()}
        if arguments.refuse_empty_cwd:
            proto_cmds["CWD"]["arg"] = True
        if arguments.no_size:
            del proto_cmds["SIZE"]
        unicode_errors = "surrogateescape"

        def push(self, text):
            # Replies that repeat a name give it back in the bytes it came in.
            pyftpdlib_handlers.asynchat.async_chat.push(
                self, text.encode("utf-8", "surrogateescape"))

        def ftp_FEAT(self, line):
            if not arguments.no_utf8:
                return super().ftp_FEAT(line)
            features = [name for name in ("EPRT", "EPSV", "MDTM", "SIZE") if name in self.proto_cmds]
            features = sorted(features + ["REST STREAM", "TVFS"] + list(self._extra_feats))
            self.push("211-Features supported:\r\n")
            self.push("".join(" %s\r\n" % name for name in features))
            self.respond("211 End FEAT.")

        def pre_process_command(self, line, cmd, arg):
            shown = "PASS ****" if cmd == "PASS" else line
            record.write(shown + "\n")
            super().pre_process_command(line, cmd, arg)

        def ftp_QUIT(self, line):
            if not arguments.stay_after_quit:
                return super().ftp_QUIT(line)
            self.respond("221 Goodbye.")
            return None

        def on_login(self, username):
            self.fs.cwd = arguments.login_dir

        def ftp_STOR(self, file, mode="w"):
            if os.path.basename(file) in arguments.refuse_stor:
                self.respond("550 Permission denied.")
                return None
            return super().ftp_STOR(file, mode)

        def on_file_received(self, file):
            if os.path.basename(file) in arguments.cut_stor:
                os.truncate(file, os.path.getsize(file) // 2)

        def ftp_RNTO(self, path):
            if arguments.refuse_rename_over and self._rnfr and os.path.exists(path):
                self._rnfr = None
                self.respond("550 Cannot rename over an existing file.")
                return None
            return super().ftp_RNTO(path)

    authorizer = DummyAuthorizer()
    authorizer.add_user(arguments.user, arguments.password, arguments.root, perm="elradfmwMT")
    RecordingHandler.authorizer = authorizer
    RecordingHandler.banner = "ferrybox test FTP server ready."
    # A refused login is answered at once; the tests need no protection from guessing.
    RecordingHandler.auth_failed_timeout = 0
    if arguments.tls:
        RecordingHandler.certfile, RecordingHandler.keyfile = arguments.tls
        RecordingHandler.tls_control_required = True
        RecordingHandler.tls_data_required = True
    return RecordingHandler


def main():
    arguments = parse_arguments()
    logging.basicConfig(stream=sys.stderr, level=logging.INFO)
    server = FTPServer(("127.0.0.1", 0), make_handler(arguments))
    write_ready_file(arguments.ready_file, server.socket.getsockname()[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
