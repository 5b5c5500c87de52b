#!/usr/bin/python3
"""An FTP server on 127.0.0.1 that logs anyone in and then never finishes a reply to TYPE.

  --fault endless      a multi-line reply whose last line never comes, sent as fast as taken
  --fault drip         a reply sent one byte every --pause seconds, without end
  --fault preliminary  "150" replies, one every --pause seconds, without end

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
    parser.add_argument("--fault", required=True, choices=["endless", "drip", "preliminary"])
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


def serve(connection, arguments):
    replies = {"USER": b"331 Password please.", "PASS": b"230 Logged in.",
               "PWD": b'257 "/" is the current directory.'}
    try:
        connection.sendall(b"220 hostile test FTP server ready.\r\n")
        lines = connection.makefile("rb")
        for line in lines:
            command = line.decode("latin-1").strip().split(" ")[0].upper()
            sys.stderr.write("command %s\n" % command)
            if command == "TYPE":
                misbehave(connection, arguments)
            connection.sendall(replies.get(command, b"502 Not here.") + b"\r\n")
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
