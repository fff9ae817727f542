#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 the byteorder authors
# SPDX-License-Identifier: ISC
"""A timestamping authority of the checks' own (RFC 3161), on loopback, for
as long as a command runs: it makes a CA and a timestamping certificate
that the CA issues in FOLDER (tsa-ca.pem, tsa.pem), answers each request
posted to it with `openssl ts -reply`, and runs COMMAND with
BYTEORDER_TIMESTAMP_URL naming it. Run it where there is no network but
loopback (`unshare --net`).

    timestamp_authority.py FOLDER COMMAND...
"""

import http.server
import os
import subprocess
import sys
import tempfile
import threading

CONFIG = """[tsa]
default_tsa = authority
[authority]
serial = {folder}/serial
signer_cert = {folder}/tsa.pem
signer_key = {folder}/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_chain = no
ess_cert_id_alg = sha256
"""


def openssl(*arguments, folder):
    subprocess.run(["openssl", *arguments], cwd=folder, check=True, capture_output=True)


def make(folder):
    """The CA, and the timestamping certificate it issues, in FOLDER."""
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=a checks' timestamping CA", "-days", "36500",
            "-keyout", "tsa-ca.key", "-out", "tsa-ca.pem", folder=folder)
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=a checks' timestamping authority", "-keyout", "tsa.key",
            "-out", "tsa.csr", folder=folder)
    with open(os.path.join(folder, "extensions"), "w") as extensions:
        extensions.write("extendedKeyUsage = critical, timeStamping\nkeyUsage = critical, digitalSignature\n")
    openssl("x509", "-req", "-in", "tsa.csr", "-CA", "tsa-ca.pem", "-CAkey", "tsa-ca.key", "-CAcreateserial", "-days", "36500",
            "-extfile", "extensions", "-out", "tsa.pem", folder=folder)
    with open(os.path.join(folder, "serial"), "w") as serial:
        serial.write("01\n")
    with open(os.path.join(folder, "tsa.cnf"), "w") as config:
        config.write(CONFIG.format(folder=folder))


def handler(folder):
    class Answer(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            with tempfile.TemporaryDirectory(dir=folder) as scratch:
                asked, reply = os.path.join(scratch, "query.tsq"), os.path.join(scratch, "reply.tsr")
                with open(asked, "wb") as out:
                    out.write(query)
                done = subprocess.run(["openssl", "ts", "-reply", "-config", os.path.join(folder, "tsa.cnf"), "-queryfile",
                                       asked, "-out", reply], capture_output=True)
                answer = open(reply, "rb").read() if done.returncode == 0 else b""
            self.send_response(200 if answer else 500)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(answer)))
            self.end_headers()
            self.wfile.write(answer)

        def log_message(self, *_):
            pass
    return Answer


def main(folder, *command):
    folder = os.path.abspath(folder)
    os.makedirs(folder, exist_ok=True)
    make(folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler(folder)) as server:
        threading.Thread(target=server.serve_forever, daemon=True).start()
        url = f"http://127.0.0.1:{server.server_address[1]}/"
        status = subprocess.run(command, env=dict(os.environ, BYTEORDER_TIMESTAMP_URL=url)).returncode
        server.shutdown()
    return status


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]) if len(sys.argv) > 2 else __doc__)
