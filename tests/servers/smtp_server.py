"""A real SMTP server on 127.0.0.1 for the e-mail tests, built on aiosmtpd.

It listens on a free port, writes that port to --ready-file (atomically) once it accepts
connections, and can be shaped by the options below: offer STARTTLS or not, offer AUTH LOGIN
and/or PLAIN (--auth PLAIN: PLAIN only, as Dovecot's stock setting) or no AUTH at all (--auth
none), require a login, refuse one recipient, refuse EHLO. Every command
line a client sends is appended to --record (login payloads masked), every accepted message is
stored as one file in --maildir.

Faults for the failure tests, all off unless given:
  --throttle RATE          read from each client at no more than RATE bytes per second
  --fail STAGE=REPLY       answer with REPLY instead of going on, at one STAGE: "greeting" (the
                           connection is closed after it), "rcpt", "data" (the DATA command) or
                           "message" (after the whole message has arrived; nothing is stored)
  --cut-data-after BYTES   take the DATA command, read that many bytes of the message, then drop
                           the connection
  --break-tls              offer STARTTLS and answer it, then send bytes that are no TLS
  --silent-after STAGE     say nothing more, keeping the connection open: after the whole
                           message has arrived ("message", nothing is stored) or when QUIT comes
                           ("quit", after the message was accepted)

  --size-limit BYTES       name this limit in SIZE and refuse a larger message (552), at
                           MAIL FROM when the client states a larger size, else at its end
  --accept-messages COUNT  store that many messages, then answer every further one with 451

  --implicit-tls           with --cert and --key: TLS from the first byte (smtps) instead of
                           STARTTLS, which is then not offered
  --port PORT              listen on this port instead of a free one (465 needs root)
"""

import argparse
import asyncio
import logging
import os
import signal
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, syntax

COMMAND_LOG_FORMAT = "%r >> %r"


class Recorder:
    """Appends one line per client command to a file; flushes each line so that a test reading
    the file after its client has finished sees everything."""

    def __init__(self, path):
        self._file = open(path, "ab", buffering=0) if path else None

    def line(self, text):
        if self._file:
            self._file.write(text + b"\n")


class CommandLogHandler(logging.Handler):
    """aiosmtpd logs each command line it reads (with AUTH initial responses already masked);
    recording from there keeps the server's own parsing untouched."""

    def __init__(self, recorder):
        super().__init__(logging.INFO)
        self._recorder = recorder

    def emit(self, record):
        if record.msg == COMMAND_LOG_FORMAT and len(record.args) == 2:
            line = record.args[1]
            if isinstance(line, bytes):
                self._recorder.line(line)


class RecordingSMTP(SMTP):
    def __init__(self, *args, recorder, refuse_ehlo, faults=None, **kwargs):
        self._recorder = recorder
        self._refuse_ehlo = refuse_ehlo
        self._faults = faults
        super().__init__(*args, **kwargs)

    def data_received(self, data):
        rate = self._faults.throttle if self._faults else 0
        if not rate:
            super().data_received(data)
            return
        # The stream reader resumes a paused socket by itself, so the bytes are held back here
        # instead: each chunk reaches the SMTP engine when the rate says it may.
        self._throttle_due = max(self.loop.time(), getattr(self, "_throttle_due", 0.0))
        self._throttle_due += len(data) / rate
        self.loop.call_at(self._throttle_due, self._feed_late, data)

    def _feed_late(self, data):
        if self.transport is not None and not self.transport.is_closing():
            super().data_received(data)

    async def _handle_client(self):
        if self._faults and self._faults.stage == "greeting":
            await self.push(self._faults.reply)
            self.transport.close()
            return
        await super()._handle_client()

    @syntax("DATA")
    async def smtp_DATA(self, arg):
        faults = self._faults
        if faults and self.envelope.rcpt_tos:
            if faults.stage == "data":
                await self.push(faults.reply)
                return
            if faults.cut_data_after is not None:
                await self.push("354 End data with <CR><LF>.<CR><LF>")
                received = 0
                while received < faults.cut_data_after:
                    chunk = await self._reader.read(faults.cut_data_after - received)
                    if not chunk:
                        break
                    received += len(chunk)
                self._recorder.line(b"<connection cut after %d bytes of DATA>" % received)
                self.transport.abort()
                return
        await super().smtp_DATA(arg)

    @syntax("STARTTLS", when="tls_context")
    async def smtp_STARTTLS(self, arg):
        if self._faults and self._faults.break_tls:
            await self.push("220 Ready to start TLS")
            self.transport.write(b"this is no TLS handshake\r\n" * 8)
            self.transport.close()
            return
        await super().smtp_STARTTLS(arg)

    async def challenge_auth(self, *args, **kwargs):
        answer = await super().challenge_auth(*args, **kwargs)
        self._recorder.line(b"<auth payload>")
        return answer

    # Offered only with --auth CRAM-MD5, so that a client meets a mechanism it does not speak;
    # every attempt with it is refused.
    async def auth_CRAM__MD5(self, server, args):
        self._recorder.line(b"<login CRAM-MD5 refused>")
        return AuthResult(success=False, handled=False)

    async def smtp_QUIT(self, arg):
        if self._faults and self._faults.silent_after == "quit":
            self._recorder.line(b"<silent after QUIT>")
            await asyncio.sleep(3600)
        await super().smtp_QUIT(arg)

    async def smtp_EHLO(self, hostname):
        if self._refuse_ehlo:
            await self.push("502 5.5.2 Error: command not recognized")
            return
        await super().smtp_EHLO(hostname)


class Handler:
    def __init__(self, options, recorder):
        self._options = options
        self._recorder = recorder
        self._count = 0

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        if not self._options.auth:
            responses = [line for line in responses if not line[4:].startswith("AUTH")]
        if self._options.break_tls and not any(line[4:] == "STARTTLS" for line in responses):
            responses.insert(len(responses) - 1, "250-STARTTLS")
        return responses

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self._options.refuse_rcpt:
            return "550 5.1.1 <%s>: recipient refused" % address
        if self._options.stage == "rcpt":
            return self._options.reply
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self._options.silent_after == "message":
            self._recorder.line(b"<silent after the message>")
            await asyncio.sleep(3600)
        if self._options.stage == "message":
            return self._options.reply
        if (self._options.accept_messages is not None
                and self._count >= self._options.accept_messages):
            self._recorder.line(b"<message refused: no more accepted>")
            return "451 4.3.0 No more messages accepted"
        if self._options.maildir:
            self._count += 1
            name = os.path.join(self._options.maildir, "%04d.eml" % self._count)
            with open(name + ".tmp", "wb") as message:
                message.write(envelope.original_content)
            os.replace(name + ".tmp", name)
        self._recorder.line(b"<message accepted from %s to %s, %d bytes>" % (
            envelope.mail_from.encode(), ",".join(envelope.rcpt_tos).encode(),
            len(envelope.original_content)))
        return "250 2.0.0 Message accepted"


def make_authenticator(options, recorder):
    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (auth_data.login == options.user.encode()
              and auth_data.password == options.password.encode())
        recorder.line(b"<login %s %s as %s>" % (
            mechanism.encode(), b"accepted" if ok else b"refused", auth_data.login))
        return AuthResult(success=ok, handled=False)
    return authenticate


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ready-file", required=True)
    parser.add_argument("--cert", help="server certificate (PEM); with --key offers STARTTLS")
    parser.add_argument("--key")
    parser.add_argument("--auth", default="LOGIN,PLAIN",
                        help="comma-separated mechanisms to offer; 'none' offers no AUTH")
    parser.add_argument("--user", default="user")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--require-auth", action="store_true")
    parser.add_argument("--refuse-rcpt", action="append", default=[])
    parser.add_argument("--refuse-ehlo", action="store_true")
    parser.add_argument("--record", help="file that receives every command line")
    parser.add_argument("--maildir", help="folder that receives every accepted message")
    parser.add_argument("--throttle", type=int, default=0)
    parser.add_argument("--fail", default="", help="STAGE=REPLY")
    parser.add_argument("--cut-data-after", type=int)
    parser.add_argument("--break-tls", action="store_true")
    parser.add_argument("--silent-after", choices=["message", "quit"])
    parser.add_argument("--size-limit", type=int)
    parser.add_argument("--accept-messages", type=int)
    parser.add_argument("--implicit-tls", action="store_true")
    parser.add_argument("--port", type=int, default=0)
    options = parser.parse_args()
    options.auth = [] if options.auth == "none" else options.auth.split(",")
    options.stage, _, options.reply = options.fail.partition("=")
    if options.stage not in ("", "greeting", "rcpt", "data", "message") or (
            options.stage and not options.reply):
        parser.error("--fail takes greeting, rcpt, data or message, '=' and a reply")
    return options


def write_ready_file(path, port):
    with open(path + ".tmp", "w") as ready:
        ready.write("%d\n" % port)
    os.replace(path + ".tmp", path)


async def serve(options):
    recorder = Recorder(options.record)
    logging.getLogger("mail.log").setLevel(logging.INFO)
    logging.getLogger("mail.log").addHandler(CommandLogHandler(recorder))
    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)

    tls_context = None
    if options.cert:
        tls_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls_context.load_cert_chain(options.cert, options.key)

    # Implicit TLS wraps the listening socket; the SMTP engine then sees a secure transport
    # and must neither offer STARTTLS nor ask for it before AUTH.
    implicit_context = tls_context if options.implicit_tls else None
    if implicit_context:
        tls_context = None

    handler = Handler(options, recorder)
    loop = asyncio.get_running_loop()
    excluded = [m for m in ("LOGIN", "PLAIN", "CRAM-MD5") if m not in options.auth]

    def factory():
        return RecordingSMTP(
            handler,
            recorder=recorder,
            refuse_ehlo=options.refuse_ehlo,
            faults=options,
            hostname="localhost",
            data_size_limit=options.size_limit,
            tls_context=tls_context,
            auth_required=options.require_auth,
            # Over a plain connection the tests still need AUTH offered; with TLS on it comes
            # only after STARTTLS, like a real submission server.
            auth_require_tls=tls_context is not None,
            auth_exclude_mechanism=excluded,
            authenticator=make_authenticator(options, recorder),
            loop=loop)

    server = await loop.create_server(factory, host="127.0.0.1", port=options.port,
                                      ssl=implicit_context)
    port = server.sockets[0].getsockname()[1]
    stop = loop.create_future()
    loop.add_signal_handler(signal.SIGTERM, stop.set_result, None)
    write_ready_file(options.ready_file, port)
    print("smtp_server listening on 127.0.0.1:%d" % port, flush=True)
    await stop
    server.close()


if __name__ == "__main__":
    asyncio.run(serve(parse_arguments()))
