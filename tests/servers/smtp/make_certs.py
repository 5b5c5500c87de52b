"""Makes the certificates the STARTTLS tests need, with openssl, into the folder given:

  ca.pem                      a test CA the client is told to trust
  localhost.pem/.key          signed by it, CN localhost, SAN DNS:localhost and IP:127.0.0.1
  wronghost.pem/.key          signed by it, but for another host name only
  untrusted-ca.pem            a second CA nobody trusts
  untrusted.pem/.key          signed by that one, for localhost

Keys are made fresh for every run and never kept in the source tree.
"""

import os
import subprocess
import sys


def openssl(*arguments, cwd):
    subprocess.run(["openssl", *arguments], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_ca(name, cwd):
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-days", "2",
            "-subj", "/CN=ferrybox test %s" % name,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign",
            "-keyout", name + ".key", "-out", name + ".pem", cwd=cwd)


def make_server_cert(name, ca, common_name, alt_names, cwd):
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-subj", "/CN=" + common_name,
            "-keyout", name + ".key", "-out", name + ".csr", cwd=cwd)
    with open(os.path.join(cwd, name + ".ext"), "w") as extensions:
        extensions.write("subjectAltName=%s\n" % alt_names)
        extensions.write("basicConstraints=CA:FALSE\n")
        extensions.write("extendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
            "-CAcreateserial", "-days", "2", "-extfile", name + ".ext", "-out", name + ".pem",
            cwd=cwd)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    make_ca("ca", folder)
    make_ca("untrusted-ca", folder)
    make_server_cert("localhost", "ca", "localhost", "DNS:localhost,IP:127.0.0.1", folder)
    make_server_cert("wronghost", "ca", "wrong.invalid", "DNS:wrong.invalid", folder)
    make_server_cert("untrusted", "untrusted-ca", "localhost", "DNS:localhost,IP:127.0.0.1",
                     folder)


if __name__ == "__main__":
    main(sys.argv[1])
