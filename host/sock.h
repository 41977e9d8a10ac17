// TLS client connections over a socket that the socket functions have already connected. The
// server's certificate is checked against the system's trust store (OpenSSL's SSL_CERT_FILE and
// SSL_CERT_DIR add to it) and against the host name the socket was connected to, which is also
// sent to the server (SNI). Each connection is used by the thread that owns the socket.
#pragma once
#include <cstdint>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

// The TLS entry of a socket (the socket functions own it).
struct SOCTLS {
    int32_t sock;    // a connected, blocking socket
    SSL_CTX* ctx;    // set by mac_tls_connect
    SSL* ssl;
    char host[256];  // the host name (or address) the socket was connected to, NUL-terminated
};

// Runs the client handshake on the entry's socket; 1 and the entry's context and connection set,
// or 0 with nothing left behind (a certificate that does not check out, no host name, a failed
// handshake).
int mac_tls_connect(SOCTLS* e);
// Frees the connection and its context (no close-notify is sent); the caller closes the socket.
void mac_tls_close(SOCTLS* e);
// SSL_write, SSL_read and SSL_pending on the connection; -1 (0 for pending) without one.
int mac_tls_write(SOCTLS* e, const void* bytes, int n);
int mac_tls_read(SOCTLS* e, void* buffer, int size);
int mac_tls_pending(SOCTLS* e);
