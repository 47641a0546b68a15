#!/usr/bin/env python3
"""An anonymous, read-only FTP server on loopback serving one folder (pyftpdlib).

Prints "PORT <n>" once it listens and runs until killed. Exits with 77 after printing
"SKIP <reason>" when pyftpdlib is not installed.
"""

import argparse
import logging
import sys

try:
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
except ImportError:
    print("SKIP pyftpdlib is not installed (Debian package python3-pyftpdlib)", flush=True)
    sys.exit(77)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    args = parser.parse_args()
    logging.disable(logging.CRITICAL)

    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(args.root, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
