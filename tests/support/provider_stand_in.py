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
any path. Without an answer the server replies 404.

Every request is appended to the log file as a block of lines:

    METHOD GET
    TARGET /login?strXML=...
    STRXML-HEX <the strXML query value, decoded, as hex; absent without one>
    HEADER Name: value          (one line per header, in order)
    BODY-HEX <request body as hex>
    END

The server prints "PORT <n>" on standard output once it listens, and runs until killed.
"""

import argparse
import http.server
import ssl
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
                current = {"status": 200, "delay_ms": 0, "body": b""}
                answers[value] = current
            elif current is None:
                continue
            elif key == "STATUS":
                current["status"] = int(value)
            elif key == "DELAY_MS":
                current["delay_ms"] = int(value)
            elif key == "BODY-HEX":
                current["body"] = bytes.fromhex(value)
            elif key == "END":
                current = None
    return answers


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "ProviderStandIn/1"

    def log_message(self, fmt, *args):
        pass

    def record(self, body):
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
        lines.append("END")
        with LOG_LOCK, open(self.server.log_path, "a", encoding="latin-1") as log:
            log.write("\n".join(lines) + "\n")

    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        self.record(body)
        answers = read_answers(self.server.answers_path)
        path = urllib.parse.urlsplit(self.path).path
        reply = answers.get(path) or answers.get("*")
        if reply is None:
            self.send_error(404)
            return
        if reply["delay_ms"]:
            time.sleep(reply["delay_ms"] / 1000.0)
        self.send_response(reply["status"])
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(reply["body"])))
        self.end_headers()
        self.wfile.write(reply["body"])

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
    args = parser.parse_args()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.answers_path = args.answers
    server.log_path = args.log
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
