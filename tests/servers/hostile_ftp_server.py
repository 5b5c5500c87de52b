#!/usr/bin/python3
"""An FTP server on 127.0.0.1 that logs anyone in and then misbehaves.

  --fault endless      a multi-line reply to TYPE whose last line never comes, sent as fast as
                       taken
  --fault drip         a reply to TYPE sent one byte every --pause seconds, without end
  --fault preliminary  "150" replies to TYPE, one every --pause seconds, without end
  --fault early-226    takes uploads (PASV, STOR) and answers 226 once the first bytes of a file
                       have arrived, keeping only those: the file it stores is cut short, as SIZE
                       (listed in FEAT) then tells

Each connection is served in a thread of its own until the client goes away.
"""

import argparse
import os
import socket
import sys
import threading
import time


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ready-file", required=True)
    parser.add_argument("--fault", required=True, choices=["endless", "drip", "preliminary", "early-226"])
    parser.add_argument("--pause", type=float, default=2.0)
    return parser.parse_args()


def write_ready_file(path, port):
    temporary = path + ".tmp"
    with open(temporary, "w") as ready:
        ready.write("%d\n" % port)
    os.rename(temporary, path)


def misbehave(connection, arguments):
    if arguments.fault == "endless":
        connection.sendall(b"200-Type set, and now for the rest of it\r\n")
        while True:
            connection.sendall(b" more of the same reply " + b"." * 200 + b"\r\n")
    elif arguments.fault == "drip":
        for byte in b"200-Type set, said very slowly" + b"." * 1000000:
            connection.sendall(bytes([byte]))
            time.sleep(arguments.pause)
    else:
        while True:
            connection.sendall(b"150 Still thinking about it.\r\n")
            time.sleep(arguments.pause)


# The first bytes of each file, as far as a cut-short store keeps them.
stored = {}


def passive_listener(connection):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = listener.getsockname()[1]
    connection.sendall(b"227 Entering Passive Mode (127,0,0,1,%d,%d).\r\n"
                       % (port // 256, port % 256))
    return listener


def store_cut_short(connection, listener, name):
    if listener is None:
        connection.sendall(b"425 Use PASV first.\r\n")
        return
    data, _ = listener.accept()
    listener.close()
    connection.sendall(b"150 Ok to send data.\r\n")
    stored[name] = data.recv(4)
    connection.sendall(b"226 Transfer complete.\r\n")
    while data.recv(65536):
        pass
    data.close()


def serve(connection, arguments):
    replies = {"USER": b"331 Password please.", "PASS": b"230 Logged in.",
               "PWD": b'257 "/" is the current directory.', "QUIT": b"221 Goodbye.",
               "FEAT": b"211-Features:\r\n SIZE\r\n PASV\r\n211 End"}
    if arguments.fault == "early-226":
        replies.update({"TYPE": b"200 Switching to Binary mode.",
                        "CWD": b"250 Directory successfully changed.",
                        "RNFR": b"350 Ready for RNTO.", "RNTO": b"250 Rename successful."})
    listener = None
    try:
        connection.sendall(b"220 hostile test FTP server ready.\r\n")
        lines = connection.makefile("rb")
        for line in lines:
            words = line.decode("latin-1").strip().split(" ", 1)
            command, argument = words[0].upper(), (words[1] if len(words) > 1 else "")
            sys.stderr.write("command %s\n" % command)
            if command == "TYPE" and arguments.fault != "early-226":
                misbehave(connection, arguments)
            if arguments.fault == "early-226" and command == "PASV":
                listener = passive_listener(connection)
                continue
            if arguments.fault == "early-226" and command == "STOR":
                store_cut_short(connection, listener, argument)
                listener = None
                continue
            if command == "SIZE" and argument in stored:
                connection.sendall(b"213 %d\r\n" % len(stored[argument]))
                continue
            connection.sendall(replies.get(command, b"502 Not here.") + b"\r\n")
            if command == "QUIT":
                break
    except OSError as error:
        sys.stderr.write("client gone: %s\n" % error)
    finally:
        connection.close()


def main():
    arguments = parse_arguments()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    write_ready_file(arguments.ready_file, listener.getsockname()[1])
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection, arguments), daemon=True).start()


if __name__ == "__main__":
    main()
