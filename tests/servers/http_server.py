#!/usr/bin/python3
"""A real HTTP server for the self-update tests, on 127.0.0.1 only.

Serves the files of --root by GET. Every requested path is appended to --record, one per line,
so tests can tell which files were fetched. Faults for the failure cases:

  --truncate NAME        announce the whole length of NAME but send only half of it, then close
  --stall NAME           send the headers of NAME, then nothing until the server stops
  --redirect NAME=URL    answer NAME with 302 to URL
  --status NAME=CODE     answer NAME with that status code and a short text body (repeatable)
  --trickle NAME=RATE    send the body of NAME at RATE bytes per second
  --gzip NAME            send NAME gzip-compressed (Content-Encoding: gzip) to a client whose
                         Accept-Encoding names gzip, and 406 to any other
"""

import argparse
import gzip
import http.server
import os
import sys
import threading
import time
import urllib.parse


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ready-file", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--record", required=True)
    # 0: any free port. A fixed one for a client that has its site's address built in.
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--truncate", action="append", default=[])
    parser.add_argument("--stall", action="append", default=[])
    parser.add_argument("--redirect", action="append", default=[])
    parser.add_argument("--status", action="append", default=[])
    parser.add_argument("--trickle", action="append", default=[])
    parser.add_argument("--gzip", action="append", default=[])
    return parser.parse_args()


def write_ready_file(path, port):
    # The test polls this file, so it must never see it half written.
    temporary = path + ".tmp"
    with open(temporary, "w") as ready:
        ready.write("%d\n" % port)
    os.rename(temporary, path)


def accepts_gzip(accept_encoding):
    for entry in accept_encoding.split(","):
        coding, _, parameters = entry.strip().partition(";")
        if coding.strip().lower() in ("gzip", "x-gzip", "*"):
            return parameters.replace(" ", "") not in ("q=0", "q=0.0", "q=0.00", "q=0.000")
    return False


def make_handler(arguments):
    record = open(arguments.record, "a", encoding="utf-8", buffering=1)
    record_lock = threading.Lock()
    redirects = dict(entry.split("=", 1) for entry in arguments.redirect)
    statuses = {name: int(code) for name, code in
                (entry.split("=", 1) for entry in arguments.status)}
    trickles = {name: int(rate) for name, rate in
                (entry.split("=", 1) for entry in arguments.trickle)}
    root = os.path.realpath(arguments.root)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            name = urllib.parse.unquote(self.path.lstrip("/"))
            with record_lock:
                record.write(name + "\n")
            if name in statuses:
                body = b"server fault\n"
                self.send_response(statuses[name])
                self.send_header("Content-Type", "text/plain")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)
                return
            if name in redirects:
                self.send_response(302)
                self.send_header("Location", redirects[name])
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            path = os.path.realpath(os.path.join(root, name))
            if not path.startswith(root + os.sep) or not os.path.isfile(path):
                self.send_error(404)
                return
            with open(path, "rb") as source:
                body = source.read()
            compressed = name in arguments.gzip
            if compressed:
                if not accepts_gzip(self.headers.get("Accept-Encoding", "")):
                    self.send_error(406)
                    return
                body = gzip.compress(body)
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            if compressed:
                self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if name in arguments.stall:
                self.wfile.flush()
                while True:
                    time.sleep(60)
            if name in trickles:
                step = max(1, trickles[name] // 10)
                for start in range(0, len(body), step):
                    self.wfile.write(body[start:start + step])
                    self.wfile.flush()
                    time.sleep(step / trickles[name])
                return
            if name in arguments.truncate:
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                self.close_connection = True
                return
            self.wfile.write(body)

        def log_message(self, format, *args):
            sys.stderr.write("%s\n" % (format % args))

    return Handler


def main():
    arguments = parse_arguments()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", arguments.port), make_handler(arguments))
    server.daemon_threads = True
    write_ready_file(arguments.ready_file, server.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
