// Width conversion: every half-width kana against nkf, alone and before each mark; the ASCII
// forms as a table; the half-width direction back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/chr.h"
#include "edit/zenkaku.h"
#include "text/text.h"

namespace {

std::string zen(const std::string& s) {
    HTEXT t = text_newstr(s.c_str());
    HTEXT z = text_to_zenkaku(t);
    std::string r(text_cstr(z), size_t(text_len(z)));
    text_free(z);
    text_free(t);
    return r;
}

std::string han(const std::string& s) {
    HTEXT t = text_newstr(s.c_str());
    HTEXT h = text_to_hankaku(t);
    std::string r(text_cstr(h), size_t(text_len(h)));
    text_free(h);
    text_free(t);
    return r;
}

// nkf over the lines, one result per line.
std::vector<std::string> nkf_lines(const std::vector<std::string>& in) {
    std::string path = testing::TempDir() + "nkf_in.txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    for (const auto& s : in) std::fprintf(f, "%s\n", s.c_str());
    std::fclose(f);
    std::string cmd = "nkf -S -s -X < " + path;
    FILE* p = popen(cmd.c_str(), "r");
    std::vector<std::string> out;
    std::string cur;
    if (!p) return out;
    int c;
    while ((c = std::fgetc(p)) != EOF) {
        if (c == '\n') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += char(c);
        }
    }
    pclose(p);
    return out;
}

class ZenkakuTest : public testing::Test {
protected:
    void SetUp() override {
        text_poolinit();
        chr_init();
    }
};

TEST_F(ZenkakuTest, EveryKanaAgreesWithNkf) {
    if (std::system("command -v nkf >/dev/null 2>&1") != 0) GTEST_SKIP() << "nkf missing";
    std::vector<std::string> in;
    for (int a = 0xA1; a <= 0xDF; a++)
        for (const char* mark : {"", "\xDE", "\xDF"}) in.push_back(std::string(1, char(a)) + mark);
    std::vector<std::string> want = nkf_lines(in);
    ASSERT_EQ(want.size(), in.size());
    for (size_t i = 0; i < in.size(); i++)
        EXPECT_EQ(zen(in[i]), want[i]) << std::hex << int(uint8_t(in[i][0])) << " "
                                       << (in[i].size() > 1 ? int(uint8_t(in[i][1])) : 0);
}

TEST_F(ZenkakuTest, MarksAndAscii) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"\xB6\xDE", "\x83\x4B"},          // ｶﾞ ガ
        {"\xCE\xDF", "\x83\x7C"},          // ﾎﾟ ポ
        {"\xB3\xDE", "\x83\x94"},          // ｳﾞ ヴ
        {"\xB1\xDE", "\x83\x41\x81\x4A"},  // ｱﾞ ア゛: a mark the kana does not take stays
        {"\xB1\xDF", "\x83\x41\x81\x4B"},  // ｱﾟ ア゜
        {"\xC5\xDE", "\x83\x69\x81\x4A"},  // ﾅﾞ ナ゛
        {"\xB6\xDF", "\x83\x4A\x81\x4B"},  // ｶﾟ カ゜
        {"A\xDE", "\x82\x60\x81\x4A"},     // Aﾞ Ａ゛
        {"\xA0", "\x81\x40"},
        {" ", "\x81\x40"},
        {"\x7F", "\x81\x40"},
        {"\\", "\x81\x8F"},                // ￥
        {"\"", "\x81\x68"},                // ”
        {"'", "\x81\x66"},                 // ’
        {"`", "\x81\x65"},                 // ‘
        {"~", "\x81\x60"},                 // ～
        {"09", "\x82\x4F\x82\x58"},
        {"Az", "\x82\x60\x82\x9A"},
        {"!#$%&()*+,-./", "\x81\x49\x81\x94\x81\x90\x81\x93\x81\x95\x81\x69\x81\x6A\x81\x96\x81\x7B\x81\x43\x81\x7C\x81\x44\x81\x5E"},
        {":;<=>?@[]^_{|}", "\x81\x46\x81\x47\x81\x83\x81\x81\x81\x84\x81\x48\x81\x97\x81\x6D\x81\x6E\x81\x4F\x81\x51\x81\x6F\x81\x62\x81\x70"},
        {"\r\n\t", "\r\n\t"},              // controls stay
        {"\x8A\xBF" "a", "\x8A\xBF\x82\x81"},  // a wide character is copied
    };
    for (const auto& c : cases) EXPECT_EQ(zen(c.in), std::string(c.out)) << c.in;
    EXPECT_EQ(chr_to_zenkaku(0xB6, 0xDE), -0x834B);
    EXPECT_EQ(chr_to_zenkaku('A', 0xDE), 0x8260);
    EXPECT_EQ(chr_to_zenkaku(0xB1, 0xDE), 0x8341);
    EXPECT_EQ(chr_to_zenkaku(0x80, 0), 0);
    EXPECT_EQ(chr_to_zenkaku(0x1F, 0), 0);
}

TEST_F(ZenkakuTest, HankakuRoundTrip) {
    // Full-width kana with marks come back as kana byte and mark; ASCII round-trips; what has
    // no half-width form stays.
    std::string s = "\x83\x4B\x83\x7C\x83\x94\x82\x60\x82\x9A\x81\x40\x8A\xBF" "x";
    EXPECT_EQ(han(s), std::string("\xB6\xDE\xCE\xDF\xB3\xDE" "Az \x8A\xBF" "x"));
    std::string ascii;
    for (int c = 0x21; c < 0x7F; c++) ascii += char(c);
    EXPECT_EQ(han(zen(ascii)), ascii);
    // Each kana and mark alone: a mark after a kana that takes none would be dropped.
    for (int c = 0xA1; c <= 0xDF; c++) EXPECT_EQ(han(zen(std::string(1, char(c)))), std::string(1, char(c))) << c;
    HTEXT t = text_new();
    text_add_wide_number(t, 120);
    EXPECT_EQ(std::string(text_cstr(t), size_t(text_len(t))), "\x82\x50\x82\x51\x82\x4F");
    text_free(t);
}

}  // namespace
