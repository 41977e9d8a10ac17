// Sockets for macro programs, called through their API slots as a macro program calls them:
// against a Python echo server (plain and TLS) and openssl s_server, all on 127.0.0.1, with
// name lookups answered by the test.
#include "mail/sock.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "base/chr.h"
#include "hostsys/serverfixture.h"
#include "macro/yxapi.h"
#include "text/text.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

int64_t api(uint32_t slot, std::initializer_list<uint64_t> args) {
    VMAPIFN fn = vm_api_lookup(slot);
    EXPECT_NE(fn, nullptr) << slot;
    std::vector<uint64_t> a(args);
    return fn ? fn(a.data(), int(a.size())) : -999;
}
uint64_t P(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }

int open_socket() { return int(api(550, {})); }
int64_t connect_to(int s, const void* host, int port, const char* service = "ECHO") {
    return api(553, {uint64_t(s), P(host), uint64_t(port), P(service)});
}
int64_t send_str(int s, const std::string& b, int flags = 0) {
    return api(554, {uint64_t(s), P(b.data()), uint64_t(b.size()), uint64_t(flags)});
}
std::string recv_some(int s, int size) {
    std::string buf(size_t(size), '\0');
    int64_t n = api(555, {uint64_t(s), P(buf.data()), uint64_t(size), 0});
    return n > 0 ? buf.substr(0, size_t(n)) : std::string();
}
int64_t readable(int s, int ms) { return api(552, {uint64_t(s), uint64_t(ms)}); }
void close_socket(int s) { api(551, {uint64_t(uint32_t(s))}); }

// The names the tests know; nothing is ever looked up outside the machine.
int test_resolver(const char* name, uint32_t* addr) {
    if (strcmp(name, "localhost") != 0 && strcmp(name, "echo.test") != 0) return 0;
    *addr = htonl(INADDR_LOOPBACK);
    return 1;
}

// Reads until n bytes came or the peer stops.
std::string recv_all(int s, size_t n) {
    std::string got;
    while (got.size() < n && readable(s, 5000)) {
        std::string part = recv_some(s, int(n - got.size()));
        if (part.empty()) break;
        got += part;
    }
    return got;
}

fs::path g_dir;
servertest::Server* g_plain = nullptr;
servertest::Server* g_tls = nullptr;
int g_plain_port = 0, g_tls_port = 0;

class Sock : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-sock-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        g_dir = tmpl;
        ASSERT_TRUE(servertest::localhost_cert(g_dir.string()));
        const std::string script = std::string(VV_TEST_DATA) + "/../mail/socserver.py";
        g_plain = new servertest::Server;
        ASSERT_TRUE(g_plain->start({"/usr/bin/python3", "-u", script}, g_dir.string()));
        ASSERT_TRUE(g_plain->waitFor(" listening\n")) << g_plain->output();
        g_plain_port = g_plain->numberAfter("port ");
        g_tls = new servertest::Server;
        ASSERT_TRUE(g_tls->start({"/usr/bin/python3", "-u", script, "cert.pem", "key.pem"}, g_dir.string()));
        ASSERT_TRUE(g_tls->waitFor(" listening\n")) << g_tls->output();
        g_tls_port = g_tls->numberAfter("port ");
    }
    static void TearDownTestSuite() {
        delete g_plain;
        delete g_tls;
        g_plain = g_tls = nullptr;
        fs::remove_all(g_dir);
        unsetenv("SSL_CERT_FILE");
    }
    void SetUp() override {
        chr_init();
        text_poolinit();
        ASSERT_GT(g_plain_port, 0);
        ASSERT_GT(g_tls_port, 0);
        soc_set_resolver(test_resolver);
        setenv("SSL_CERT_FILE", (g_dir / "cert.pem").c_str(), 1);
        win_trace_clear();
    }
    void TearDown() override { soc_set_resolver(nullptr); }
    // A TLS session to the TLS echo server; the socket, or -1.
    static int tls_socket() {
        int s = open_socket();
        if (s < 0 || !connect_to(s, "localhost", g_tls_port) || !api(712, {uint64_t(s)})) {
            close_socket(s);
            return -1;
        }
        return s;
    }
    static std::vector<int32_t> table() {
        std::vector<int32_t> v(SOC_TLS_MAX + 1);
        v.resize(size_t(soc_tls_sockets(v.data(), int(v.size()))));
        return v;
    }
};

TEST_F(Sock, PlainEchoAndHostFields) {
    for (int slot : {556, 522, 523, 524}) EXPECT_EQ(api(uint32_t(slot), {}), 1) << slot;
    close_socket(-1);  // nothing to do

    int s = open_socket();
    ASSERT_GE(s, 0);
    ASSERT_EQ(connect_to(s, "localhost\tport 25\r\n", g_plain_port), 1) << win_trace_contents();
    EXPECT_EQ(readable(s, 0), 0);  // nothing yet, and no wait
    ASSERT_EQ(send_str(s, "abc", MSG_DONTWAIT), 3);
    EXPECT_EQ(readable(s, 1500), 1);
    EXPECT_EQ(recv_all(s, 3), "abc");
    // Nothing arrives: the wait lasts its time-out (whole seconds and the microseconds).
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(readable(s, 1500), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1400));
    close_socket(s);

    // A text gives the field at its cursor.
    HTEXT host = text_newstr("mail.example\t127.0.0.1\tx");
    text_setcur(host, 13);
    s = open_socket();
    ASSERT_EQ(connect_to(s, host, g_plain_port), 1) << win_trace_contents();
    EXPECT_EQ(send_str(s, "hello"), 5);
    EXPECT_EQ(recv_all(s, 5), "hello");
    close_socket(s);
    text_free(host);
}

TEST_F(Sock, UnknownHostAndRefusedConnection) {
    int s = open_socket();
    ASSERT_GE(s, 0);
    EXPECT_EQ(connect_to(s, "no-such-host.invalid", g_plain_port, "SMTP"), 0);
    // SMTPのホスト(no-such-host.invalid)が見つかりません
    EXPECT_NE(win_trace_contents().find("SMTP\x82\xCC\x83z\x83X\x83g(no-such-host.invalid)\x82\xAA\x8C\xA9\x82\xC2\x82\xA9"
                                        "\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n"),
              std::string::npos)
        << win_trace_contents();
    close_socket(s);

    // A port nobody listens on.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    close(probe);
    win_trace_clear();
    s = open_socket();
    EXPECT_EQ(connect_to(s, "echo.test", ntohs(a.sin_port), "POP"), 0);
    // POPのホスト(echo.test)に接続できません
    EXPECT_NE(win_trace_contents().find("POP\x82\xCC\x83z\x83X\x83g(echo.test)\x82\xC9\x90\xDA\x91\xB1\x82\xC5\x82\xAB"
                                        "\x82\xDC\x82\xB9\x82\xF1\n"),
              std::string::npos)
        << win_trace_contents();
    close_socket(s);
}

TEST_F(Sock, TlsSessionThroughTheSameCalls) {
    EXPECT_EQ(api(712, {0}), 0);  // socket 0 never gets a session
    EXPECT_TRUE(table().empty());
    int s = tls_socket();
    ASSERT_GE(s, 0) << win_trace_contents();
    EXPECT_EQ(table(), std::vector<int32_t>{s});
    // The flags mean nothing with TLS: MSG_OOB would fail on the plain socket.
    EXPECT_EQ(send_str(s, "hello world", MSG_OOB), 11);
    EXPECT_EQ(readable(s, 5000), 1);
    EXPECT_EQ(recv_some(s, 1), "h");
    // The rest of the record is decrypted already: readable although nothing more is on the wire.
    EXPECT_EQ(readable(s, 100), 1);
    EXPECT_EQ(recv_some(s, 10), "ello world");
    close_socket(s);
    EXPECT_TRUE(table().empty());

    // Untrusted: no session, the socket stays plain and closes.
    setenv("SSL_CERT_FILE", (g_dir / "none.pem").c_str(), 1);
    s = open_socket();
    ASSERT_EQ(connect_to(s, "localhost", g_tls_port), 1);
    EXPECT_EQ(api(712, {uint64_t(s)}), 0);
    EXPECT_TRUE(table().empty());
    close_socket(s);
}

TEST_F(Sock, TableOfAHundredKeepsItsOrder) {
    std::vector<int32_t> open;
    for (int i = 0; i < SOC_TLS_MAX; ++i) {
        int s = tls_socket();
        ASSERT_GE(s, 0) << i << win_trace_contents();
        open.push_back(s);
    }
    int extra = open_socket();
    ASSERT_EQ(connect_to(extra, "localhost", g_tls_port), 1);
    EXPECT_EQ(api(712, {uint64_t(extra)}), 0);  // the 101st
    close_socket(extra);
    EXPECT_EQ(table(), open);
    for (size_t k : {size_t(50), size_t(0), open.size() - 3}) {
        close_socket(open[k]);
        open.erase(open.begin() + long(k));
        EXPECT_EQ(table(), open);
    }
    // The survivors still talk through their own sessions.
    EXPECT_EQ(send_str(open[7], "x7"), 2);
    EXPECT_EQ(recv_all(open[7], 2), "x7");
    for (int32_t s : open) close_socket(s);
    EXPECT_TRUE(table().empty());
}

TEST_F(Sock, TwoThreadsOpenAndCloseSessions) {
    auto worker = [](int id, int* failures) {
        for (int i = 0; i < 8; ++i) {
            int s = tls_socket();
            std::string msg = "t" + std::to_string(id) + "-" + std::to_string(i);
            if (s < 0 || send_str(s, msg) != int64_t(msg.size()) || recv_all(s, msg.size()) != msg) ++*failures;
            close_socket(s);
        }
    };
    int f1 = 0, f2 = 0;
    std::thread a(worker, 1, &f1), b(worker, 2, &f2);
    a.join();
    b.join();
    EXPECT_EQ(f1 + f2, 0);
    EXPECT_TRUE(table().empty());
}

TEST_F(Sock, NameGoesToTheServer) {
    servertest::Server srv;
    ASSERT_TRUE(srv.start({"/usr/bin/openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", "cert.pem", "-key",
                           "key.pem", "-rev", "-tlsextdebug"},
                          g_dir.string()));
    ASSERT_TRUE(srv.waitFor("ACCEPT 127.0.0.1:")) << srv.output();
    ASSERT_TRUE(srv.waitFor("\n"));
    int port = srv.numberAfter("ACCEPT 127.0.0.1:");
    int s = open_socket();
    ASSERT_EQ(connect_to(s, "localhost", port), 1);
    ASSERT_EQ(api(712, {uint64_t(s)}), 1) << win_trace_contents();
    EXPECT_EQ(send_str(s, "hello\n"), 6);
    EXPECT_EQ(recv_all(s, 6), "olleh\n");
    close_socket(s);
    EXPECT_TRUE(srv.waitFor(".....localhost")) << srv.output();
}

}  // namespace
