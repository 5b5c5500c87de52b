"""A minimal SMTP sink for the mail benchmark: answers every command with success, reads the
message in large chunks and throws it away, so that the client's speed is what gets measured.

Usage: mail_sink.py --ready-file PATH   (writes its port there once it listens on 127.0.0.1)
"""

import argparse
import asyncio
import os

END_OF_DATA = b"\r\n.\r\n"
CHUNK = 1 << 20


async def session(reader, writer):
    writer.write(b"220 localhost sink\r\n")
    while True:
        line = await reader.readline()
        if not line:
            break
        command = line[:4].upper()
        if command == b"EHLO":
            writer.write(b"250-localhost\r\n250-8BITMIME\r\n250 SIZE 0\r\n")
        elif command == b"DATA":
            writer.write(b"354 go ahead\r\n")
            await writer.drain()
            tail = b""
            while True:
                chunk = await reader.read(CHUNK)
                if not chunk:
                    return
                window = tail + chunk
                if END_OF_DATA in window:
                    break
                tail = window[-(len(END_OF_DATA) - 1):]
            writer.write(b"250 accepted\r\n")
        elif command == b"QUIT":
            writer.write(b"221 bye\r\n")
            await writer.drain()
            break
        else:
            writer.write(b"250 ok\r\n")
        await writer.drain()
    writer.close()


async def main(ready_file):
    server = await asyncio.start_server(session, "127.0.0.1", 0, limit=CHUNK)
    port = server.sockets[0].getsockname()[1]
    with open(ready_file + ".tmp", "w") as ready:
        ready.write("%d\n" % port)
    os.replace(ready_file + ".tmp", ready_file)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--ready-file", required=True)
    asyncio.run(main(parser.parse_args().ready_file))
