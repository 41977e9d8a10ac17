// HTTP GET against Debian's Python HTTP server on loopback: bodies byte for byte, HEAD, error pages,
// a refused port with its trace lines, and requests refused before anything is sent.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "base/chr.h"
#include "text/recfield.h"
#include "host/http.h"
#include "platform/headless.h"
#include "serverfixture.h"
#include "text/text.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

// A port nothing listens on: bound, then closed.
int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

class Http : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pf::init(pf::Backend::Headless));
        chr_init();
        text_poolinit();
        win_trace_clear();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-http-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
        ASSERT_TRUE(server.start({"/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1"}, dir));
        ASSERT_TRUE(server.waitFor(" port ")) << server.output();
        ASSERT_TRUE(server.waitFor(" (")) << server.output();
        port = server.numberAfter(" port ");
        ASSERT_GT(port, 0);
    }
    void TearDown() override {
        server.stop();
        fs::remove_all(dir);
    }
    std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }
    // The body as text, "<null>" without one.
    std::string get(const std::string& u, const char* method = nullptr) {
        HTEXT req = rec_new();
        rec_settext(req, HTTP_URL, u.c_str());
        if (method) rec_settext(req, HTTP_METHOD, method);
        HTEXT t = mac_http_get(req);
        text_free(req);
        if (!t) return "<null>";
        std::string s(text_cstr(t), size_t(text_len(t)));
        text_free(t);
        return s;
    }

    fs::path dir;
    servertest::Server server;
    int port = 0;
};

TEST_F(Http, GetReturnsTheFilesBytesAndHeadNothing) {
    std::string body;
    std::mt19937 rng(7);
    for (int i = 0; i < 100000; i++) body += char(rng());
    std::ofstream(dir / "data.bin", std::ios::binary) << body;
    EXPECT_EQ(get(url("/data.bin")), body);
    EXPECT_EQ(get(url("/data.bin"), "GET"), body);
    EXPECT_EQ(get(url("/data.bin"), "HEAD"), "");
    // An error status is still a response: its page is the body.
    EXPECT_NE(get(url("/missing.txt")).find("404"), std::string::npos);
    EXPECT_EQ(win_trace_contents(), "");
}

TEST_F(Http, RefusedConnectionTracesTheSystemsMessage) {
    std::string u = "http://127.0.0.1:" + std::to_string(freePort()) + "/";
    EXPECT_EQ(get(u), "");
    EXPECT_EQ(win_trace_contents(),
              "error\nUNIX errno\nConnection refused\nerr : 111\nUNIX errno\nConnection refused\n");
}

TEST_F(Http, RequestsThatAreRefusedBeforeSending) {
    struct {
        const char* name;
        std::string url;
        const char* method;
    } cases[] = {
        {"file URL", "file:///etc/passwd", nullptr},
        {"another protocol", "ftp://127.0.0.1/x", nullptr},
        {"control character in the URL", url("/a\x01" "b"), nullptr},
        {"blank in the method", url("/"), "GET X"},
        {"digits in the method", url("/"), "G3T"},
        {"no URL", "", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get(c.url, c.method), "<null>") << c.name;
    }
    EXPECT_NE(win_trace_contents().find("mac_http_get: the method is no HTTP token\n"), std::string::npos);
    EXPECT_NE(win_trace_contents().find("mac_http_get: the URL holds a control character\n"), std::string::npos);
    // The record store keeps a value to its line, so a CR LF never reaches the request; the
    // platform refuses such a method by itself too.
    EXPECT_EQ(pf::HttpStream::create("GET\r\nX-Evil: 1", url("/")), nullptr);
    EXPECT_EQ(pf::HttpStream::create("GET", url("/\r\nX-Evil: 1")), nullptr);
    EXPECT_NE(pf::HttpStream::create("PROPFIND", url("/")), nullptr);
}

}  // namespace
