"""Loopback echo server for the socket tests: every connection gets back what it sends.

    socserver.py            plain TCP
    socserver.py CERT KEY   TLS with that certificate
Prints "port N listening" once it listens on 127.0.0.1.
"""
import socket
import ssl
import sys
import threading


def serve(conn):
    try:
        while True:
            data = conn.recv(65536)
            if not data:
                break
            conn.sendall(data)
    except (OSError, ssl.SSLError):
        pass
    finally:
        conn.close()


def main():
    ctx = None
    if len(sys.argv) == 3:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(sys.argv[1], sys.argv[2])
    ls = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    ls.bind(("127.0.0.1", 0))
    ls.listen(256)
    print("port", ls.getsockname()[1], "listening", flush=True)
    while True:
        conn, _ = ls.accept()

        def run(c=conn):
            if ctx:
                try:
                    c = ctx.wrap_socket(c, server_side=True)
                except (OSError, ssl.SSLError):
                    c.close()
                    return
            serve(c)

        threading.Thread(target=run, daemon=True).start()


if __name__ == "__main__":
    main()
