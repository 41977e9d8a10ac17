// Conversion to and from the outside codes: a table of cases, then real Japanese text
// against independent converters: glibc iconv in-process for UTF-8, UTF-16 and code
// page 932, nkf as a subprocess for EUC-JP and ISO-2022-JP (skipped when missing), and
// the vim tutor (one text in Shift-JIS, EUC-JP and UTF-8) and SKK's dictionary (a large
// EUC-JP file) when they are installed.
#include "base/codeconv.h"
#include "text/textconv.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "base/mem.h"
#include "text/linetab.h"
#include "text/text.h"
#include "ui/window.h"

namespace {

using std::string;

const string DATA = string(VV_TEST_DATA) + "/code/";
const string TUTOR = "/usr/share/vim/vim90/tutor/tutor.ja.";
const string SKK = "/usr/share/skk/SKK-JISYO.L";

bool readfile(const string& path, string* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::stringstream ss;
    ss << f.rdbuf();
    *out = ss.str();
    return true;
}

string slurp(const string& path) {
    string s;
    EXPECT_TRUE(readfile(path, &s)) << path;
    return s;
}

// The tutor is looked for in any vim runtime folder.
string tutor(const string& suffix) {
    string s;
    if (readfile(TUTOR + suffix, &s)) return s;
    FILE* p = popen(("ls /usr/share/vim/vim*/tutor/tutor.ja." + suffix + " 2>/dev/null").c_str(), "r");
    char path[512] = {};
    if (p && fgets(path, sizeof path, p)) {
        string f = path;
        while (!f.empty() && f.back() == '\n') f.pop_back();
        readfile(f, &s);
    }
    if (p) pclose(p);
    return s;
}

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    string conv(const string& in) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        string out(in.size() * 4 + 16, '\0');
        char* ip = const_cast<char*>(in.data());
        size_t il = in.size();
        char* op = out.data();
        size_t ol = out.size();
        size_t r = iconv(cd_, &ip, &il, &op, &ol);
        EXPECT_NE(r, static_cast<size_t>(-1)) << "iconv stopped at " << (in.size() - il);
        out.resize(out.size() - ol);
        return out;
    }

private:
    iconv_t cd_;
};

bool have(const char* tool) {
    string cmd = string("command -v ") + tool + " >/dev/null 2>&1";
    return system(cmd.c_str()) == 0;
}

// Output of a command given the input on its standard input.
string run(const string& cmd, const string& input) {
    char tmpl[] = "/tmp/codeconv_testXXXXXX";
    int fd = mkstemp(tmpl);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, input.data(), input.size()), ssize_t(input.size()));
    close(fd);
    FILE* p = popen((cmd + " < " + tmpl).c_str(), "r");
    string out;
    char buf[65536];
    size_t k;
    while (p && (k = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, k);
    int rc = p ? pclose(p) : -1;
    EXPECT_EQ(rc, 0) << cmd;
    unlink(tmpl);
    return out;
}

string hex(const string& s, size_t max = 64) {
    string h;
    char b[4];
    for (size_t i = 0; i < s.size() && i < max; i++) {
        snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(s[i]));
        h += b;
    }
    if (s.size() > max) h += "...";
    return h;
}

string take(HTEXT t) {
    if (!t) return "(null)";
    string s(text_cstr(t), static_cast<size_t>(text_len(t)));
    text_free(t);
    return s;
}

string dec(const string& s, uint32_t code) { return take(code_decode(s.data(), int64_t(s.size()), code)); }
string enc(const string& s, uint32_t code, uint32_t opt = 0) {
    return take(code_encode(s.data(), int64_t(s.size()), code, opt));
}


// Where two strings first differ, for messages.
string firstdiff(const string& a, const string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
    size_t from = i > 8 ? i - 8 : 0;
    return "at " + std::to_string(i) + ": " + hex(a.substr(from, 24)) + "| " + hex(b.substr(from, 24));
}

#define EXPECT_SAME(a, b) EXPECT_TRUE((a) == (b)) << firstdiff((a), (b))

// Lines of a UTF-8 text without those holding private-use characters, which the
// outside converters map differently or not at all.
string without_private_use(const string& u8) {
    string out, line;
    std::istringstream in(u8);
    while (std::getline(in, line))
        if (line.find("\xEE\x80\x80") == string::npos) out += line + "\n";
    return out;
}

class CodeConv : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
    Iconv cp932_to16{"UTF-16LE", "CP932"};
    // Shift-JIS compared by meaning: the same characters, whichever of two codes a
    // character that stands twice was given.
    string meaning(const string& sjis) { return cp932_to16.conv(sjis); }
};

struct Case {
    uint32_t code;
    string in, out;  // out "(null)": the conversion fails
    uint32_t opt = 0;
};

const string ESCB = "\x1B$B", ESCJ = "\x1B(J";

// Bytes of a UTF-8 file that form no well-formed character are kept, each as the unit
// U+DC00 + byte (as Python's surrogateescape reads them, the oracle here), and written back
// as they were; the characters around them decode as usual.
TEST_F(CodeConv, BrokenUtf8IsKeptByteForByte) {
    const string cases[] = {
        "\x80" "a\xF8\xFF" "b",                          // lone continuations, 0xF8-0xFF
        "a\xE3\x81", "\xF0\x9F\x98", "\xC3",              // cut by the end
        "\xE3\x81" "a", "caf\xE9\r\nx",                    // continuations missing
        "\xC3" "a\xF0\x9F\x98" "b\xE3\x81\x82",
        "x\xC0\xAF" "y", "\xE0\x80\xAF", "\xF0\x80\x80\xAF",  // overlong forms
        "\xF4\x90\x80\x80\xE3\x81\x82", "\xF5\x80\x80\x80",  // beyond U+10FFFF
        "\xED\xA0\x80\xED\xB0\x80",                       // surrogates
        "\xF0\x9F\x8D\xA3\x80\xE3\x81\x82\xC2",           // a pair, then a stray byte
        string(40, 'a') + "\xE3\x81\x82\xC0\xAF\xE3\x81\x82\xED\xA0\x80" + string(40, 'b'),  // the vector path
    };
    const bool oracle = have("python3");
    for (const string& in : cases) {
        SCOPED_TRACE(hex(in));
        HTEXT t = code_decode(in.data(), int64_t(in.size()), CODE_UTF);
        ASSERT_NE(t, nullptr);
        const string internal(text_cstr(t), size_t(text_len(t)));
        text_free(t);
        EXPECT_EQ(hex(enc(internal, CODE_UTF), 1000), hex(in, 1000));
        if (!oracle) continue;
        uint16_t* w = code_mbtowdupn(internal.data(), int64_t(internal.size()));
        string ours;
        for (int k = 0; w && w[k]; k++) ours += std::to_string(w[k]) + " ";
        mem_free(w);
        string want = run("python3 -c \"import sys; print(' '.join(str(int.from_bytes(u, 'little')) for u in "
                          "[b[i:i+2] for b in [sys.stdin.buffer.read().decode('utf-8', 'surrogateescape')"
                          ".encode('utf-16-le', 'surrogatepass')] for i in range(0, len(b), 2)]), end=' ')\"",
                          in);
        EXPECT_EQ(ours, want);
    }
}

// EUC-JP characters cut off by the end keep their bytes as UTF-8's stray bytes are kept (as
// Python's euc_jp codec with surrogateescape reads them), the text before them as nkf reads
// it, and a save writes every byte back.
TEST_F(CodeConv, EucJpCutOffByTheEndKeepsItsBytes) {
    const struct {
        string in;
        size_t kept;  // the bytes at the end kept one by one
    } cases[] = {
        {"a\xA4", 1}, {"\x8E", 1}, {"\x8F", 1}, {"\x8F\xB0", 2}, {"\xA4\xA2\x8F\xB0", 2}, {"\xC6\xFC\xCB\xDC\r\n\xB8", 1},
        {string(20000, 'a') + "\xA4\xA2\xA4", 1},  // past the first block
    };
    const bool python = have("python3"), nkf = have("nkf");
    for (const auto& [in, kept] : cases) {
        SCOPED_TRACE(hex(in, 40));
        const string internal = dec(in, CODE_EUC);
        EXPECT_EQ(hex(enc(internal, CODE_EUC), 1000), hex(in, 1000));
        const size_t cut = in.size() - kept;
        EXPECT_EQ(hex(internal, 1000), hex(dec(in.substr(0, cut), CODE_EUC) + dec(in.substr(cut), CODE_UTF), 1000));
        EXPECT_EQ(code_nextlost(internal.data(), int64_t(internal.size()), CODE_EUC, nullptr), -1);
        if (nkf) {
            EXPECT_EQ(hex(dec(in.substr(0, cut), CODE_EUC)), hex(run("nkf --ic=EUC-JP --oc=CP932", in)));
        }
        if (!python) continue;
        uint16_t* w = code_mbtowdupn(internal.data(), int64_t(internal.size()));
        string ours;
        for (int k = 0; w && w[k]; k++) ours += std::to_string(w[k]) + " ";
        mem_free(w);
        EXPECT_EQ(ours, run("python3 -c \"import sys; print(' '.join(str(int.from_bytes(u, 'little')) for u in "
                            "[b[i:i+2] for b in [sys.stdin.buffer.read().decode('euc_jp', 'surrogateescape')"
                            ".encode('utf-16-le', 'surrogatepass')] for i in range(0, len(b), 2)]), end=' ')\"",
                            in));
    }
}

TEST_F(CodeConv, DecodeCases) {
    const Case cases[] = {
        // ISO-2022-JP.
        {CODE_JIS, ESCB + "\x24\x22\x1B(BA", "\x82\xA0" "A"},
        {CODE_JIS, "\x1B$@\x30\x21", "\x88\x9F"},
        {CODE_JIS, ESCB + "\x24", "(null)"},  // a pair cut off by the end
        {CODE_JIS, ESCB, ""},
        {CODE_JIS, "\x1B(I\x31\x5F\x60\x1B(BA", "\xB1\xDF\x60" "A"},
        {CODE_JIS, "\x0E\x31\x0F\x31", "\xB1" "1"},
        {CODE_JIS, ESCB + "\x24\x22\n\x24\x22", "\x82\xA0\n$\""},  // a line end leaves both modes
        {CODE_JIS, "\x1B(I\x31\r\x31", "\xB1\r1"},
        // A byte the reader acts on is no pair's second byte: the first is dropped alone.
        {CODE_JIS, ESCB + "\x24\r\n\x24\x22", "\r\n$\""},
        {CODE_JIS, ESCB + "\x24\x1B(Bb", "b"},
        {CODE_JIS, ESCB + "\x24\x0F\x24\x22", "\x82\xA0"},
        {CODE_JIS, ESCB + "\x24\n", "\n"},
        {CODE_JIS, "a\x1B", "a"},
        {CODE_JIS, "\x1B$", "$"},
        {CODE_JIS, "\x1Bx1", "x1"},
        // EUC-JP.
        {CODE_EUC, "\xA4\xA2" "a\x8E\xB1", "\x82\xA0" "a\xB1"},
        {CODE_EUC, "\xAD\xA1\xFC\xF1", "\x87\x40\xEE\xEF"},  // NEC row 13, NEC-selected row 92
        // An ASCII byte is no second byte: the first byte alone is dropped (as Python's
        // euc_jp codec with errors='ignore' reads them), the line end stays.
        {CODE_EUC, "a\xA4\nb", "a\nb"},
        {CODE_EUC, "a\xA4\r\nb\xA4 ", "a\r\nb "},
        {CODE_EUC, "a\x8F\nb\x8F\xB0\r\n", "a\nb\r\n"},
        {CODE_EUC, "\x8E\n", "\n"},
        // A JIS X 0212 character takes its three bytes and keeps the pairs after it whole.
        {CODE_EUC, "\x8F\xB0\xA1\xA4\xA2", "\x81\x45\x82\xA0"},
        // UTF-8.
        {CODE_UTF, "\xEF\xBB\xBF" "A", "A"},
        {CODE_UTFB, "\xEF\xBB\xBF" "A\xE3\x81\x82", "A\x82\xA0"},
        {CODE_UTF, "\xC3\xA9\xC3\x97", "\x80\x41\x6D\x81\x7E"},
        {CODE_UTF, "\xF0\xA0\xAE\x9F", "\xA0\xB8\x62\xA0\xC2\x67"},
        {CODE_UTF, "\xEF\xBD\xB1\xEE\x80\x80", "\xB1\xF0\x40"},
        // UTF-16.
        // An odd last byte is kept as a unit whose missing byte is 0.
        {CODE_UNI, "\xFF\xFE\x42\x30" "A", "\x82\xA0" "A"},
        {CODE_UNIB, "\x42\x30\x42", "\x82\xA0" "B"},
        {CODE_UNIBE, string("\xFE\xFF\x00\x41\x30", 5), "A\x81\x40"},  // U+3000
        {CODE_UNIB, string("\x42\x30\x41\x00", 4), "\x82\xA0" "A"},
        {CODE_UNIB, string("\xFF\xFE\x41\x00", 4), "A"},
        {CODE_UNIBE, "\xFE\xFF\x30\x42\xD8\x42\xDF\x9F", "\x82\xA0\xA0\xB8\x62\xA0\xC2\x67"},
        {CODE_UNIBE, string("\x00\x41", 2), "A"},
        {CODE_UNI, "", ""},
        // 8-bit Latin.
        {CODE_EURO, "caf\xE9 \xD7\xA5", "caf\x80\x41\x6D \x81\x7E\x80\x40\xE5"},
        // Shift-JIS: the code page's single bytes for U+F8F0-U+F8F3 take the three-byte
        // form; as a trail byte 0xA0 stays, and a lead takes the byte after it as it is.
        {CODE_SJIS, "\x82\xA0\xFF\x80", "\x82\xA0\xA0\xE4\xC3\x80"},
        {CODE_SJIS, "a\xA0\r\nb\xFD" "c\xFE\r\n", "a\xA0\xE4\xC0\r\nb\xA0\xE4\xC1" "c\xA0\xE4\xC2\r\n"},
        {CODE_SJIS, "\x82\xFD\xB1\x82", "\x82\xFD\xB1\x82"},
        // No conversion.
        {CODE_SJISEX, "\x82", "\x82"},
        {CODE_ASCII, "abc", "abc"},
        {0, "\x1B$B", "\x1B$B"},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(dec(c.in, c.code)), hex(c.out)) << c.code << " " << hex(c.in);
    EXPECT_EQ(take(code_decode(nullptr, 4, CODE_UTF)), "");
    EXPECT_EQ(take(code_decode("\xE3\x81\x82", -1, CODE_UTF)), "\x82\xA0");
}

TEST_F(CodeConv, EncodeCases) {
    const string ex_f8f0 = "\xA0\xE4\xC0", ex_e9 = "\x80\x41\x6D";
    const Case cases[] = {
        // Byte-order marks.
        {CODE_UTFB, "A", "\xEF\xBB\xBF" "A"},
        {CODE_UTFB, "A", "A", CODE_NOBOM},
        {CODE_UTF, "A", "A"},
        {CODE_UNI, "A", string("\xFF\xFE" "A\0", 4)},
        {CODE_UNI, "A", string("A\0", 2), CODE_NOBOM},
        {CODE_UNIB, "A", string("A\0", 2)},
        {CODE_UNIBE, "A", string("\xFE\xFF\0A", 4)},
        // UTF-8.
        {CODE_UTF, "\x82\xA0" + ex_e9 + "\xB1", "\xE3\x81\x82\xC3\xA9\xEF\xBD\xB1"},
        {CODE_UTF, "\xA0\xB8\x62\xA0\xC2\x67", "\xF0\xA0\xAE\x9F"},
        // A surrogate that finds no partner is written on its own, and the unit after it stays.
        {CODE_UTF, "\xA0\xB8\x62" "A", "\xED\xA1\x82" "A"},
        {CODE_UTF, "\xA0\xB8\x62", "\xED\xA1\x82"},
        {CODE_UTF, "\xA0\xC2\x67", "\xED\xBE\x9F"},
        {CODE_UTF, "\xFD" "a\x82\x0A", "a\n"},  // bytes that start no character, a lead without its trail
        // A three-byte lead without its two tail bytes starts no character either.
        {CODE_UTF, "\xA0\r\nb\x80" "A\n", "\r\nbA\n"},
        // ISO-2022-JP.
        {CODE_JIS, "\x82\xA0", ESCB + "\x24\x22" + ESCJ},
        {CODE_JIS, "a\x82\xA0\x82\xA2" "b", "a" + ESCB + "\x24\x22\x24\x24" + ESCJ + "b"},
        {CODE_JIS, "\xB6\xDE", ESCB + "\x25\x2C" + ESCJ},        // ｶﾞ: ガ
        {CODE_JIS, "\xB3\xDE", ESCB + "\x25\x74" + ESCJ},        // ｳﾞ: ヴ
        {CODE_JIS, "\xCA\xDF\xCE\xDE", ESCB + "\x25\x51\x25\x5C" + ESCJ},  // ﾊﾟﾎﾞ: パボ
        {CODE_JIS, "\xB1\xDE\xC5\xDE", ESCB + "\x25\x22\x21\x2B\x25\x4A\x21\x2B" + ESCJ},  // ア゛ナ゛
        {CODE_JIS, "\xB1\xB2\xDF", ESCB + "\x25\x22\x25\x24\x21\x2C" + ESCJ},  // アイ゜
        {CODE_JIS, "\x82\xA0" + ex_e9, ESCB + "\x24\x22" + ESCJ + "?"},
        {CODE_JIS, "\xFA\x40\xF0\x40", ESCB + "\x7C\x71" + ESCJ + "?"},  // IBM code; user-defined row
        {CODE_JIS, "\x82\xA0\r\n", ESCB + "\x24\x22" + ESCJ + "\r\n"},
        {CODE_JIS, "a\x82", "(null)"},
        {CODE_JIS, "\x82\xA0\xA0\r\n", ESCB + "\x24\x22" + ESCJ + "\r\n"},
        // EUC-JP.
        {CODE_EUC, "\xB1\x82\xA0" "a", "\x8E\xB1\xA4\xA2" "a"},
        {CODE_EUC, ex_e9 + "\x87\x40", "?\xAD\xA1"},
        {CODE_EUC, "\xFA\x40\xFA\x4A\xFA\x54\xF0\x40", "\xFC\xF1\xAD\xB5\xA2\xCC?"},
        {CODE_EUC, "\x82\x0A", "\n"},
        {CODE_EUC, "\x82", "(null)"},
        {CODE_EUC, "\xA0\r\n", "\r\n"},
        // Shift-JIS: the code page's single bytes for U+F8F0-U+F8F3.
        {CODE_SJIS, "\x82\xA0" + ex_e9 + "\xB1", "\x82\xA0?\xB1"},
        {CODE_SJIS, ex_f8f0 + "\xA0\xE4\xC3", "\xA0\xFF"},
        {CODE_SJIS, "\xFD\x80", "\xFD\x80"},
        {CODE_SJIS, "\xA0\r\n", "\xA0\r\n"},  // no three-byte form: the line end stays
        {CODE_SJIS, "\x82", "(null)"},
        // As a Shift-JIS save writes: only the four forms change.
        {CODE_SJIS, ex_e9 + ex_f8f0 + "\xB1\xFD\x82", ex_e9 + "\xA0\xB1\xFD\x82", CODE_ASIS},
        // A save writes kept bytes (U+DC82, U+DCC0) back as the bytes, before a byte they now pair
        // with too; another conversion has no character for them.
        {CODE_SJIS, "\xA0\xBD\xF6" "x\xA0\xBE\x78", "\x82x\xC0", CODE_ASIS},
        {CODE_SJIS, "\xA0\xBD\xF6\r\n", "?\r\n"},
        // 8-bit Latin.
        {CODE_EURO, "caf" + ex_e9 + " \x81\x7E", "caf\xE9 \xD7"},
        // No conversion.
        {CODE_SJISEX, "\x82", "\x82"},
        {CODE_ASCII, "\x82\xA0", "\x82\xA0"},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(enc(c.in, c.code, c.opt)), hex(c.out)) << c.code << " " << hex(c.in);
    EXPECT_EQ(take(code_encode2("A", -1, CODE_UTFB)), "\xEF\xBB\xBF" "A");
}

// A lead byte whose next byte is no trail byte (a line end, a space, any byte below 0x40,
// 0x7F) starts no character: every writer drops it alone and writes the next byte as a
// character of its own, so a stray lead never takes a line end with it; the Shift-JIS
// writer keeps both. A lead before a trail byte ("A") stays a two-byte code. The Unicode
// codes against Python's cp932 codec with errors='ignore' on the same bytes.
TEST_F(CodeConv, LeadWithoutTrailKeepsTheNextByte) {
    const char leads[] = {'\x81', '\x9F', '\xE0', '\xFC'};
    const string lone[] = {"\n", "\r\n", " ", "\t", string(1, '\0'), "?", "\x7F"};
    const uint32_t unicode[] = {CODE_UTF, CODE_UTFB, CODE_UNI, CODE_UNIB, CODE_UNIBE};
    string all;
    for (char lead : leads) {
        for (const string& f : lone) {
            const string in = "a" + string(1, lead) + f + "b", kept = "a" + f + "b";
            all += in;
            for (uint32_t code : unicode)
                for (uint32_t opt : {0u, uint32_t(CODE_NOBOM)})
                    EXPECT_EQ(hex(enc(in, code, opt)), hex(enc(kept, code, opt))) << code << " " << hex(in);
            for (uint32_t code : {CODE_EUC, CODE_JIS, CODE_EURO})
                EXPECT_EQ(hex(enc(in, code)), hex(kept)) << code << " " << hex(in);
            EXPECT_EQ(hex(enc(in, CODE_SJIS)), hex(in));
            EXPECT_EQ(hex(enc(in, CODE_SJIS, CODE_ASIS)), hex(in));
        }
        const string pair = "a" + string(1, lead) + "Ab";  // 0x41 is a trail byte
        all += pair;
        EXPECT_EQ(enc(pair, CODE_UTF).size(), 5u) << hex(pair);
        EXPECT_EQ(enc(pair, CODE_UNIB).size(), 6u) << hex(pair);
        EXPECT_EQ(hex(enc(pair, CODE_SJIS)), hex(pair));
        const string euc = enc(pair, CODE_EUC), jis = enc(pair, CODE_JIS);
        EXPECT_TRUE(euc.size() == 4 && uint8_t(euc[1]) >= 0xA1 && uint8_t(euc[2]) >= 0xA1) << hex(euc);
        EXPECT_EQ(jis.size(), 10u) << hex(jis);  // a, ESC $ B, the pair, ESC ( J, b
    }
    // The literal bytes once, with and without a mark.
    EXPECT_EQ(hex(enc("a\x82\r\nb", CODE_UTF)), hex("a\r\nb"));
    EXPECT_EQ(hex(enc("a\x82\nb", CODE_UNI)), hex(string("\xFF\xFE" "a\0\n\0" "b\0", 8)));
    EXPECT_EQ(hex(enc("a\x82\nb", CODE_UNIBE, CODE_NOBOM)), hex(string("\0a\0\n\0b", 6)));
    EXPECT_EQ(hex(enc("a\x82\nb", CODE_UTFB)), hex("\xEF\xBB\xBF" "a\nb"));
    // A lead before a byte that starts no character either: both go; the line end stays.
    EXPECT_EQ(hex(enc("a\x82\xFD\n", CODE_UTF)), hex("a\n"));
    EXPECT_EQ(hex(enc("a\x82\xFD\n", CODE_EUC)), hex("a\n"));
    // A lead at the very end: dropped on the way to Unicode, a failure for the others.
    EXPECT_EQ(hex(enc("a\n\x82", CODE_UTF)), hex("a\n"));
    EXPECT_EQ(enc("a\n\x82", CODE_EUC), "(null)");
    EXPECT_EQ(enc("a\n\x82", CODE_JIS), "(null)");
    EXPECT_EQ(enc("a\n\x82", CODE_SJIS), "(null)");

    if (!have("python3")) GTEST_SKIP() << "python3 is not installed";
    for (const char* form : {"utf-8", "utf-16-le", "utf-16-be"}) {
        string want = run(string("python3 -c \"import sys; sys.stdout.buffer.write(sys.stdin.buffer.read()"
                                 ".decode('cp932', 'ignore').encode('") +
                              form + "'))\"",
                          all);
        uint32_t code = form[4] == '8' ? CODE_UTF : form[7] == 'l' ? CODE_UNIB : CODE_UNIBE;
        EXPECT_SAME(enc(all, code, CODE_NOBOM), want);
    }
}

TEST_F(CodeConv, LatinDropsWhatItCannotHoldAndSaysSo) {
    win_trace_clear();
    EXPECT_EQ(enc("a\xB1" "b\x82\xA0" "c", CODE_EURO), "abc");
    EXPECT_NE(win_trace_contents().find("\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB5\x82\xBD"), string::npos);  // 削除しました
    win_trace_clear();
    EXPECT_EQ(enc("caf\x80\x41\x6D", CODE_EURO), "caf\xE9");
    EXPECT_EQ(win_trace_contents(), "");
    // Every byte 0x80-0xFF there and back.
    string all;
    for (int b = 0x80; b < 0x100; b++) all += char(b);
    EXPECT_SAME(enc(dec(all, CODE_EURO), CODE_EURO), all);
}

// Real text through UTF-8 and UTF-16, in both directions, against iconv.
TEST_F(CodeConv, UnicodeCodesAgreeWithIconv) {
    Iconv to16("UTF-16LE", "UTF-8"), to16be("UTF-16BE", "UTF-8");
    std::vector<string> texts = {slurp(DATA + "cp932.txt"), slurp(DATA + "outside.txt")};
    string big;
    for (int i = 0; i < 300; i++) big += texts[1];  // across every buffer boundary
    texts.push_back(big);
    string t = tutor("utf-8");
    if (!t.empty()) texts.push_back(t);
    for (const string& u8 : texts) {
        string internal = dec(u8, CODE_UTF);
        string le = to16.conv(u8), be = to16be.conv(u8);
        // Internal code to UTF-16 is the unit conversion.
        std::vector<uint16_t> w(internal.size() + 1);
        int64_t k = code_mbtow(internal.data(), int64_t(internal.size()), w.data(), int64_t(w.size()));
        EXPECT_SAME(string(reinterpret_cast<const char*>(w.data()), size_t(k) * 2), le);

        EXPECT_SAME(enc(internal, CODE_UTF), u8);
        EXPECT_SAME(enc(internal, CODE_UTFB), "\xEF\xBB\xBF" + u8);
        EXPECT_SAME(dec("\xEF\xBB\xBF" + u8, CODE_UTFB), internal);
        EXPECT_SAME(dec(le, CODE_UNIB), internal);
        EXPECT_SAME(dec("\xFF\xFE" + le, CODE_UNI), internal);
        EXPECT_SAME(dec("\xFE\xFF" + be, CODE_UNIBE), internal);
        EXPECT_SAME(enc(internal, CODE_UNI), "\xFF\xFE" + le);
        EXPECT_SAME(enc(internal, CODE_UNIB), le);
        EXPECT_SAME(enc(internal, CODE_UNIBE), "\xFE\xFF" + be);
    }
}

// The Shift-JIS writer and the internal code against iconv's code page 932.
TEST_F(CodeConv, ShiftJisAgreesWithIconv) {
    Iconv to16("UTF-16LE", "UTF-8");
    string u8 = slurp(DATA + "cp932.txt");
    string internal = dec(u8, CODE_UTF);
    for (size_t i = 0; i < internal.size(); i += code_charlen(internal.c_str() + i))
        ASSERT_NE(code_charlen(internal.c_str() + i), 3) << "every character has a code, " << hex(internal.substr(i, 3));
    EXPECT_SAME(enc(internal, CODE_SJIS), internal);
    EXPECT_SAME(meaning(internal), to16.conv(u8));

    // Outside the code page: one "?" for each three-byte form.
    string out = without_private_use(slurp(DATA + "outside.txt"));
    string in = dec(out, CODE_UTF), sj = enc(in, CODE_SJIS);
    size_t forms = 0;
    for (size_t i = 0; i < in.size(); i += code_charlen(in.c_str() + i)) forms += code_charlen(in.c_str() + i) == 3;
    EXPECT_GT(forms, 100u);
    size_t asked = 0;
    for (char c : sj) asked += c == '?';
    EXPECT_EQ(asked, forms + std::count(in.begin(), in.end(), '?'));

    string sjis = tutor("sjis"), utf8 = tutor("utf-8");
    if (sjis.empty() || utf8.empty()) GTEST_SKIP() << "the vim tutor is not installed";
    EXPECT_SAME(enc(sjis, CODE_UTF), utf8);
    EXPECT_SAME(dec(utf8, CODE_UTF), sjis);
}

// The code page's single bytes 0xA0 and 0xFD-0xFF (U+F8F0-U+F8F3, refused by iconv):
// they load as their characters, keep the line ends after them, and save back as the
// same bytes; random text of them against Python's cp932 codec.
TEST_F(CodeConv, ShiftJisSingleBytesRoundTrip) {
    const string sj = "a\xA0\r\nb\xFD" "c\r\n";
    const string u8 = "a\xEF\xA3\xB0\r\nb\xEF\xA3\xB1" "c\r\n";
    EXPECT_EQ(hex(enc(dec(u8, CODE_UTF), CODE_SJIS)), hex(sj));
    string internal = dec(sj, CODE_SJIS);
    std::vector<uint16_t> w(internal.size());
    w.resize(size_t(code_mbtow(internal.data(), int64_t(internal.size()), w.data(), int64_t(w.size()))));
    EXPECT_EQ(w, (std::vector<uint16_t>{'a', 0xF8F0, '\r', '\n', 'b', 0xF8F1, 'c', '\r', '\n'}));
    EXPECT_EQ(hex(enc(internal, CODE_SJIS)), hex(sj));
    EXPECT_EQ(hex(enc(internal, CODE_UTF)), hex(u8));

    if (!have("python3")) GTEST_SKIP() << "python3 is not installed";
    const char* pieces[] = {"\xA0", "\xFD", "\xFE", "\xFF", "\r\n", "a", "\x82\xA0", "\xB1", "\x88\x9F", "\xE4\xC0"};
    std::mt19937 rng(12);
    string rnd;
    for (int i = 0; i < 3000; i++) rnd += pieces[rng() % std::size(pieces)];
    string want = run("python3 -c \"import sys; sys.stdout.buffer.write(sys.stdin.buffer.read()"
                      ".decode('cp932').encode('utf-8'))\"",
                      rnd);
    internal = dec(rnd, CODE_SJIS);
    EXPECT_SAME(enc(internal, CODE_UTF), want);
    EXPECT_SAME(dec(want, CODE_UTF), internal);
    EXPECT_SAME(enc(internal, CODE_SJIS), rnd);
}

// A Shift-JIS save converts only a text that holds a form it writes as one byte: a single byte's
// or a kept byte's (U+DC82 here), never for a 0xA0 that only trails a pair.
TEST_F(CodeConv, ShiftJisSavesConvertTextsWithFormsOfSingleBytes) {
    const struct {
        string text;
        bool converts;
    } cases[] = {
        {"ab\x82\xA0\r\n", false},
        {"ab" + dec("\xA0", CODE_SJIS), true},
        {"ab\xA0\xBD\xF6x\r\n", true},
        {"\xA0\xBD", false},  // cut off: no form
    };
    for (const auto& c : cases) {
        HTEXT t = text_newstr(c.text.c_str());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(code_sjissingles(t), c.converts) << hex(c.text);
        text_free(t);
    }
}

TEST_F(CodeConv, EucJpAgreesWithNkf) {
    string sjis = tutor("sjis"), euc = tutor("euc");
    if (!sjis.empty() && !euc.empty()) {
        EXPECT_SAME(dec(euc, CODE_EUC), sjis);
        EXPECT_SAME(enc(sjis, CODE_EUC), euc);
    }
    if (!have("nkf")) GTEST_SKIP() << "nkf is not installed";
    // Text of every kind the code page has, both ways.
    string internal = dec(without_private_use(slurp(DATA + "cp932.txt")), CODE_UTF);
    string theirs = run("nkf --ic=CP932 --oc=CP51932", internal);
    EXPECT_SAME(enc(internal, CODE_EUC), theirs);
    EXPECT_SAME(meaning(dec(theirs, CODE_EUC)), meaning(internal));

    // Every code of rows 1 to 94, one a line, as nkf reads it.
    string all;
    for (int r = 0xA1; r <= 0xFE; r++)
        for (int c = 0xA1; c <= 0xFE; c++) all += string{char(r), char(c), '\n'};
    string nk = run("nkf --ic=CP51932 --oc=CP932", all);
    string ours = dec(all, CODE_EUC);
    std::istringstream a(nk), b(ours);
    string la, lb;
    int same = 0, lines = 0;
    while (std::getline(a, la) && std::getline(b, lb)) {
        lines++;
        if (la.size() != 2) continue;  // a code nkf leaves out
        // nkf gives the IBM code where a character stands twice: the same character.
        if (la != lb) {
            EXPECT_EQ(meaning(lb), meaning(la)) << "EUC " << hex(all.substr(size_t(lines - 1) * 3, 2));
        }
        same++;
    }
    EXPECT_EQ(lines, 94 * 94);
    EXPECT_GT(same, 7000);

    string skk;
    if (!readfile(SKK, &skk)) GTEST_SKIP() << "SKK's dictionary is not installed";
    EXPECT_SAME(meaning(dec(skk, CODE_EUC)), meaning(run("nkf --ic=CP51932 --oc=CP932", skk)));
}

TEST_F(CodeConv, Iso2022JpAgreesWithNkf) {
    if (!have("nkf")) GTEST_SKIP() << "nkf is not installed";
    string internal = dec(without_private_use(slurp(DATA + "cp932.txt")), CODE_UTF);
    // What we write, nkf reads as the text with its half-width kana widened (nkf's own
    // widening: a sound mark that has no precomposed form stays a character).
    string ours = enc(internal, CODE_JIS);
    EXPECT_SAME(meaning(run("nkf -J -s", ours)), meaning(run("nkf --ic=CP932 --oc=CP932 -X", internal)));
    // What nkf writes, with the half-width kana in their own mode, we read back.
    string theirs = run("nkf --ic=CP932 -j -x", internal);
    EXPECT_NE(theirs.find("\x1B(I"), string::npos);
    EXPECT_SAME(meaning(dec(theirs, CODE_JIS)), meaning(internal));
    // And our reading of our writing loses nothing but the half-width forms.
    EXPECT_SAME(meaning(dec(ours, CODE_JIS)), meaning(run("nkf --ic=CP932 --oc=CP932 -X", internal)));
}

// The bytes of s with every lead byte whose next byte is no trail byte taken out, read
// by the unit conversion's rules: for the writers such a lead starts no character and
// the byte after it stays, where the unit conversion drops both.
string without_lone_leads(const string& s) {
    string out;
    for (size_t i = 0; i < s.size();) {
        auto c = uint8_t(s[i]);
        size_t k = 1;
        if ((chr_class[c] & CHR_SJISLEAD) && i + 1 < s.size()) {
            if (!(chr_class[uint8_t(s[i + 1])] & CHR_SJISTRAIL)) {
                i++;
                continue;
            }
            k = 2;
        } else if ((chr_class[c] & CHR_EXLEAD) && code_extail(s.data() + i, int64_t(s.size() - i))) {
            k = std::min<size_t>(3, s.size() - i);
        }
        out.append(s, i, k);
        i += k;
    }
    return out;
}

// Random and broken bytes through every converter: no crash, no read beyond the input
// (the sanitizer watches), and the only failures the documented ones.
TEST_F(CodeConv, BrokenInputNeverCrashes) {
    const uint32_t codes[] = {CODE_SJISEX, CODE_SJIS, CODE_EUC, CODE_JIS, CODE_UTF, CODE_UTFB,
                              CODE_UNI, CODE_UNIB, CODE_UNIBE, CODE_EURO, CODE_ASCII, 0};
    const string pieces[] = {"\x1B", "\x1B$", "\x1B$B", "\x1B(", "\x1B(I", "\x0E", "\x0F", "\xEF\xBB\xBF", "\xFF\xFE",
                             "\xFE\xFF", "\x8E", "\x8F", "\x82", "\x82\xA0", "\x80", "\xA0", "\xA0\xB8", "\xE3\x81",
                             "\xF0\x9F", "\xC3", "\r\n", "\0", "A", "\xFD", "\xA0\xE4\xC0", "\xFF"};
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; round++) {
        string s;
        int n = int(rng() % 24);
        for (int i = 0; i < n; i++) {
            if (rng() % 2)
                s += pieces[rng() % std::size(pieces)];
            else
                s += char(rng());
        }
        // Heap copies of the exact length, so a read past the end is caught.
        std::vector<char> in(s.begin(), s.end());
        const char* p = in.empty() ? "" : in.data();
        // The one-pass writers read characters as the unit conversion does but for a
        // lead without its trail, and every unit comes back from UTF-8 and UTF-16, lone
        // surrogates included.
        string kept = without_lone_leads(s);
        std::vector<uint16_t> w(kept.size() + 1);
        int64_t k = code_mbtow(kept.data(), int64_t(kept.size()), w.data(), int64_t(w.size()));
        string le(reinterpret_cast<const char*>(w.data()), size_t(k) * 2);
        ASSERT_EQ(hex(enc(s, CODE_UNIB)), hex(le)) << hex(s);
        auto canon_of = [](const std::vector<uint16_t>& u) {
            string c(3 * u.size() + 1, '\0');
            c.resize(size_t(u.empty() ? 0 : code_wtomb(u.data(), int64_t(u.size()), c.data(), int64_t(c.size()))));
            return c;
        };
        std::vector<uint16_t> units(w.begin(), w.begin() + k), fromutf8;
        // From UTF-8 a lone surrogate's three bytes come back as the three bytes they are;
        // the units U+DC80-U+DCFF are such bytes already.
        for (size_t i = 0; i < units.size(); i++) {
            uint16_t u = units[i];
            bool high = u >= 0xD800 && u < 0xDC00, paired = high && i + 1 < units.size() &&
                                                             units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000;
            if (paired) {
                fromutf8.push_back(u);
                fromutf8.push_back(units[++i]);
            } else if (u >= 0xD800 && u < 0xE000 && !(u >= 0xDC80 && u <= 0xDCFF)) {
                for (unsigned b : {0xE0u | (u >> 12), 0x80u | ((u >> 6) & 0x3F), 0x80u | (u & 0x3F)})
                    fromutf8.push_back(uint16_t(0xDC00 + b));
            } else {
                fromutf8.push_back(u);
            }
        }
        ASSERT_EQ(hex(dec(enc(s, CODE_UTF), CODE_UTF)), hex(canon_of(fromutf8))) << hex(s);
        ASSERT_EQ(hex(dec(enc(s, CODE_UNIBE), CODE_UNIBE)), hex(canon_of(units))) << hex(s);
        // Any Shift-JIS file saves back as it was loaded.
        ASSERT_EQ(hex(enc(dec(s, CODE_SJIS), CODE_SJIS, CODE_ASIS)), hex(s));
        for (uint32_t code : codes) {
            HTEXT d = code_decode(p, int64_t(in.size()), code);
            if (!d) {
                ASSERT_EQ(code, CODE_JIS) << hex(s);
            } else {
                text_free(d);
            }
            uint32_t opt = rng() % 4;
            HTEXT e = code_encode(p, int64_t(in.size()), code, opt);
            if (!e) {
                ASSERT_TRUE((code == CODE_SJIS && !(opt & CODE_ASIS)) || code == CODE_EUC || code == CODE_JIS) << hex(s);
                ASSERT_TRUE(!in.empty() && (chr_class[uint8_t(in.back())] & CHR_SJISLEAD)) << hex(s);
            } else {
                text_free(e);
            }
        }
    }
}

HTEXT text_of(const string& s) {
    HTEXT t = text_newdoc();
    text_insert(t, s.data(), TI_BYTES | uint32_t(s.size()));
    text_rewind(t);
    return t;
}

string content(HTEXT t) { return string(text_cstr(t), size_t(text_len(t))); }

TEST_F(CodeConv, TextsConvertedInPlace) {
    // The gap inside the content, and a restricted view: the whole content converts.
    HTEXT t = text_of("\xE3\x81\x82\n");
    text_setcur(t, 0);
    text_insert(t, "a\n", TI_BYTES | 2);
    text_movegap(t, text_physpos(t, 2));
    ASSERT_TRUE(t->gapstart == 2 && t->gapend < t->buffsize);
    EXPECT_EQ(code_textdecode(t, CODE_UTF), 1);
    EXPECT_EQ(content(t), "a\n\x82\xA0\n");
    EXPECT_EQ(code_textencode(t, CODE_UNI), 1);
    EXPECT_EQ(content(t), string("\xFF\xFE" "a\0\n\0\x42\x30\n\0", 10));
    EXPECT_EQ(code_textdecode(t, CODE_UNI), 1);
    EXPECT_EQ(code_textencodeex(t, CODE_UTFB, CODE_NOBOM), 1);
    EXPECT_EQ(content(t), "a\n\xE3\x81\x82\n");
    EXPECT_EQ(text_getcur(t), 0);

    // The codes that need no work leave the bytes alone.
    for (uint32_t code : {CODE_NONE, CODE_SJIS, CODE_ASCII, CODE_SJISEX}) {
        EXPECT_EQ(code_textdecode(t, code), 1);
        EXPECT_EQ(code_textencode(t, code), 1);
    }
    EXPECT_EQ(content(t), "a\n\xE3\x81\x82\n");
    text_free(t);
    // Shift-JIS converts its single bytes 0xA0 and 0xFD-0xFF, and only those.
    t = text_of("a\xA0\r\n\x82\xA0\xFF");
    EXPECT_EQ(code_textdecode(t, CODE_SJIS), 1);
    EXPECT_EQ(hex(content(t)), hex("a\xA0\xE4\xC0\r\n\x82\xA0\xA0\xE4\xC3"));

    // Failures leave the text as it was.
    text_free(t);
    t = text_of("\x1B$B\x24");
    EXPECT_EQ(code_textdecode(t, CODE_JIS), 0);
    EXPECT_EQ(content(t), "\x1B$B\x24");
    text_free(t);
    t = text_of("ab\x82");
    EXPECT_EQ(code_textencode(t, CODE_EUC), 0);
    EXPECT_EQ(content(t), "ab\x82");
    t->rdonly = 1;
    EXPECT_EQ(code_textencode(t, CODE_UTF), 0);
    EXPECT_EQ(content(t), "ab\x82");
    text_free(t);

    t = text_newdoc();
    EXPECT_EQ(code_textencode(t, CODE_UTFB), 1);
    EXPECT_EQ(content(t), "\xEF\xBB\xBF");
    text_free(t);
    EXPECT_EQ(code_textdecode(nullptr, CODE_UTF), 0);
}

// A large text no one watches gives its own bytes back while they are read: the result is
// still the copy's, stray bytes and characters across the steps of the giving back included,
// and a watched text converts as before.
TEST_F(CodeConv, LargeTextsDecodedWhileTheirBytesGo) {
    std::mt19937 rng(7);
    const string pieces[] = {"\xE3\x81\x82", "abc\n", "\xF0\x9F\x98\x80", "\xC3\xA9", "\xFF", "\xE3\x81", "\x82\xA0",
                             string("\x41\x00\x42\x30", 4), "\xA4\xA2", "\x8E\xB1", "\r\n"};
    for (uint32_t code : {CODE_UTF, CODE_UNI, CODE_EUC}) {
        SCOPED_TRACE(code);
        string in = code == CODE_UTF ? "\xEF\xBB\xBF" : "";
        while (in.size() < (3u << 20)) in += pieces[rng() % std::size(pieces)];
        HTEXT copy = code_decode(in.data(), int64_t(in.size()), code);
        ASSERT_NE(copy, nullptr);
        HTEXT quiet = text_of(in);
        EXPECT_EQ(code_textdecode(quiet, code), 1);
        EXPECT_TRUE(content(quiet) == content(copy));
        EXPECT_EQ(text_getcur(quiet), 0);
        EXPECT_TRUE(quiet->modified);
        HTEXT watched = text_of(in);
        text_linetabinit(watched);
        EXPECT_EQ(code_textdecode(watched, code), 1);
        EXPECT_TRUE(content(watched) == content(copy));
        text_free(watched);
        text_free(quiet);
        text_free(copy);
    }
}

// Fed in pieces of any size, from one byte up, the readers give what they give the bytes
// joined: marks at the start only, characters and stray bytes across the cuts, a character
// cut off by the end.
TEST_F(CodeConv, PiecesDecodeAsTheWhole) {
    std::mt19937 rng(11);
    const string bits[] = {"\xE3\x81\x82", "abc\n", "\xF0\x9F\x98\x80", "\xC3\xA9", "\xFF", "\xE3\x81", "\x82\xA0",
                           string("\x41\x00\x42\x30", 4), "\xA4\xA2", "\x8E\xB1", "\x8F\xB0\xA1", "\r\n",
                           "\xEF\xBB\xBF", "\xFF\xFE"};
    for (uint32_t code : {CODE_UTF, CODE_UTFB, CODE_EUC, CODE_UNI, CODE_UNIB, CODE_UNIBE, CODE_EURO}) {
        for (const char* head : {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
            SCOPED_TRACE(std::to_string(code) + " " + hex(head));
            string in = head;
            while (in.size() < 200000) in += bits[rng() % std::size(bits)];
            in += bits[rng() % std::size(bits)].substr(0, 1);  // maybe cut off by the end
            const string whole = dec(in, code);
            for (size_t most : {size_t(1), size_t(7), size_t(4096), size_t(70000)}) {
                CODESTREAM* st = code_stream_new(code, int64_t(in.size()));
                ASSERT_NE(st, nullptr);
                for (size_t at = 0; at < in.size();) {
                    const size_t k = std::min(in.size() - at, 1 + rng() % most);
                    ASSERT_EQ(code_stream_put(st, in.data() + at, int64_t(k)), 1);
                    at += k;
                }
                EXPECT_TRUE(take(code_stream_end(st)) == whole) << most;
            }
        }
    }
    // ISO-2022-JP's modes run on from line to line, and Shift-JIS needs no reading: no stream.
    EXPECT_EQ(code_stream_new(CODE_JIS, 10), nullptr);
    EXPECT_EQ(code_stream_new(CODE_SJIS, 10), nullptr);
    EXPECT_EQ(take(code_stream_end(code_stream_new(CODE_UTF, 0))), "");
}

}  // namespace
