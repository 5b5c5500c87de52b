"""Reads a stored message back with Python's email package, as a mail program would.

Usage: read_message.py MESSAGE OUTDIR
Writes each attachment's decoded bytes to OUTDIR/1, OUTDIR/2, ... and prints, one per line:
  header NAME: VALUE        for From, To, Subject, Date, Message-ID, MIME-Version
  content-type TYPE         of the whole message
  longest-line N            the longest line of the raw message, without CR LF
  body-text N               the number of text parts that are no attachment
  attachment I HEX          for each attachment, in order, its decoded file name as UTF-8 hex
"""

import email
import email.policy
import os
import sys


def main(path, out_dir):
    with open(path, "rb") as source:
        raw = source.read()
    message = email.message_from_bytes(raw, policy=email.policy.default)
    for name in ("From", "To", "Subject", "Date", "Message-ID", "MIME-Version"):
        if message[name] is not None:
            print("header %s: %s" % (name, message[name]))
    print("content-type %s" % message.get_content_type())
    print("longest-line %d" % max(len(line) for line in raw.split(b"\r\n")))
    attachments = [part for part in message.iter_attachments()]
    texts = [part for part in message.walk()
             if not part.is_multipart() and part.get_content_disposition() != "attachment"]
    print("body-text %d" % len(texts))
    os.makedirs(out_dir, exist_ok=True)
    for index, part in enumerate(attachments, start=1):
        with open(os.path.join(out_dir, str(index)), "wb") as target:
            target.write(part.get_payload(decode=True))
        print("attachment %d %s" % (index, part.get_filename().encode("utf-8", "surrogateescape").hex()))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
