"""Loopback FTP server for the upload-queue tests (pyftpdlib).

    ftpserver.py ROOT USER PASSWORD
One user with write rights in ROOT; every stored file is logged as "stored PATH".
Prints "port N listening" once it listens on 127.0.0.1.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class Handler(FTPHandler):
    def on_file_received(self, file):
        print("stored", file, flush=True)


def main():
    root, user, password = sys.argv[1:4]
    logging.basicConfig(level=logging.WARNING)
    auth = DummyAuthorizer()
    auth.add_user(user, password, root, perm="elradfmw")
    Handler.authorizer = auth
    Handler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), Handler)
    print("port", server.socket.getsockname()[1], "listening", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
