// TLS client connections against openssl s_server on loopback with a throwaway certificate for
// "localhost": trusted through SSL_CERT_FILE the handshake succeeds and data echoes; untrusted, or
// for another name, it fails and leaves nothing behind; the name goes to the server as SNI.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/sock.h"
#include "serverfixture.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

fs::path g_dir;
servertest::Server* g_server = nullptr;
int g_port = 0;

int connectLoopback() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(g_port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    return s;
}

class Tls : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-tls-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        g_dir = tmpl;
        ASSERT_TRUE(servertest::localhost_cert(g_dir.string()));
        g_server = new servertest::Server;
        ASSERT_TRUE(g_server->start({"/usr/bin/openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", "cert.pem",
                                     "-key", "key.pem", "-rev", "-tlsextdebug"},
                                    g_dir.string()));
        ASSERT_TRUE(g_server->waitFor("ACCEPT 127.0.0.1:")) << g_server->output();
        ASSERT_TRUE(g_server->waitFor("\n"));
        g_port = g_server->numberAfter("ACCEPT 127.0.0.1:");
    }
    static void TearDownTestSuite() {
        delete g_server;
        g_server = nullptr;
        fs::remove_all(g_dir);
        unsetenv("SSL_CERT_FILE");
    }
    void SetUp() override {
        ASSERT_GT(g_port, 0);
        win_trace_clear();
        setenv("SSL_CERT_FILE", (g_dir / "cert.pem").c_str(), 1);
    }
    // A connected entry for the host name.
    SOCTLS entry(const char* host) {
        SOCTLS e{};
        e.sock = connectLoopback();
        std::strncpy(e.host, host, sizeof e.host - 1);
        return e;
    }
};

TEST_F(Tls, TrustedHandshakeEchoesAndSendsTheName) {
    SOCTLS e = entry("localhost");
    ASSERT_GE(e.sock, 0);
    ASSERT_EQ(mac_tls_connect(&e), 1) << win_trace_contents();
    EXPECT_NE(e.ctx, nullptr);
    EXPECT_NE(e.ssl, nullptr);
    EXPECT_EQ(mac_tls_write(&e, "hello tls\n", 10), 10);
    std::string got;
    char c;
    ASSERT_EQ(mac_tls_read(&e, &c, 1), 1);  // one byte of the record; the rest is pending
    got += c;
    int pending = mac_tls_pending(&e);
    EXPECT_GT(pending, 0);
    char buf[64];
    while (got.find('\n') == std::string::npos) {
        int n = mac_tls_read(&e, buf, sizeof buf);
        ASSERT_GT(n, 0);
        got.append(buf, size_t(n));
    }
    EXPECT_EQ(got, "slt olleh\n");
    mac_tls_close(&e);
    EXPECT_EQ(e.ssl, nullptr);
    EXPECT_EQ(e.ctx, nullptr);
    close(e.sock);
    // The server saw the name in the client's hello.
    EXPECT_TRUE(g_server->waitFor(".....localhost")) << g_server->output();
}

TEST_F(Tls, UntrustedOrOtherNamesFailAndLeaveNothing) {
    struct {
        const char* name;
        const char* host;
        bool trusted;
    } cases[] = {
        {"not in the trust store", "localhost", false},
        {"another host name", "other.example", true},
        {"an address the certificate does not name", "127.0.0.1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.trusted)
            setenv("SSL_CERT_FILE", (g_dir / "cert.pem").c_str(), 1);
        else
            setenv("SSL_CERT_FILE", (g_dir / "none.pem").c_str(), 1);
        SOCTLS e = entry(c.host);
        ASSERT_GE(e.sock, 0);
        EXPECT_EQ(mac_tls_connect(&e), 0);
        EXPECT_EQ(e.ssl, nullptr);
        EXPECT_EQ(e.ctx, nullptr);
        EXPECT_EQ(mac_tls_write(&e, "x", 1), -1);
        EXPECT_EQ(mac_tls_pending(&e), 0);
        close(e.sock);
    }
    EXPECT_NE(win_trace_contents().find("mac_tls_connect: "), std::string::npos);

    SOCTLS e = entry("");
    EXPECT_EQ(mac_tls_connect(&e), 0);
    EXPECT_NE(win_trace_contents().find("no host name"), std::string::npos);
    close(e.sock);
    mac_tls_close(nullptr);
    EXPECT_EQ(mac_tls_connect(nullptr), 0);
}

}  // namespace
