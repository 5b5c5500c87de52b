"""Lists the attachments of every stored message in a folder, read as a mail program reads them
(Python's email package), so that tests can tell what arrived without decoding MIME themselves.

Usage: mail_attachments.py FOLDER [MESSAGE...]
Reads the messages named, or every message in the folder. Prints one line per attachment,
messages in name order:
  MESSAGE NAME_AS_UTF8_HEX SIZE SHA256_HEX
A message that cannot be read prints "MESSAGE unreadable" instead.
"""

import email
import email.policy
import hashlib
import os
import sys


def main(folder, names):
    for message_name in sorted(names or os.listdir(folder)):
        if not message_name.endswith(".eml"):
            continue
        with open(os.path.join(folder, message_name), "rb") as source:
            raw = source.read()
        try:
            message = email.message_from_bytes(raw, policy=email.policy.default)
            parts = list(message.iter_attachments())
            rows = []
            for part in parts:
                payload = part.get_payload(decode=True)
                name = part.get_filename().encode("utf-8", "surrogateescape").hex()
                rows.append("%s %s %d %s" % (message_name, name, len(payload),
                                             hashlib.sha256(payload).hexdigest()))
        except Exception as error:  # a broken message is a finding, not a crash of the reader
            sys.stderr.write("%s: %s\n" % (message_name, error))
            rows = ["%s unreadable" % message_name]
        for row in rows:
            print(row)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
