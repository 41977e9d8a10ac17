// The internal code and UTF-16, checked unit by unit against glibc iconv (in-process)
// and ICU's strict windows-31j table (uconv, when installed); code names; the JIS X 0213
// table against iconv's EUC-JISX0213.
#include "base/code.h"
#include "text/charset.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code0213.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "text/text.h"

namespace {

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // All of in converted, or false.
    bool conv(const std::string& in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.assign(in.size() * 4 + 16, '\0');
        char* ip = const_cast<char*>(in.data());
        size_t il = in.size();
        char* op = out.data();
        size_t ol = out.size();
        if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il) return false;
        if (iconv(cd_, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) return false;
        out.resize(out.size() - ol);
        return true;
    }

private:
    iconv_t cd_;
};

std::string hex(const std::string& s) {
    std::string h;
    char b[4];
    for (unsigned char c : s) {
        snprintf(b, sizeof b, "%02X ", c);
        h += b;
    }
    return h;
}

std::string mb(const std::vector<uint16_t>& u) {
    int64_t n = static_cast<int64_t>(u.size());
    int64_t k = code_wtomb(u.data(), n, nullptr, 0);
    std::string s(static_cast<size_t>(k), '\0');
    if (k) {
        EXPECT_EQ(code_wtomb(u.data(), n, s.data(), k), k);
    }
    return s;
}

std::vector<uint16_t> wide(const std::string& s) {
    int64_t n = static_cast<int64_t>(s.size());
    int64_t k = code_mbtow(s.data(), n, nullptr, 0);
    std::vector<uint16_t> u(static_cast<size_t>(k));
    if (k) {
        EXPECT_EQ(code_mbtow(s.data(), n, u.data(), k), k);
    }
    return u;
}

std::string threebyte(uint16_t u) {
    unsigned v = u & 0x7FFF;
    return std::string{char(u < 0x8000 ? 0x80 : 0xA0), char(0x40 + v / 188), char(0x40 + v % 188)};
}

std::string le16(uint16_t u) { return std::string{char(u & 0xFF), char(u >> 8)}; }

class Code : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
};

TEST_F(Code, UnitsToInternalCode) {
    struct Case {
        std::vector<uint16_t> units;
        std::string want;
    } cases[] = {
        {{0x3042}, "\x82\xA0"},
        {{0x00E9}, "\x80\x41\x6D"},
        {{0x00A5}, "\x80\x40\xE5"},
        {{0x2170}, "\xFA\x40"},  // the IBM code, not the NEC-selected EE EF
        {{0xFF61}, "\xA1"},
        {{0x301C}, threebyte(0x301C)},  // a one-way mapping of the code page: no code
        {{0xD842, 0xDF9F}, "\xA0\xB8\x62\xA0\xC2\x67"},  // U+20B9F
        {{0x0000, 0x007F, 0x0080}, std::string("\0\x7F\x80\x40\xC0", 5)},
        // The code page's single bytes for these would read back as something else.
        {{0xF8F0}, "\xA0\xE4\xC0"},
        {{0xF8F1, 0xF8F2, 0xF8F3}, threebyte(0xF8F1) + threebyte(0xF8F2) + threebyte(0xF8F3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(mb(c.units)), hex(c.want));
        EXPECT_EQ(wide(c.want), c.units) << hex(c.want);
    }
}

// A three-byte lead is a character only with two tail bytes of 0x40 or above, as
// chr_seqlen reads it: otherwise it is dropped alone and the bytes after it stay.
TEST_F(Code, ThreeByteLeadsWithoutTheirTail) {
    struct Case {
        std::string in;
        std::vector<uint16_t> want;
    } cases[] = {
        {"\xA0\r\n", {'\r', '\n'}},
        {"a\xA0\r\nb\xFD" "c\r\n", {'a', '\r', '\n', 'b', 'c', '\r', '\n'}},
        {"\x80" "A\n", {'A', '\n'}},
        {"\xA0\xE4\xC0\xA0\x40\x40", {0xF8F0, 0x8000}},
        {"\xA0\xE4", {}},  // cut by the count
        {"\xA0\r", {'\r'}},
    };
    for (const auto& c : cases) EXPECT_EQ(wide(c.in), c.want) << hex(c.in);
}

// Every byte and byte pair the internal code can start with, against iconv's CP932 with
// the rules of the internal code: undefined codes are U+30FB, a lead without a trail
// drops both bytes, a lead or three-byte lead cut off by the count ends the conversion,
// 0xFD-0xFF are dropped.
TEST_F(Code, EveryByteSequenceAgreesWithIconv) {
    Iconv dec("UTF-16LE", "CP932");
    ASSERT_TRUE(dec.ok());
    int bad = 0, defined = 0;
    std::string first;
    auto check = [&](const std::string& in, const std::vector<uint16_t>& want) {
        std::vector<uint16_t> got = wide(in);
        if (got != want && bad++ < 5) first += hex(in) + "; ";
    };
    for (unsigned c = 0; c < 256; c++) {
        std::string one(1, char(c));
        std::vector<uint16_t> want;
        uint32_t cl = chr_class[c];
        if (c < 0x80) want = {uint16_t(c)};
        if (cl & CHR_KANA) {
            std::string out;
            ASSERT_TRUE(dec.conv(one, out)) << c;
            want = {uint16_t(uint8_t(out[0]) | uint8_t(out[1]) << 8)};
            EXPECT_EQ(want[0], 0xFF61 + c - 0xA1);
        }
        check(one, want);
        if (!(cl & CHR_SJISLEAD)) continue;
        for (unsigned t = 0; t < 256; t++) {
            std::string pair{char(c), char(t)};
            std::vector<uint16_t> w;
            if (chr_class[t] & CHR_SJISTRAIL) {
                std::string out;
                if (t != 0x7F && dec.conv(pair, out) && out.size() == 2) {
                    w = {uint16_t(uint8_t(out[0]) | uint8_t(out[1]) << 8)};
                    defined++;
                } else {
                    w = {0x30FB};
                }
            }
            check(pair, w);
        }
    }
    EXPECT_EQ(bad, 0) << first;
    EXPECT_EQ(defined, 9604);
}

// Every unit goes to the internal code and back to itself: to a code page code where the
// code page has one that reads back as the unit, else to the three-byte form.
TEST_F(Code, EveryUnitRoundTrips) {
    Iconv enc("CP932", "UTF-16LE"), dec("UTF-16LE", "CP932");
    ASSERT_TRUE(enc.ok() && dec.ok());
    int bad = 0, coded = 0;
    std::string first;
    for (uint32_t u = 0; u < 0x10000; u++) {
        std::string got = mb({uint16_t(u)});
        std::string sj, back;
        bool iconv_roundtrip = u >= 0x80 && !(u >= 0xF8F0 && u <= 0xF8F3) && enc.conv(le16(uint16_t(u)), sj) &&
                               dec.conv(sj, back) && back == le16(uint16_t(u));
        bool ok;
        if (u < 0x80) {
            ok = got == std::string(1, char(u));
        } else if (iconv_roundtrip) {
            // iconv's encoder may pick the other code of a character that stands twice;
            // ours must be a code page code that iconv reads back as the unit.
            ok = (got.size() == 1 || got.size() == 2) && dec.conv(got, back) && back == le16(uint16_t(u));
            coded++;
        } else {
            ok = got == threebyte(uint16_t(u));
        }
        ok = ok && wide(got) == std::vector<uint16_t>{uint16_t(u)};
        if (!ok && bad++ < 5) first += "U+" + hex(le16(uint16_t(u))) + "-> " + hex(got) + "; ";
    }
    EXPECT_EQ(bad, 0) << first;
    EXPECT_GT(coded, 7000);
}

// The exact code for every unit, against ICU's strict table: it refuses one-way mappings
// and prefers the IBM codes where a character stands twice.
TEST_F(Code, EncodingMatchesIcuStrictTable) {
    FILE* probe = popen("command -v uconv", "r");
    char path[256] = {};
    bool have = probe && fgets(path, sizeof path, probe);
    if (probe) pclose(probe);
    if (!have) GTEST_SKIP() << "uconv (icu-devtools) is not installed";

    std::vector<uint16_t> units;
    for (uint32_t u = 0x80; u < 0x10000; u++)
        if (u < 0xD800 || u >= 0xE000) units.push_back(uint16_t(u));
    std::string in;
    for (uint16_t u : units) in += std::string{char(u >> 8), char(u & 0xFF), 0, '\n'};
    char tmpl[] = "/tmp/code_testXXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, in.data(), in.size()), ssize_t(in.size()));
    close(fd);
    std::string cmd = std::string("uconv -f UTF-16BE -t windows-31j --no-fallback --to-callback escape-unicode ") + tmpl;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[65536];
    size_t k;
    while ((k = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, k);
    pclose(p);
    unlink(tmpl);

    size_t pos = 0, i = 0;
    int bad = 0, compared = 0;
    std::string first;
    for (; i < units.size() && pos < out.size(); i++) {
        size_t e = out.find('\n', pos);
        ASSERT_NE(e, std::string::npos);
        std::string icu = out.substr(pos, e - pos);
        pos = e + 1;
        // A mapped unit is one or two bytes; an unmapped one comes back as an escape.
        if (icu.size() < 1 || icu.size() > 2) continue;
        std::string got = mb({units[i]});
        // ICU applies a fallback to private-use units even with --no-fallback: only the
        // codes that read back count.
        if (wide(icu) != std::vector<uint16_t>{units[i]}) continue;
        compared++;
        if (got != icu && bad++ < 5) first += hex(le16(units[i])) + ": " + hex(got) + "!= " + hex(icu) + "; ";
    }
    EXPECT_EQ(i, units.size()) << "uconv gave fewer lines";
    EXPECT_EQ(bad, 0) << first;
    EXPECT_GT(compared, 7000);
}

TEST_F(Code, SurrogatesAndCounting) {
    // Each surrogate alone, and pairs in random runs mixed with everything else.
    for (uint32_t u = 0xD800; u < 0xE000; u++) {
        std::string s = mb({uint16_t(u)});
        ASSERT_EQ(s, threebyte(uint16_t(u)));
        ASSERT_EQ(wide(s), std::vector<uint16_t>{uint16_t(u)});
    }
    std::mt19937 rng(5);
    for (int round = 0; round < 200; round++) {
        std::vector<uint16_t> u;
        int n = int(rng() % 40);
        for (int i = 0; i < n; i++) {
            uint32_t cp = rng() % 4 == 0 ? 0x10000 + rng() % 0x100000 : rng() % 0x10000;
            if (cp >= 0x10000) {
                u.push_back(uint16_t(0xD800 + ((cp - 0x10000) >> 10)));
                u.push_back(uint16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            } else {
                u.push_back(uint16_t(cp));
            }
        }
        std::string s = mb(u);
        ASSERT_EQ(wide(s), u);
        // Any smaller output is out of room, in both directions.
        int64_t need = static_cast<int64_t>(s.size());
        if (u.size() > 1) {
            std::string small(s.size(), '\0');
            ASSERT_EQ(code_wtomb(u.data(), int64_t(u.size()), small.data(), need - 1), 0);
            std::vector<uint16_t> w(u.size());
            ASSERT_EQ(code_mbtow(s.data(), need, w.data(), int64_t(u.size()) - 1), 0);
        }
    }
}

TEST_F(Code, CountedStringsAndDuplicates) {
    const uint16_t units[] = {'a', 0x3042, 0x00E9, 0xD842, 0xDF9F, 0};
    const std::string want = "a\x82\xA0\x80\x41\x6D\xA0\xB8\x62\xA0\xC2\x67";
    char* s = code_wtombdup(units);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s), want);
    mem_free(s);
    s = code_wtombdupn(units, 2);
    EXPECT_EQ(std::string(s), "a\x82\xA0");
    mem_free(s);
    s = code_wtombdupn(units, 0);
    EXPECT_EQ(std::string(s), "");
    mem_free(s);
    EXPECT_EQ(code_wtombdup(nullptr), nullptr);
    EXPECT_EQ(code_wtombdupn(nullptr, 4), nullptr);

    uint16_t* w = code_mbtowdup(want.c_str());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::vector<uint16_t>(w, w + 6), std::vector<uint16_t>(units, units + 6));
    mem_free(w);
    EXPECT_EQ(code_mbtowdup(nullptr), nullptr);

    // Counting with -1 includes the terminator, in both directions.
    EXPECT_EQ(code_wtomb(units, -1, nullptr, 0), int64_t(want.size()) + 1);
    EXPECT_EQ(code_mbtow(want.c_str(), -1, nullptr, 0), 6);
    // The count-then-convert pattern works even when dropped bytes end the input.
    const char* tail = "x\xFD";
    uint16_t one[1];
    EXPECT_EQ(code_mbtow(tail, 2, nullptr, 0), 1);
    EXPECT_EQ(code_mbtow(tail, 2, one, 1), 1);
}

TEST_F(Code, JisArithmetic) {
    struct Case {
        uint16_t jis, sjis;
    } cases[] = {{0x2121, 0x8140}, {0x2422, 0x82A0}, {0x3021, 0x889F}, {0x5E7E, 0x9FFC},
                 {0x5F21, 0xE040}, {0x7424, 0xEAA2}, {0x7E7E, 0xEFFC}, {0x2D21, 0x8740}};
    for (const auto& c : cases) {
        EXPECT_EQ(code_jistosjis(c.jis), c.sjis) << std::hex << c.jis;
        EXPECT_EQ(code_sjistojis(c.sjis), c.jis) << std::hex << c.sjis;
    }
    // Both ways over every row and cell.
    for (unsigned r = 0x21; r <= 0x7E; r++)
        for (unsigned c = 0x21; c <= 0x7E; c++) {
            uint16_t sj = code_jistosjis(uint16_t(r << 8 | c));
            ASSERT_TRUE((chr_class[sj >> 8] & CHR_SJISLEAD) && (chr_class[sj & 0xFF] & CHR_SJISTRAIL)) << r << " " << c;
            ASSERT_EQ(code_sjistojis(sj), r << 8 | c);
        }
}

TEST_F(Code, IdentifiersAreTheCodesNames) {
    struct Case {
        uint32_t id;
        const char* name;
    } cases[] = {
        {CODE_SJISEX, "SJISEX"}, {CODE_SJIS, "SJIS"},   {CODE_EUC, "EUC"},     {CODE_JIS, "JIS"},
        {CODE_UTF, "UTF"},       {CODE_UTFB, "UTFB"},   {CODE_UNI, "UNI"},     {CODE_UNIB, "UNIB"},
        {CODE_UNIBE, "UNIBE"},   {CODE_EURO, "EURO"},   {CODE_ASCII, "ASCII"}, {MIME_HTML, "HTML"},
        {MIME_MIX, "MIX"},       {MIME_ALT, "ALT"},     {MIME_PLAIN, "PLAIN"}, {MIME_STREAM, "STREAM"},
        {MIME_IMAGE, "IMAGE"},   {MIME_RSS, "RSS"},     {MIME_XML, "XML"},     {TENC_SEVEN, "SEVEN"},
        {TENC_BASE, "BASE"},     {TENC_QP, "QP"},       {TENC_UU, "UU"},       {TENC_EIGHT, "EIGHT"},
    };
    for (const auto& c : cases) EXPECT_EQ(id_pack(c.name), c.id) << c.name;
}

TEST_F(Code, CharsetNames) {
    struct Name {
        uint32_t id;
        const char* charset;
        const char* shortname;
    } names[] = {
        {CODE_SJISEX, "Divor-ERAra", "SJISEX"}, {CODE_SJIS, "Shift-JIS", "SJIS"}, {CODE_EUC, "euc", "EUC"},
        {CODE_JIS, "ISO-2022-JP", "JIS"},       {CODE_UTF, "utf-8", "UTF8"},      {CODE_UTFB, "", "UTF8+b"},
        {CODE_UNI, "", "UNI"},                  {CODE_UNIB, "", "UNI-b"},         {CODE_UNIBE, "", "UNI(be)"},
        {CODE_EURO, "", "euro"},                {CODE_ASCII, "us-ascii", "SJIS"}, {0, "", "SJIS"},
        {12345, "", "SJIS"},
    };
    for (const auto& n : names) {
        EXPECT_STREQ(code_charsetname(n.id), n.charset) << n.id;
        EXPECT_STREQ(code_shortname(n.id), n.shortname) << n.id;
        if (*n.charset) {
            EXPECT_EQ(code_charsetid(n.charset), n.id) << n.charset;
        }
    }
    struct Id {
        const char* name;
        uint32_t id;
    } ids[] = {
        {"Shift_JIS", CODE_SJIS},  {"shift_jis", CODE_SJIS}, {"SHIFT-JIS", CODE_SJIS}, {"UTF8", CODE_UTF},
        {"UTF-8", CODE_UTF},       {"utf-8; x", CODE_UTF},   {"EUC-JP", CODE_EUC},     {"x-euc", CODE_EUC},
        {"euc", CODE_EUC},         {"ISO-2022-JP", CODE_JIS}, {"iso-2022-jp-2", CODE_JIS}, {"US-ASCII", CODE_ASCII},
        {"divor-eraRA", CODE_SJISEX}, {"utf-16", 0},         {"UTF-16LE", 0},          {"Shift_JISX0213", 0},
        {"eucjp", 0},              {"iso-8859-1", 0},        {"", 0},                  {nullptr, 0},
    };
    for (const auto& i : ids) EXPECT_EQ(code_charsetid(i.name), i.id) << (i.name ? i.name : "(null)");
}

TEST_F(Code, MimeTypesAndTransferEncodings) {
    struct Case {
        uint32_t (*fn)(const char*);
        const char* name;
        uint32_t id;
    } cases[] = {
        {code_mimetypeid, "text/html", MIME_HTML},
        {code_mimetypeid, "Application/XHTML+xml", MIME_HTML},
        {code_mimetypeid, "multipart/mixed; boundary=x", MIME_MIX},
        {code_mimetypeid, "multipart/alternative", MIME_ALT},
        {code_mimetypeid, "TEXT/PLAIN", MIME_PLAIN},
        {code_mimetypeid, "application/octet-stream", MIME_STREAM},
        {code_mimetypeid, "image/png", MIME_IMAGE},
        {code_mimetypeid, "application/rdf+xml", MIME_RSS},
        {code_mimetypeid, "text/xml", MIME_XML},
        {code_mimetypeid, "application/xml", MIME_XML},
        {code_mimetypeid, "text/plainer", 0},  // an identifier character after the word
        {code_mimetypeid, "images", 0},
        {code_mimetypeid, "video/mp4", 0},
        {code_mimetypeid, nullptr, 0},
        {code_transferencid, "7bit", TENC_SEVEN},
        {code_transferencid, "Base64", TENC_BASE},
        {code_transferencid, "quoted-printable", TENC_QP},
        {code_transferencid, "x-uuencode", TENC_UU},
        {code_transferencid, "8BIT", TENC_EIGHT},
        {code_transferencid, "binary", 0},
        {code_transferencid, nullptr, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.name), c.id) << (c.name ? c.name : "(null)");
}

std::string content(HTEXT t) { return std::string(text_cstr(t), static_cast<size_t>(text_len(t))); }

HTEXT record(const std::string& s) {
    HTEXT t = text_new();
    text_insert(t, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
    text_rewind(t);
    return t;
}

TEST_F(Code, CharsetParameterOfRecords) {
    HTEXT r = record("Subject: s\r\n\r\nbody\r\n");
    EXPECT_EQ(code_recordcharset(r), 0u);  // no header
    EXPECT_EQ(code_setcharsetparam(r, CODE_EUC), 0);
    EXPECT_EQ(content(r), "Subject: s\r\nContent-Type: text/plain;charset=\"euc\"\r\n\r\nbody\r\n");
    EXPECT_EQ(code_recordcharset(r), CODE_EUC);
    code_setcharsetparam(r, CODE_UTF);
    EXPECT_EQ(code_recordcharset(r), CODE_UTF);
    text_free(r);

    r = record("Content-Type: text/html; charset=\"Shift_JIS\"; x=1\r\n\r\n");
    EXPECT_EQ(code_recordcharset(r), CODE_SJIS);
    HTEXT params = rec_gethdrparams(r, REC_HDR_CTYPE);
    EXPECT_EQ(code_getcharsetparam(params), CODE_SJIS);
    text_free(params);
    code_setcharsetparam(r, CODE_JIS);
    EXPECT_EQ(content(r), "Content-Type: text/html;charset=\"ISO-2022-JP\";x=\"1\"\r\n\r\n");
    text_free(r);

    r = record("Content-Type: text/plain\r\n\r\n");
    EXPECT_EQ(code_recordcharset(r), 0u);  // a header without the parameter
    text_free(r);
    EXPECT_EQ(code_recordcharset(nullptr), 0u);
    EXPECT_EQ(code_getcharsetparam(nullptr), 0u);
}

// The table against iconv's EUC-JISX0213 over every cell, covered or not.
TEST_F(Code, SpecialCharactersOfJisX0213) {
    EXPECT_EQ(code_specialchar(1, 14, 2), 0xD840DC0Bu);  // U+2000B
    EXPECT_EQ(code_specialchar(1, 47, 50), 0u);
    EXPECT_EQ(code_specialchar(2, 2, 1), 0u);
    EXPECT_EQ(code_specialchar(1, 14, 0), 0u);
    EXPECT_EQ(code_specialchar(1, 14, 95), 0u);
    EXPECT_EQ(code_specialchar(3, 14, 1), 0u);
    EXPECT_EQ(code_specialchar(1, 16, 1), 0u);  // a JIS X 0208 row

    Iconv dec("UTF-16LE", "EUC-JISX0213");
    if (!dec.ok()) GTEST_SKIP() << "iconv lacks EUC-JISX0213";
    auto covered = [](int plane, int row, int cell) {
        if (plane == 1) return row == 14 || row == 15 || (row >= 84 && row <= 94) || (row == 47 && cell >= 51);
        return row == 1 || row == 3 || row == 4 || row == 5;
    };
    int checked = 0;
    for (int plane = 1; plane <= 2; plane++)
        for (int row = 1; row <= 94; row++)
            for (int cell = 1; cell <= 94; cell++) {
                uint32_t got = code_specialchar(plane, row, cell);
                if (!covered(plane, row, cell)) {
                    ASSERT_EQ(got, 0u) << plane << "-" << row << "-" << cell;
                    continue;
                }
                std::string in = plane == 2 ? "\x8F" : "";
                in += char(0xA0 + row);
                in += char(0xA0 + cell);
                std::string out;
                ASSERT_TRUE(dec.conv(in, out)) << plane << "-" << row << "-" << cell;
                uint32_t want = uint8_t(out[0]) | uint8_t(out[1]) << 8;
                if (out.size() == 4) want = want << 16 | uint8_t(out[2]) | uint8_t(out[3]) << 8;
                ASSERT_EQ(got, want) << plane << "-" << row << "-" << cell;
                checked++;
            }
    EXPECT_EQ(checked, 13 * 94 + 44 + 4 * 94);
}

}  // namespace
