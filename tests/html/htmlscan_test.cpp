// Tag, entity, escape and URL scanners: the edge cases as tables, and URL resolution, percent
// decoding and form values against Python's urllib as an independent model.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/chr.h"
#include "text/recfield.h"
#include "cp932.h"
#include "html/html.h"
#include "markup/htmltag.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/tobj.h"

namespace {

class HtmlScan : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
};

std::string entity(const char* s, int* len) {
    char out[16] = "?";
    *len = html_entity_decode(s, out);
    return *len ? out : "";
}

// A value read from a record line, without its line break.
std::string line_of(const char* p) {
    std::string s = p ? p : "(null)";
    return s.substr(0, s.find_first_of("\r\n"));
}

// Runs python3 with the script, feeding it the input; the output, or "" when python3 fails.
std::string python(const std::string& script, const std::string& input) {
    char path[] = "/tmp/vv-htmlscan-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return "";
    FILE* f = fdopen(fd, "wb");
    fwrite(input.data(), 1, input.size(), f);
    fclose(f);
    const std::string cmd = "python3 -c '" + script + "' < " + path;
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    if (p) pclose(p);
    remove(path);
    return out;
}

TEST_F(HtmlScan, Entities) {
    struct Case {
        const char* in;
        int len;
        std::string out;
    } cases[] = {
        {"&nbsp;x", 6, " "},
        {"&#65;", 5, "A"},
        {"&#x41;", 6, "A"},
        {"&#X041;", 7, "A"},
        {"&Auml;", 6, "=196"},  // code point 196
        {"&auml;", 6, "=228"},
        {"&unknown;", 9, ""},
        {"&unknown", 0, ""},
        {"&#x000000041;", 13, "A"},   // nine hexadecimal digits
        {"&#x0000000041;", 0, ""},    // ten are none
        {"&#00000000065;", 14, "A"},  // a digit and ten more
        {"&#000000000065;", 0, ""},
        {"&#x1F600;", 9, "*"},  // beyond 16 bits: its character (no CP932 form to compare with)
        {"&#xD800;", 8, ""},
        {"&#x110000;", 10, ""},
        {"&#;", 0, ""},
        {"&#x;", 0, ""},
    };
    for (const Case& c : cases) {
        int len = -1;
        const std::string out = entity(c.in, &len);
        EXPECT_EQ(len, c.len) << c.in;
        if (c.out == "*") {
            EXPECT_GE(out.size(), 2u) << c.in;
        } else if (c.out[0] == '=') {
            int n = 0;
            EXPECT_EQ(out, entity(("&#" + c.out.substr(1) + ";").c_str(), &n)) << c.in;
            EXPECT_FALSE(out.empty());
        } else if (c.len) {
            EXPECT_EQ(out, c.out) << c.in;
        }
    }
    EXPECT_EQ(html_entity_decode("&lt;", nullptr), 4);
}

TEST_F(HtmlScan, TagsAndAttributes) {
    int64_t n = 0;
    const char* tag = "<a href=\"x>y\" title=t>";
    EXPECT_EQ(html_tag_len(tag), 11);  // a quoted ">" ends the tag
    const char* v = html_tag_attr(tag, "HREF", &n);
    ASSERT_TRUE(v);
    EXPECT_EQ(std::string(v, size_t(n)), "x");
    EXPECT_EQ(html_tag_len("<a\nhref=x>"), 0);
    const char* t2 = "<input type='text' checked value=ab>";
    v = html_tag_attr(t2, "value", &n);
    ASSERT_TRUE(v);
    EXPECT_EQ(std::string(v, size_t(n)), "ab");
    v = html_tag_attr(t2, "checked", &n);
    ASSERT_TRUE(v);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(html_tag_attr(t2, "check", &n), nullptr);
    EXPECT_EQ(html_tag_selfclosed("<br/>"), 1);
    EXPECT_EQ(html_tag_selfclosed("<br>"), 0);
    EXPECT_EQ(html_tag_id("<div class=a>", 0), 5530u);
    EXPECT_EQ(html_tag_id("</div>", 1), 5530u);
    EXPECT_EQ(html_tag_id("</div>", 0), 0u);
    EXPECT_EQ(html_comment_len("<!-- a -->b"), 10);
    EXPECT_EQ(html_comment_len("<!-- a\nb"), 6);
    const char* body = "<p>a</p><pre>b</pre><p>";
    int nl = 0;
    EXPECT_EQ(html_find_tag(body, int64_t(strlen(body)), "pre", 0, &nl), body + 8);
    EXPECT_EQ(nl, 3);
    EXPECT_EQ(html_find_tag(body, int64_t(strlen(body)), "p", HFT_CLOSING, &nl), body + 4);
    EXPECT_EQ(html_find_tag(body, 8, "pre", HFT_BOTH, &nl), nullptr);
}

TEST_F(HtmlScan, CopiesAndEscapes) {
    HTEXT d = text_new();
    const char* src = "<b>a&amp;b</b> &lt;c&gt;<i";
    EXPECT_EQ(html_copy_plain(d, src, int64_t(strlen(src))), 9);
    EXPECT_EQ(text_string(d), "a&b <c><i");
    text_free(d);
    HTEXT t = text_newstr("x &lt;&unknown;&q \"y\" & <z>");
    html_text_unescape(t);
    EXPECT_EQ(text_string(t), "x <&q \"y\" & <z>");
    html_text_escape(t, 0);
    EXPECT_EQ(text_string(t), "x &lt;&amp;q &quot;y&quot; &amp; &lt;z&gt;");
    text_free(t);
}

TEST_F(HtmlScan, SetAttributesKeepsTheSlash) {
    HTEXT t = text_newstr("<img src=a.png alt=x />tail");
    HTEXT rec = text_new();
    rec_settextbyname(rec, "src:", "b.png");
    text_setcur(t, 2);
    EXPECT_EQ(html_tag_set_attrs(text_posptr(t, 0), t, rec, 0), 1);
    EXPECT_EQ(text_string(t), "<img src=\"b.png\" />tail");
    EXPECT_EQ(text_getcur(t), 2);
    HTEXT none = text_new();
    EXPECT_EQ(html_tag_set_attrs(text_posptr(t, 0), t, none, 0), 1);
    EXPECT_EQ(text_string(t), "<img />tail");
    text_free(none);
    text_free(rec);
    text_free(t);
}

TEST_F(HtmlScan, FormValues) {
    HTEXT t = text_newstr("a b&c\r\nd");
    html_form_encode(t);
    EXPECT_EQ(text_string(t), "a+b%26c%0D%0Ad");
    html_form_decode(t, 0);
    EXPECT_EQ(text_string(t), "a b&c\r\nd");
    text_free(t);
    HTEXT s = text_newstr(("x%0d%0ay%01" + std::string(100, 'z')).c_str());
    html_form_decode(s, 1);
    EXPECT_EQ(text_string(s), "x y " + std::string(78, 'z') + "...");
    text_free(s);
    // Random bytes round trip through urllib's reading of the encoded form.
    std::mt19937 rng(3);
    std::string all, bytes;
    for (int k = 0; k < 200; k++) {
        std::string b;
        for (int i = 0; i < 40; i++) {
            char c = char(rng() % 256);
            if (c == 0 || c == '\r' || c == '\n') c = 'q';
            b += c;
        }
        if (k % 5 == 0) b += "\r\nend";
        HTEXT e = text_newstr(b.c_str());
        html_form_encode(e);
        all += text_string(e) + "\n";
        html_form_decode(e, 0);
        EXPECT_EQ(text_string(e), b);
        text_free(e);
        bytes += b;
    }
    const std::string got =
        python("import sys,urllib.parse\nfor l in sys.stdin.buffer.read().split(b\"\\n\")[:-1]:\n"
               " sys.stdout.buffer.write(urllib.parse.unquote_to_bytes(l.replace(b\"+\",b\" \")))",
               all);
    if (got.empty()) GTEST_SKIP() << "python3 is missing";
    EXPECT_EQ(got, bytes);
}

TEST_F(HtmlScan, PercentDecodingAgainstUrllib) {
    std::mt19937 rng(5);
    std::string escaped, mine;
    for (int k = 0; k < 400; k++) {
        uint32_t cp = k < 100 ? 0x20 + rng() % 0x60 : k < 200 ? 0x80 + rng() % 0x780 : k < 300 ? 0x800 + rng() % 0xF800 : 0x10000 + rng() % 0x100000;
        if ((cp >= 0xD800 && cp < 0xE000) || cp == '%') cp = 'A';
        char u8[5] = {};
        if (cp < 0x80) u8[0] = char(cp);
        else if (cp < 0x800) u8[0] = char(0xC0 | cp >> 6), u8[1] = char(0x80 | (cp & 63));
        else if (cp < 0x10000) u8[0] = char(0xE0 | cp >> 12), u8[1] = char(0x80 | (cp >> 6 & 63)), u8[2] = char(0x80 | (cp & 63));
        else u8[0] = char(0xF0 | cp >> 18), u8[1] = char(0x80 | (cp >> 12 & 63)), u8[2] = char(0x80 | (cp >> 6 & 63)), u8[3] = char(0x80 | (cp & 63));
        if (testcp932::from_utf8(u8).find("no CP932 form") != std::string::npos) continue;  // only what cp932 holds
        std::string pct;
        for (const char* q = u8; *q; q++) {
            char b[4];
            snprintf(b, sizeof b, "%%%02X", unsigned(static_cast<unsigned char>(*q)));
            pct += b;
        }
        char out[16];
        const int used = url_pct_decode_char(pct.c_str(), out);
        EXPECT_EQ(used, int(pct.size())) << pct;
        escaped += pct + "\n";
        mine += testcp932::to_utf8(out) + "\n";
    }
    const std::string want = python(
        "import sys,urllib.parse\nfor l in sys.stdin.read().split(\"\\n\")[:-1]:\n print(urllib.parse.unquote(l))",
        escaped);
    if (want.empty()) GTEST_SKIP() << "python3 is missing";
    EXPECT_EQ(mine, want);
}

TEST_F(HtmlScan, UrlsAgainstUrljoin) {
    struct Case {
        const char* base;
        const char* url;
        const char* ours;  // null: as urljoin gives it
    } cases[] = {
        {"http://h.example", "a.html", "http://h.example/a.html"},
        {"http://h.example/d/e.html", "f.html", nullptr},
        {"http://h.example/d/e.html", "./f.html", nullptr},
        {"http://h.example/d/e.html", "/g/h.html", nullptr},
        {"https://h.example/d/e.html", "//o.example/x", nullptr},
        {"http://h.example/d/e.html", "ftp://f.example/y", nullptr},
        {"http://h.example/d/e.html", "a.html?q=1&amp;r=2", "http://h.example/d/a.html?q=1&r=2"},
        {"http://h.example/d/e/f.html", "../g.html", nullptr},
        {"http://h.example/d/e.html", "?q", "http://h.example/d/?q"},  // the last segment goes
        {"http://h.example/d/e.html", "#top", "http://h.example/d/#top"},
        {"nohost/x.html", "/abs", "nohost/x.html"},  // no host to keep
    };
    std::string in;
    for (const Case& c : cases) in += std::string(c.base) + "\t" + c.url + "\n";
    const std::string py = python(
        "import sys,urllib.parse,html\nfor l in sys.stdin.read().split(\"\\n\")[:-1]:\n"
        " b,u=l.split(\"\\t\")\n print(html.unescape(urllib.parse.urljoin(b,u)))",
        in);
    if (py.empty()) GTEST_SKIP() << "python3 is missing";
    size_t at = 0;
    for (const Case& c : cases) {
        const size_t e = py.find('\n', at);
        const std::string want = c.ours ? c.ours : py.substr(at, e - at);
        at = e + 1;
        HTEXT r = html_url_resolve(c.base, c.url);
        ASSERT_TRUE(r) << c.url;
        EXPECT_EQ(text_string(r), want) << c.base << " + " << c.url;
        text_free(r);
    }
    EXPECT_EQ(html_url_resolve("http://h/", nullptr), nullptr);
    EXPECT_EQ(html_url_resolve(nullptr, "rel.html"), nullptr);
    HTEXT abs = html_url_resolve(nullptr, "http://x/y");
    ASSERT_TRUE(abs);
    EXPECT_EQ(text_string(abs), "http://x/y");
    text_free(abs);
}

TEST_F(HtmlScan, ConversionObjectAndGeneratedPages) {
    HTEXT o = html_obj_new();
    ASSERT_TRUE(o);
    EXPECT_EQ(tobj_setstr(o, 27876, "http://h.example/d/e.html"), 1);
    EXPECT_EQ(tobj_setstr(o, 1444, "../x/y.html"), 1);
    EXPECT_EQ(line_of(tobj_getstr(o, 27876)), "http://h.example/x/y.html");
    text_free(o);
    HTEXT g = text_new();
    text_insert(g, "<html>\n<meta name=\"generator\" content=\"VoveRedoRuza\">\n", 0);
    EXPECT_EQ(html_is_generated(g), 1);
    HTEXT p = text_newstr("<meta name=\"generator\" content=\"Other\">\n");
    EXPECT_EQ(html_is_generated(p), 0);
    text_free(g);
    text_free(p);
}

TEST_F(HtmlScan, DecodedRecordField) {
    HTEXT rec = text_new();
    rec_settextbyname(rec, "value:", "a&amp;b%20c");
    EXPECT_EQ(line_of(html_rec_field_decoded(rec, "value:")), "a&b c");
    EXPECT_EQ(line_of(rec_gettextbyname(rec, "value:")), "a&b c");
    EXPECT_EQ(html_rec_field_decoded(rec, "none:"), nullptr);
    text_free(rec);
}

}  // namespace
