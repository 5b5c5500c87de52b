"""A minimal SMTP sink for the mail benchmark: answers every command with success, reads the
message into one reused buffer and throws it away, so that the client's speed is what gets
measured. A sink that made a new bytes object of every chunk it read spent most of its time
allocating and paging in memory, and then the size of the client's writes decided the row.

Usage: mail_sink.py --ready-file PATH [--size-limit BYTES]
  writes its port to PATH once it listens on 127.0.0.1; names BYTES as its SIZE limit (default 0,
  no limit) without enforcing it
"""

import argparse
import os
import socket
import threading

END_OF_DATA = b"\r\n.\r\n"
CHUNK = 1 << 20


class Connection:
    def __init__(self, conn, size_limit):
        self.conn = conn
        self.ehlo = b"250-localhost\r\n250-8BITMIME\r\n250 SIZE %d\r\n" % size_limit
        self.pending = b""  # received, not yet taken as a command line
        self.buffer = bytearray(CHUNK)
        self.view = memoryview(self.buffer)

    def line(self):
        while b"\n" not in self.pending:
            data = self.conn.recv(65536)
            if not data:
                return None
            self.pending += data
        line, self.pending = self.pending.split(b"\n", 1)
        return line

    def skip_message(self):
        """Reads up to and including the end-of-data line; False when the client went away."""
        tail = self.pending
        self.pending = b""
        if END_OF_DATA in tail:
            self.pending = tail.split(END_OF_DATA, 1)[1]
            return True
        tail = tail[-(len(END_OF_DATA) - 1):]
        while True:
            count = self.conn.recv_into(self.buffer)
            if count == 0:
                return False
            # The marker may straddle two reads: look at the seam, then inside the buffer.
            seam = tail + bytes(self.view[: min(count, len(END_OF_DATA) - 1)])
            at = seam.find(END_OF_DATA)
            if at >= 0:
                self.pending = bytes(self.view[at + len(END_OF_DATA) - len(tail) : count])
                return True
            at = self.buffer.find(END_OF_DATA, 0, count)
            if at >= 0:
                self.pending = bytes(self.view[at + len(END_OF_DATA) : count])
                return True
            tail = bytes(self.view[max(0, count - (len(END_OF_DATA) - 1)) : count])

    def serve(self):
        send = self.conn.sendall
        send(b"220 localhost sink\r\n")
        while True:
            line = self.line()
            if line is None:
                return
            command = line[:4].upper()
            if command == b"EHLO":
                send(self.ehlo)
            elif command == b"DATA":
                send(b"354 go ahead\r\n")
                if not self.skip_message():
                    return
                send(b"250 accepted\r\n")
            elif command == b"QUIT":
                send(b"221 bye\r\n")
                return
            else:
                send(b"250 ok\r\n")


def handle(conn, size_limit):
    with conn:
        try:
            Connection(conn, size_limit).serve()
        except OSError:
            pass


def main(ready_file, size_limit):
    listener = socket.create_server(("127.0.0.1", 0))
    port = listener.getsockname()[1]
    with open(ready_file + ".tmp", "w") as ready:
        ready.write("%d\n" % port)
    os.replace(ready_file + ".tmp", ready_file)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=handle, args=(conn, size_limit), daemon=True).start()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--ready-file", required=True)
    parser.add_argument("--size-limit", type=int, default=0)
    arguments = parser.parse_args()
    main(arguments.ready_file, arguments.size_limit)
