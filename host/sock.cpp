#include "host/sock.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <mutex>

#include "base/trace.h"

namespace {

void init_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
        OPENSSL_init_ssl(0, nullptr);
    });
}

bool is_address(const char* host) {
    unsigned char buf[16];
    return inet_pton(AF_INET, host, buf) == 1 || inet_pton(AF_INET6, host, buf) == 1;
}

// What the peer's certificate is checked against: the name, sent as SNI, or the address.
bool expect_peer(SSL* ssl, const char* host) {
    X509_VERIFY_PARAM* p = SSL_get0_param(ssl);
    if (is_address(host)) return X509_VERIFY_PARAM_set1_ip_asc(p, host) == 1;
    X509_VERIFY_PARAM_set_hostflags(p, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    return SSL_set_tlsext_host_name(ssl, host) == 1 && SSL_set1_host(ssl, host) == 1;
}

}  // namespace

int mac_tls_connect(SOCTLS* e) {
    if (!e) return 0;
    e->ctx = nullptr;
    e->ssl = nullptr;
    if (e->sock < 0) return 0;
    init_once();
    size_t hl = strnlen(e->host, sizeof e->host);
    if (hl == 0 || hl == sizeof e->host) {
        win_trace("mac_tls_connect: no host name to check the server's certificate against\n");
        return 0;
    }
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL* ssl = ctx ? SSL_new(ctx) : nullptr;
    bool ok = ssl && SSL_CTX_set_default_verify_paths(ctx) == 1;
    if (ok) {
        SSL_set_verify(ssl, SSL_VERIFY_PEER, nullptr);
        ok = expect_peer(ssl, e->host) && SSL_set_fd(ssl, e->sock) == 1 && SSL_connect(ssl) == 1;
        if (!ok) {
            long v = SSL_get_verify_result(ssl);
            if (v != X509_V_OK) win_trace("mac_tls_connect: %s\n", X509_verify_cert_error_string(v));
        }
    }
    ERR_clear_error();
    if (!ok) {
        SSL_free(ssl);
        SSL_CTX_free(ctx);
        return 0;
    }
    e->ctx = ctx;
    e->ssl = ssl;
    return 1;
}

void mac_tls_close(SOCTLS* e) {
    if (!e) return;
    SSL_free(e->ssl);
    SSL_CTX_free(e->ctx);
    e->ssl = nullptr;
    e->ctx = nullptr;
}

int mac_tls_write(SOCTLS* e, const void* bytes, int n) { return e && e->ssl ? SSL_write(e->ssl, bytes, n) : -1; }
int mac_tls_read(SOCTLS* e, void* buffer, int size) { return e && e->ssl ? SSL_read(e->ssl, buffer, size) : -1; }
int mac_tls_pending(SOCTLS* e) { return e && e->ssl ? SSL_pending(e->ssl) : 0; }
