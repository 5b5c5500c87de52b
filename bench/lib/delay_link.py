"""A slow link between a client on 127.0.0.1 and a server on ::1: every byte arrives a fixed
time after it was sent, in each direction, as over a line to another town.

Each listed port is listened on at 127.0.0.1 and forwarded to the same port on ::1, so that an FTP
server on ::1 whose passive ports are listed too can be reached with its own port numbers (the
client takes the port from the server's PASV reply and the address from the control connection).
Bandwidth is not limited and nothing is added to the bytes: only their arrival is delayed.

Usage: delay_link.py --delay-ms N --ports COUNT
Finds COUNT consecutive ports free on both addresses, the first for the control connection and the
rest for passive data connections, and prints "ready FIRST LAST" once they all listen; ends on
SIGTERM.
"""

import argparse
import asyncio
import random
import signal
import socket


def free_on_ipv6(port):
    probe = socket.socket(socket.AF_INET6)
    try:
        probe.bind(("::1", port))
        return True
    except OSError:
        return False
    finally:
        probe.close()


def listening_ports(count):
    """COUNT consecutive ports, each listening on 127.0.0.1 and free on ::1."""
    for _ in range(100):
        first = random.randrange(20000, 60000 - count)
        sockets = []
        try:
            for port in range(first, first + count):
                if not free_on_ipv6(port):
                    raise OSError
                listener = socket.socket()
                sockets.append(listener)
                listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                listener.bind(("127.0.0.1", port))
                listener.listen(16)
            return first, sockets
        except OSError:
            for listener in sockets:
                listener.close()
    raise SystemExit("delay_link.py: no %d consecutive free ports" % count)


async def carry(reader, writer, delay):
    """Copies one direction; each piece is written once `delay` seconds have passed since it was
    read, and pieces keep their order."""
    loop = asyncio.get_running_loop()
    pieces = asyncio.Queue()

    async def deliver():
        while True:
            due, data = await pieces.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if data is None:
                break
            writer.write(data)
            await writer.drain()
        if writer.can_write_eof():
            writer.write_eof()

    delivering = asyncio.ensure_future(deliver())
    try:
        while data := await reader.read(65536):
            pieces.put_nowait((loop.time() + delay, data))
    except (ConnectionError, OSError):
        pass
    pieces.put_nowait((loop.time() + delay, None))
    try:
        await delivering
    except (ConnectionError, OSError):
        pass


async def link(port, delay, client_reader, client_writer):
    try:
        server_reader, server_writer = await asyncio.open_connection("::1", port)
    except OSError:
        client_writer.close()
        return
    client, server = client_writer.get_extra_info("socket"), server_writer.get_extra_info("socket")
    # asyncio leaves Nagle's rule on for sockets accepted from a listener made without a protocol
    # number: a reply written while the one before is unacknowledged would wait for the ack.
    for end in (client, server):
        end.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    await asyncio.gather(carry(client_reader, server_writer, delay),
                         carry(server_reader, client_writer, delay))
    server_writer.close()
    client_writer.close()


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--delay-ms", type=float, required=True)
    parser.add_argument("--ports", type=int, required=True)
    args = parser.parse_args()
    delay = args.delay_ms / 1000
    first, sockets = listening_ports(args.ports)
    servers = []
    for port, listener in zip(range(first, first + args.ports), sockets):
        servers.append(await asyncio.start_server(
            lambda r, w, p=port: link(p, delay, r, w), sock=listener))
    print("ready", first, first + args.ports - 1, flush=True)
    stop = asyncio.Event()
    asyncio.get_running_loop().add_signal_handler(signal.SIGTERM, stop.set)
    await stop.wait()
    for server in servers:
        server.close()


if __name__ == "__main__":
    asyncio.run(main())
