#!/usr/bin/env python3
"""Stand-in for the provider's XML service: an HTTP or HTTPS server on loopback.

Answers come from a file re-read on every request, so a test can change them while the server
runs. Each answer is a block of lines:

    PATH /login
    STATUS 200
    DELAY_MS 0
    BODY-HEX 3c53656e643e...
    END

The answer whose PATH equals the request's path (without the query) is used; "PATH *" matches
any path. A PATH of the form "/path#616" is preferred for requests whose envelope carries that
RequestID (the phone book's insert sends 616 and then 620 to one address). Without an answer the
server replies 404. In an answer body, "{TransID}" stands for the request's own TransID.
"ENCIPHER 1" in a block enciphers the answer body with the content key (see below).

Content requests: started with --content-key KEY, the server deciphers a POST body that is not
XML with the real openssl program (AES-128-CBC, MD5 key derivation, one Base64 line), checks that
it is an envelope with RequestID, UserID and ContentID, and answers 400 when either fails. The
deciphered text is logged as PLAIN-HEX.

Every request is appended to the log file as a block of lines:

    METHOD GET
    TARGET /login?strXML=...
    STRXML-HEX <the strXML query value, decoded, as hex; absent without one>
    HEADER Name: value          (one line per header, in order)
    BODY-HEX <request body as hex>
    PLAIN-HEX <deciphered content request as hex; content requests only>
    END

The server prints "PORT <n>" on standard output once it listens, and runs until killed.
"""

import argparse
import http.server
import re
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

LOG_LOCK = threading.Lock()


def read_answers(path):
    answers = {}
    current = None
    with open(path, encoding="latin-1") as f:
        for raw in f:
            line = raw.rstrip("\r\n")
            key, _, value = line.partition(" ")
            if key == "PATH":
                current = {"status": 200, "delay_ms": 0, "body": b"", "encipher": False}
                answers[value] = current
            elif current is None:
                continue
            elif key == "STATUS":
                current["status"] = int(value)
            elif key == "DELAY_MS":
                current["delay_ms"] = int(value)
            elif key == "BODY-HEX":
                current["body"] = bytes.fromhex(value)
            elif key == "ENCIPHER":
                current["encipher"] = value == "1"
            elif key == "END":
                current = None
    return answers


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "ProviderStandIn/1"

    def log_message(self, fmt, *args):
        pass

    def openssl(self, args, data):
        result = subprocess.run(["openssl", "enc", "-aes-128-cbc", "-md", "md5", "-k",
                                 self.server.content_key] + args,
                                input=data, capture_output=True, timeout=20)
        return result.stdout if result.returncode == 0 else None

    def decipher(self, body):
        """The deciphered content request, or None when it is not a valid one."""
        plain = self.openssl(["-d", "-a", "-A"], body.strip())
        if plain is None:
            return None
        for needed in (b"<Send><Main><TransID>", b"<RequestID>", b"<Parameters>",
                       b"<UserID>", b"<ContentID>", b"</Send>"):
            if needed not in plain:
                return None
        return plain

    def record(self, body, plain=None):
        lines = ["METHOD " + self.command, "TARGET " + self.path]
        query = urllib.parse.urlsplit(self.path).query
        for name, value in urllib.parse.parse_qsl(query, keep_blank_values=True,
                                                  encoding="latin-1"):
            if name == "strXML":
                lines.append("STRXML-HEX " + value.encode("latin-1").hex())
                break
        for name, value in self.headers.items():
            lines.append("HEADER %s: %s" % (name, value))
        lines.append("BODY-HEX " + body.hex())
        if plain is not None:
            lines.append("PLAIN-HEX " + plain.hex())
        lines.append("END")
        with LOG_LOCK, open(self.server.log_path, "a", encoding="latin-1") as log:
            log.write("\n".join(lines) + "\n")

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        envelope = body
        plain = None
        if self.server.content_key and body and not body.lstrip().startswith(b"<"):
            plain = self.decipher(body)
            if plain is None:
                self.record(body)
                self.send_error(400, "not an enciphered content envelope")
                return
            envelope = plain
        elif self.command == "GET":
            query = urllib.parse.urlsplit(self.path).query
            envelope = dict(urllib.parse.parse_qsl(query, encoding="latin-1")).get(
                "strXML", "").encode("latin-1")
        self.record(body, plain)
        answers = read_answers(self.server.answers_path)
        path = urllib.parse.urlsplit(self.path).path
        request_id = re.search(rb"<RequestID>([^<]*)</RequestID>", envelope)
        reply = None
        if request_id:
            reply = answers.get(path + "#" + request_id.group(1).decode("latin-1"))
        reply = reply or answers.get(path) or answers.get("*")
        if reply is None:
            self.send_error(404)
            return
        if reply["delay_ms"]:
            time.sleep(reply["delay_ms"] / 1000.0)
        answer = reply["body"]
        trans_id = re.search(rb"<TransID>([^<]*)</TransID>", envelope)
        if trans_id:
            answer = answer.replace(b"{TransID}", trans_id.group(1))
        if reply["encipher"]:
            answer = self.openssl(["-a"], answer) or b""
        self.send_response(reply["status"])
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def do_GET(self):
        self.answer()

    def do_POST(self):
        self.answer()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--answers", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--content-key", default="")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.answers_path = args.answers
    server.log_path = args.log
    server.content_key = args.content_key
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
