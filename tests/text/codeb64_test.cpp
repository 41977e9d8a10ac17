#include "base/codeb64.h"
#include "text/textdecode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/chr.h"
#include "base/mem.h"
#include "text/text.h"

namespace {

std::string unhex(const std::string& h) {
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return out;
}

std::string encode(const std::string& s, const B64OPTIONS* opt) {
    int64_t n = -1;
    char* p = code_base64encode(s.data(), static_cast<int64_t>(s.size()), &n, opt);
    if (!p) return "<null>";
    std::string r(p, static_cast<size_t>(n));
    EXPECT_EQ(strlen(p), static_cast<size_t>(n));
    mem_free(p);
    return r;
}

std::string encodestr(const std::string& s) {
    char* p = code_base64encodestr(s.data(), static_cast<int64_t>(s.size()));
    std::string r = p ? p : "<null>";
    mem_free(p);
    return r;
}

// Decoding into a block of exactly the size the decoder asks for, so a write past it is caught.
std::string decode(const std::string& s) {
    size_t room = s.size() * 3 / 4 + 3;
    auto* out = static_cast<char*>(malloc(room));
    auto* in = static_cast<char*>(malloc(s.size() + 1));
    memcpy(in, s.data(), s.size());
    int64_t k = code_base64decode(in, static_cast<int64_t>(s.size()), out);
    std::string r(out, static_cast<size_t>(k));
    free(in);
    free(out);
    return r;
}

std::string content(HTEXT t) {
    std::string s(t->buf, t->gapstart);
    s.append(t->buf + t->gapend, t->buffsize - t->gapend);
    return s;
}

// A text holding the bytes, NULs included.
HTEXT text_of(const std::string& s) {
    HTEXT t = text_new();
    text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
    return t;
}

std::vector<std::vector<std::string>> rows(const char* name) {
    std::ifstream in(std::string(VV_TEST_DATA "/") + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<std::vector<std::string>> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> col;
        std::stringstream ss(line);
        std::string c;
        while (std::getline(ss, c, '\t')) col.push_back(c);
        // A trailing empty column is dropped by getline.
        if (!line.empty() && line.back() == '\t') col.push_back("");
        out.push_back(col);
    }
    return out;
}

class B64Test : public ::testing::Test {
protected:
    void SetUp() override { chr_init(); }
};

TEST_F(B64Test, EncodesToTheByte) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFF\xFE\xFD", "//79"}};
    for (auto c : cases) {
        EXPECT_EQ(encodestr(c.in), c.out) << c.in;
        EXPECT_EQ(decode(c.out), c.in) << c.out;
    }
}

TEST_F(B64Test, LineLayouts) {
    std::string b57(57, 'x'), b58(58, 'x');
    std::string l76 = encodestr(b57);
    ASSERT_EQ(l76.size(), 76u);
    EXPECT_EQ(encode(b57, nullptr), l76 + "\r\n\r\n\r\n");
    EXPECT_EQ(encode(b58, nullptr), l76 + "\r\neA==\r\n\r\n");
    EXPECT_EQ(encode("", nullptr), "\r\n\r\n");

    std::string b12 = "abcdefghijkl";  // four groups: YWJj ZGVm Z2hp amts
    struct {
        B64OPTIONS opt;
        const char* out;
    } cases[] = {
        {{2, 0, 3, 1, 0, {}}, "YWJjZGVm\r\n Z2hpamts"},
        {{2, 0, 2, 1, 0, {}}, "YWJjZGVm\r\n Z2hpamts\r\n "},  // a full last line is followed by the break
        {{0, 3, 3, 2, 0, {}}, "   YWJjZGVmZ2hp\r\n  amts"},
        {{1, 0, 0, 0, 0, {}}, "YWJj\r\nZGVmZ2hpamts"},  // no further breaks
        {{0, 0, 0, 0, 1, {}}, "YWJjZGVmZ2hpamts\r\n\r\n"},
        {{0, 0, 0, 0, 0, {}}, "YWJjZGVmZ2hpamts"},
    };
    for (auto& c : cases) EXPECT_EQ(encode(b12, &c.opt), c.out);
    // The padded last group never breaks its line.
    B64OPTIONS one = {1, 0, 1, 0, 0, {}};
    EXPECT_EQ(encode("abcd", &one), "YWJj\r\nZA==");
}

TEST_F(B64Test, DecodingStopsAndSkips) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Zm9v", "foo"},
        {"Zm\r\n9v", "foo"},  // a group split by a line break
        {"Zm8=", "fo"},
        {"Zm8=Zm9v", "fo"},  // everything after the end marker is ignored
        {"Zg\r\n\r\nZm9v", "f"},  // an empty line ends the data
        {" Z m 9 v \xC3\xA9!", "foo"},  // blanks, high bytes, other symbols skipped
        {"Zm9vY", "foo"},  // one character holds no byte
        {"", ""},
    };
    for (auto c : cases) EXPECT_EQ(decode(c.in), c.out) << c.in;
    // LF LF is not the empty line of CR LF text: decoding goes on.
    EXPECT_EQ(decode("Zm\n\n9v"), "foo");
    EXPECT_EQ(code_base64decode("Zm9v", 4, nullptr), 0);
    EXPECT_EQ(code_base64decode(nullptr, 4, nullptr), 0);

    int64_t n = -1;
    char* d = code_base64decodedup("Zm9vYmE=", 8, &n);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(n, 5);
    EXPECT_STREQ(d, "fooba");
    mem_free(d);
    d = code_base64decodedup(nullptr, 0, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d, "");
    mem_free(d);
}

// Python's base64 made the fixture: one-line and 76-column forms, and dirty input.
TEST_F(B64Test, AgreesWithPythonsBase64) {
    auto all = rows("codeb64_base64.tsv");
    ASSERT_GE(all.size(), 100u);
    B64OPTIONS mime = {0, 0, 19, 0, 0, {}};
    for (auto& r : all) {
        ASSERT_EQ(r.size(), 5u);
        std::string data = unhex(r[0]), wrapped = unhex(r[2]), dirty = unhex(r[3]);
        SCOPED_TRACE(r[1]);
        EXPECT_EQ(encodestr(data), r[1]);
        // Python ends every line with LF, a short last one too.
        std::string ours = encode(data, &mime), lf;
        for (size_t i = 0; i < ours.size(); i++)
            if (!(ours[i] == '\r' && i + 1 < ours.size() && ours[i + 1] == '\n')) lf += ours[i];
        if (!lf.empty() && lf.back() != '\n') lf += '\n';
        EXPECT_EQ(lf, wrapped);
        EXPECT_EQ(decode(r[1]), data);
        EXPECT_EQ(decode(wrapped), data);
        EXPECT_EQ(decode(dirty), unhex(r[4]));
        EXPECT_EQ(decode(encode(data, nullptr)), data);
    }
}

std::string run(const std::string& cmd) {
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return "<popen>";
    char buf[4096];
    size_t k;
    while ((k = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, k);
    pclose(f);
    return out;
}

// OpenSSL encodes random bytes; its one-line form must be ours, and its own 64-column
// layout, with CR LF line ends too, must decode back with random layouts of ours.
TEST_F(B64Test, AgreesWithOpenssl) {
    if (run("command -v openssl").empty()) GTEST_SKIP() << "openssl is not installed";
    char path[] = "/tmp/vvb64XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::mt19937 rng(4648);
    for (int i = 0; i < 60; i++) {
        std::string data(rng() % 400, '\0');
        for (char& c : data) c = static_cast<char>(rng());
        {
            std::ofstream f(path, std::ios::binary);
            f.write(data.data(), static_cast<std::streamsize>(data.size()));
        }
        std::string one = run(std::string("openssl base64 -A -in ") + path);
        std::string wrapped = run(std::string("openssl base64 -in ") + path);
        EXPECT_EQ(encodestr(data), one) << i;
        EXPECT_EQ(decode(wrapped), data) << i;
        std::string crlf;
        for (char c : wrapped) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        EXPECT_EQ(decode(crlf), data) << i;

        B64OPTIONS opt = {static_cast<uint32_t>(rng() % 5), static_cast<uint32_t>(rng() % 3),
                          static_cast<uint32_t>(rng() % 20), static_cast<uint32_t>(rng() % 4), static_cast<uint32_t>(rng() % 2), {}};
        std::string ours = encode(data, &opt);
        EXPECT_EQ(decode(ours), data) << i;
        // OpenSSL reads our layout back when it is its own kind of lines.
        if (!data.empty() && opt.firstindent == 0 && opt.indent == 0) {
            std::string lf;
            for (char c : ours)
                if (c != '\r') lf += c;
            {
                std::ofstream f(path, std::ios::binary);
                f << lf << "\n";
            }
            if (opt.linegroups && opt.linegroups <= 16 && (!opt.firstgroups || opt.firstgroups <= 16)) {
                EXPECT_EQ(run(std::string("openssl base64 -d -in ") + path), data) << i;
            }
        }
    }
    unlink(path);
}

TEST_F(B64Test, DecodesTextInPlace) {
    std::string data("\0\x01 binary \xFF\r\n", 14);
    char* enc = code_base64encode(data.data(), static_cast<int64_t>(data.size()), nullptr, nullptr);
    HTEXT t = text_of(enc);
    mem_free(enc);
    EXPECT_EQ(code_base64decodetext(t), 1);
    EXPECT_EQ(content(t), data);
    text_free(t);

    // Content that decodes to nothing is not Base64: it fails and stays; blanks decode to nothing.
    for (const char* bad : {"!!!", "%%%%\r\n", "A\r\n"}) {
        t = text_of(bad);
        EXPECT_EQ(code_base64decodetext(t), 0) << bad;
        EXPECT_EQ(content(t), bad);
        text_free(t);
    }
    t = text_of(" \r\n");
    EXPECT_EQ(code_base64decodetext(t), 1);
    EXPECT_EQ(content(t), "");
    text_free(t);

    // A text that takes no edits keeps its content.
    t = text_of("Zm9v=41");
    t->rdonly = 1;
    EXPECT_EQ(code_base64decodetext(t), 0);
    code_qpdecodetext(t);
    EXPECT_EQ(content(t), "Zm9v=41");
    t->rdonly = 0;
    text_free(t);
    EXPECT_EQ(code_base64decodetext(nullptr), 0);
}

TEST_F(B64Test, QuotedPrintableAndHexEscapes) {
    struct {
        std::string in, out;
    } qp[] = {
        {"a=3Db=\r\nc", "a=bc"},  // the decoded "=" is not decoded again
        {"=41=4a=4A", "AJJ"},
        {"x=4", "x=4"},  // one digit at the end stays
        {"x=", "x="},
        {"x=\ny", "x=\ny"},  // a lone LF is no soft break
        {"x=G1=\r", "x=G1=\r"},
        {"=\r\n=\r\n", ""},
        {"\x93=3D\x81=41", "\x93=\x81" "A"},  // an escape after a double-byte character
        {std::string("n=00l", 5), std::string("n\0l", 3)},
    };
    for (auto& c : qp) {
        HTEXT t = text_of(c.in);
        EXPECT_EQ(code_qpdecodetext(t), 1);
        EXPECT_EQ(content(t), c.out) << c.in;
        text_free(t);
    }
    struct {
        std::string in, out;
    } hex[] = {
        {"\\41", "A"},
        {"\\4G", "\\4G"},
        {"a\\5c\\5C\\", "a\\\\\\"},
        {"\\3D\r\n", "=\r\n"},
        {"=41\\\r\n", "=41\\\r\n"},
        {"\x95\\41", "\x95\\41"},  // a trail byte that looks like a backslash is no escape
        {"\x95" "a\\41", "\x95" "aA"},
    };
    for (auto& c : hex) {
        HTEXT t = text_of(c.in);
        EXPECT_EQ(code_hexescdecode(t), 1);
        EXPECT_EQ(content(t), c.out) << c.in;
        text_free(t);
    }
    EXPECT_EQ(code_qpdecodetext(nullptr), 0);
    EXPECT_EQ(code_hexescdecode(nullptr), 0);
    HTEXT empty = text_new();
    EXPECT_EQ(code_qpdecodetext(empty), 1);
    text_free(empty);
}

// Python's quopri made the fixture: its encodings decode back to the bytes, and broken
// escapes decode as it decodes them.
TEST_F(B64Test, QuotedPrintableAgreesWithPythonsQuopri) {
    auto all = rows("codeb64_qp.tsv");
    ASSERT_GE(all.size(), 200u);
    int enc = 0, dec = 0;
    for (auto& r : all) {
        ASSERT_EQ(r.size(), 3u);
        std::string in = unhex(r[1]), want = unhex(r[2]);
        SCOPED_TRACE(r[1]);
        HTEXT t = text_of(in);
        code_qpdecodetext(t);
        EXPECT_EQ(content(t), want);
        text_free(t);
        (r[0] == "enc" ? enc : dec)++;
    }
    EXPECT_GT(enc, 50);
    EXPECT_GT(dec, 50);
}

TEST_F(B64Test, StripsTagsAndEntities) {
    struct {
        std::string in, out;
    } cases[] = {
        {"x<b>y</b>", "xy"},
        {"<tr><td>a</td><td>b</td></tr>", "\ta\tb"},  // a cell opening becomes a TAB
        {"<TD class=\"n\">1</TD>", "\t1"},
        {"&lt;p&gt; &amp; &quot;q&quot;&nbsp;!", "<p> & \"q\" !"},
        {"&#65;&#x42;&#X43;", "ABC"},
        {"a&nosuch;b", "ab"},  // an entity-shaped name the table lacks is removed
        {"a & b", "a & b"},
        {"a &lt b", "a &lt b"},
        {"a < b\r\n> c", "a < b\r\n> c"},  // a tag does not cross a line end
        {"a <b", "a <b"},
        {"&lt;b&gt;", "<b>"},  // a decoded "<" is not read as a tag again
        {"\x82\xA0<i>\x82\xA2</i>", "\x82\xA0\x82\xA2"},
    };
    for (auto& c : cases) {
        HTEXT t = text_of(c.in);
        EXPECT_EQ(code_striptags(t), 1);
        EXPECT_EQ(content(t), c.out) << c.in;
        text_free(t);
    }
    // A named entity beyond ASCII comes out in the internal code.
    HTEXT t = text_of("&copy;&eacute;");
    code_striptags(t);
    EXPECT_FALSE(content(t).empty());
    EXPECT_EQ(content(t).find('&'), std::string::npos);
    text_free(t);
}

// A long line full of escapes decodes in one pass.
TEST_F(B64Test, LongLinesOfEscapes) {
    std::string in, want;
    for (int i = 0; i < 200000; i++) {
        in += "=E3=81";
        want += "\xE3\x81";
    }
    HTEXT t = text_of(in);
    code_qpdecodetext(t);
    EXPECT_EQ(content(t), want);
    text_free(t);
}

}  // namespace
