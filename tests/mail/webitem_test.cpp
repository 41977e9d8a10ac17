// Web items fetched from loopback servers: a Python server that records request lines and
// openssl s_server -WWW for https. Pages in Shift_JIS, EUC-JP and UTF-8, declared or not;
// the expected titles come from Python's html.parser.
#include "mail/webitem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "base/cfgfixture.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "hostsys/serverfixture.h"
#include "mail/sched.h"
#include "markup/styletype.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

std::string hdr(HTEXT t, uint32_t id) {
    char* v = rec_gethdrdup(t, id);
    std::string s = v ? v : "";
    mem_free(v);
    return s;
}
std::string byname(HTEXT t, const char* name) {
    char* v = rec_getdupbyname(t, name);
    std::string s = v ? v : "";
    mem_free(v);
    return s;
}
std::string unhex(const std::string& h) {
    std::string s;
    for (size_t i = 0; i + 1 < h.size(); i += 2) s += char(std::stoi(h.substr(i, 2), nullptr, 16));
    return s;
}
std::string body_of(HTEXT t) {
    const std::string s = text_string(t);
    int64_t b = rec_bodypos(t);
    return b >= 0 ? s.substr(size_t(b)) : std::string();
}

class WebItem : public TempConfigTest {
protected:
    servertest::Server web;
    int port = 0;
    std::map<std::string, std::string> titles;  // file -> CP932 title ("-": none)

    void SetUp() override {
        TempConfigTest::SetUp();
        fs::create_directories(root / "www");
        const std::string script = std::string(VV_TEST_DATA) + "/../mail/webserver.py";
        ASSERT_TRUE(web.start({"/usr/bin/python3", "-u", script, (root / "www").string()}, root.string()));
        ASSERT_TRUE(web.waitFor(" listening\n")) << web.output();
        port = web.numberAfter("port ");
        ASSERT_GT(port, 0);
        for (size_t at = 0; (at = web.output().find("TITLE ", at)) != std::string::npos; ++at) {
            size_t sp = web.output().find(' ', at + 6), nl = web.output().find('\n', sp);
            std::string hex = web.output().substr(sp + 1, nl - sp - 1);
            titles[web.output().substr(at + 6, sp - at - 6)] = hex == "-" ? hex : unhex(hex);
        }
        ASSERT_EQ(titles.size(), 6u) << web.output();
        style_ext_lists_set(nullptr, ".png;.gif;.jpg");
        style_ext_caches_expire();
        win_trace_clear();
    }
    void TearDown() override {
        web.stop();
        TempConfigTest::TearDown();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    // An item with an identity, private fields, a schedule and headers that a fetch drops.
    static HTEXT item(const std::string& url) {
        HTEXT t = text_newstr(
            "Subject: old title\r\nMessage-Id: <item1@example>\r\nReferences: <r0@example>\r\nFoo: bar\r\n"
            "x:keep: 7\r\n\r\nold body\r\n");
        rec_sethdrtext(t, WEB_HDR_URL, url.c_str());
        rec_sethdrtext(t, SCHED_WORDS, "\x96\x88\x93\xFA");  // 毎日
        rec_sethdrint(t, SCHED_RECV, 1);
        return t;
    }
};

TEST_F(WebItem, PagesInEachCodeBecomeTitledMessages) {
    const char* pages[] = {"sjis-meta.html", "euc-xml.html", "utf8-meta.html", "euc-none.html", "ascii.html"};
    // Words of each page's body, in the internal code.
    const std::map<std::string, std::string> words = {
        {"sjis-meta.html", "\x96{\x95\xB6\x82\xC5\x82\xB7"},            // 本文です
        {"euc-xml.html", "\x90\xB0\x82\xEA\x82\xCC\x82\xBF"},           // 晴れのち
        {"utf8-meta.html", "\x89J\x82\xCC\x82\xBF"},                    // 雨のち
        {"euc-none.html", "\x8A\xBF\x8E\x9A\x82\xC6\x89\xBC\x96\xBC"},  // 漢字と仮名
        {"ascii.html", "plain page"},
    };
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        HTEXT t = item(base() + page);
        ASSERT_EQ(http_build_request(t), 1) << win_trace_contents();
        const std::string& title = titles[page];
        if (title == "-") EXPECT_FALSE(rec_hashdr(t, REC_HDR_SUBJECT)) << hdr(t, REC_HDR_SUBJECT);
        else EXPECT_EQ(hdr(t, REC_HDR_SUBJECT), title);
        EXPECT_NE(body_of(t).find(words.at(page)), std::string::npos) << body_of(t);
        EXPECT_EQ(body_of(t).find("old body"), std::string::npos);
        // The identity, the schedule and the private fields stay; other headers go.
        EXPECT_EQ(hdr(t, REC_HDR_MSGID), "<item1@example>");
        EXPECT_EQ(hdr(t, 30474342), "<r0@example>");
        EXPECT_EQ(byname(t, "x:keep:"), "7");
        EXPECT_EQ(hdr(t, SCHED_WORDS), "\x96\x88\x93\xFA");
        EXPECT_EQ(rec_gethdrint(t, SCHED_RECV), 1);
        EXPECT_FALSE(rec_hasbyname(t, "Foo:"));
        EXPECT_EQ(hdr(t, WEB_HDR_URL), base() + page);
        EXPECT_TRUE(rec_hashdr(t, SCHED_LAST));  // stamped
        EXPECT_EQ(rec_gethdrint(t, SCHED_FETCHED), 1);
        EXPECT_EQ(hdr(t, REC_HDR_CTYPE).rfind("text/html", 0), 0u) << hdr(t, REC_HDR_CTYPE);
        text_free(t);
    }
    EXPECT_TRUE(web.waitFor("REQ GET /ascii.html\n", 2)) << web.output();
}

TEST_F(WebItem, RequestLinesAndAddresses) {
    // No scheme and Japanese: the escaped, prefixed address goes back into the item.
    std::string addr = "127.0.0.1:" + std::to_string(port) + "/\x93\xFA\x96{.html";  // 日本
    HTEXT t = item(addr);
    ASSERT_EQ(http_build_request(t), 1);
    EXPECT_EQ(hdr(t, WEB_HDR_URL), base() + "%E6%97%A5%E6%9C%AC.html");
    EXPECT_EQ(hdr(t, REC_HDR_SUBJECT), titles["\xE6\x97\xA5\xE6\x9C\xAC.html"]);
    EXPECT_TRUE(web.waitFor("REQ GET /%E6%97%A5%E6%9C%AC.html\n", 2)) << web.output();
    text_free(t);

    // Post data makes a POST (with no body); through the object of kind 29990.
    HTEXT obj = tobj_create(WEB_KIND);
    ASSERT_TRUE(obj);
    t = item(base() + "utf8-meta.html");
    rec_sethdrtext(t, WEB_HDR_POST, "scrambled");
    EXPECT_EQ(tobj_query(obj, WEB_FETCH, reinterpret_cast<intptr_t>(t)), 1);
    EXPECT_TRUE(web.waitFor("REQ POST /utf8-meta.html\n", 2)) << web.output();
    text_free(t);
    text_free(obj);

    // An image: no conversion.
    t = item(base() + "pic.png");
    ASSERT_EQ(http_build_request(t), 1);
    EXPECT_EQ(hdr(t, REC_HDR_CTYPE).rfind("image", 0), 0u) << hdr(t, REC_HDR_CTYPE);
    EXPECT_NE(body_of(t).find("<p>not html</p>"), std::string::npos);
    text_free(t);

    // A request the client refuses gives no reply: the Subject goes, the fetch counts.
    t = item("ftp://127.0.0.1/x.html");
    ASSERT_EQ(http_build_request(t), 1);
    EXPECT_FALSE(rec_hashdr(t, REC_HDR_SUBJECT));
    EXPECT_TRUE(rec_hashdr(t, SCHED_LAST));
    EXPECT_NE(body_of(t).find("old body"), std::string::npos);
    text_free(t);
}

TEST_F(WebItem, ResponseWithoutSeparatorLeavesTheItem) {
    HTEXT t = item(base() + "x.html");
    const std::string before = text_string(t);
    HTEXT r = text_newstr("From: x\r\nContent-Type: image");
    EXPECT_EQ(http_response_message(r, t), 0);
    EXPECT_EQ(text_string(t), before);
    text_free(r);
    text_free(t);
}

TEST_F(WebItem, HttpsThroughTheTrustedCertificate) {
    fs::path www = root / "www";
    ASSERT_TRUE(servertest::localhost_cert(www.string()));
    servertest::Server tls;
    ASSERT_TRUE(tls.start({"/usr/bin/openssl", "s_server", "-accept", "127.0.0.1:0", "-cert", "cert.pem", "-key",
                           "key.pem", "-WWW"},
                          www.string()));
    ASSERT_TRUE(tls.waitFor("ACCEPT 127.0.0.1:")) << tls.output();
    ASSERT_TRUE(tls.waitFor("\n"));
    int tport = tls.numberAfter("ACCEPT 127.0.0.1:");
    setenv("SSL_CERT_FILE", (www / "cert.pem").c_str(), 1);
    HTEXT t = item("https://localhost:" + std::to_string(tport) + "/sjis-meta.html");
    EXPECT_EQ(http_build_request(t), 1);
    unsetenv("SSL_CERT_FILE");
    // s_server -WWW answers with its own status line and header; the page follows.
    EXPECT_NE(text_string(t).find(titles["sjis-meta.html"]), std::string::npos) << text_string(t);
    text_free(t);
}

}  // namespace
