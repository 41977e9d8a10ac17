// Romaji to kana by the built-in table and by user rules, widening against nkf and ICU, and the
// key and symbol tables.
#include "ime/roma.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/id.h"
#include "text/recfield.h"
#include "cp932.h"
#include "settings/cfgsys.h"
#include "shell.h"
#include "settings/prefs.h"
#include "tests/base/cfgfixture.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textchr.h"
#include "text/textstr.h"
#include "ui/window.h"

namespace {

std::string sj(const std::string& utf8) { return testcp932::from_utf8(utf8); }
std::string bytes(HTEXT t) { return t ? std::string(text_cstr(t), size_t(text_len(t))) : std::string(); }

// The kana bytes of a step, in order.
std::string step_kana(uint32_t s) {
    std::string k;
    for (int shift = 16; shift >= 0; shift -= 8)
        if (char c = char(s >> shift)) k += c;
    return k;
}

class RomaTest : public TempConfigTest {
protected:
    uint32_t saved = 0;
    void SetUp() override {
        TempConfigTest::SetUp();
        saved = cfg_prefs.imef;
        cfg_prefs.imef = 0;
        cfg_sys_reset();
        ime_roma_rules_free();
        win_trace_clear();
    }
    void TearDown() override {
        cfg_prefs.imef = saved;
        ime_roma_rules_free();
        TempConfigTest::TearDown();
    }
    static void settings(uint32_t x, uint32_t l, uint32_t user, bool exact = false) {
        cfg_prefs.imef = x << IMEF_XSHIFT | l << IMEF_LSHIFT | user << IMEF_USERSHIFT | (exact ? uint32_t(IMEF_CASE) : 0u);
    }
    static void rules(const std::string& roma_utf8) {
        HTEXT sys = cfg_sys_record();
        rec_settext(sys, id_pack("ROMA"), sj(roma_utf8).c_str());
        text_free(sys);
        ime_roma_rules_free();
    }
    // Converted kana (UTF-8) and the letters left.
    static std::pair<std::string, std::string> convert(const std::string& in, int pending) {
        HTEXT out = text_new();
        const char* rest = ime_romaji_convert(out, in.data(), int64_t(in.size()), pending);
        std::string k = testcp932::to_utf8(bytes(out));
        text_free(out);
        return {k, std::string(rest, size_t(in.data() + in.size() - rest))};
    }
};

TEST_F(RomaTest, OneStepByTheTableAndTheXAndLSettings) {
    struct Case {
        const char* in;
        uint32_t x, l;
        const char* kana;  // half-width, UTF-8; "" for no syllable
        uint32_t used;
    } cases[] = {
        {"kya", 0, 0, "ｷｬ", 3}, {"Kya", 0, 0, "ｷｬ", 3}, {"kk", 0, 0, "ｯ", 1},  {"ka", 0, 0, "ｶ", 2},
        {"nn", 0, 0, "ﾝ", 2},   {"nb", 0, 0, "ﾝ", 1},   {"n", 0, 0, "ﾝ", 1},   {"nha", 0, 0, "ﾝ", 1},
        {"nya", 0, 0, "ﾆｬ", 3}, {"ny", 0, 0, "", 0},    {"nyk", 0, 0, "ﾝ", 1}, {"mba", 0, 0, "ﾝ", 1},
        {"mha", 0, 0, "ﾝ", 1},  {"mya", 0, 0, "ﾐｬ", 3}, {"my", 0, 0, "", 0},   {"myk", 0, 0, "", 0},
        {"m", 0, 0, "", 0},     {"mm", 0, 0, "ｯ", 1},   {"shi", 0, 0, "ｼ", 3}, {"syi", 0, 0, "ｼｨ", 3},
        {"chi", 0, 0, "ﾁ", 3},  {"cyi", 0, 0, "ﾁ", 3},  {"thi", 0, 0, "ﾁｨ", 3}, {"tyi", 0, 0, "ﾁｨ", 3},
        {"gyi", 0, 0, "ｷﾞ", 3}, {"dhu", 0, 0, "ﾃﾞｭ", 3}, {"va", 0, 0, "ｳﾞｧ", 2}, {"ja", 0, 0, "ｼﾞｬ", 2},
        {"fu", 0, 0, "ﾌ", 2},   {"wo", 0, 0, "ｦ", 2},   {"ye", 0, 0, "ｲｪ", 2}, {"-", 0, 0, "ｰ", 1},
        {"o", 0, 0, "ｵ", 1},    {"ltu", 0, 0, "ｯ", 3},  {"xtu", 0, 0, "ｯ", 3}, {"lx", 0, 0, "ｯ", 1},
        {"xl", 0, 0, "ｯ", 1},   {"xyi", 0, 0, "", 0},   {"xya", 0, 0, "ｬ", 3}, {"k", 0, 0, "", 0},
        {"q", 0, 0, "", 0},     {"1", 0, 0, "", 0},     {"wha", 0, 0, "", 0},
        {"tsu", 0, 0, "ﾂ", 3},  {"Tsu", 0, 0, "ﾂ", 3},  {"ts", 0, 0, "", 0},   {"tsa", 0, 0, "", 0},
        {"xtsu", 0, 0, "ｯ", 4}, {"ltsu", 0, 0, "ｯ", 4}, {"lts", 0, 0, "", 0},  {"ttsu", 0, 0, "ｯ", 1},
        // [x]
        {"xa", 0, 0, "ｧ", 2},   {"xa", 1, 0, "ﾝ", 1},   {"xa", 2, 0, "ｰ", 1},
        // [l]
        {"la", 0, 0, "ｧ", 2},   {"la", 0, 1, "ﾗ", 2},   {"lya", 0, 1, "ﾘｬ", 3}, {"ll", 0, 1, "ｯ", 1},
    };
    for (const Case& c : cases) {
        settings(c.x, c.l, 0);
        std::string in = c.in;
        uint32_t s = ime_romaji_to_kana(in.data(), in.data() + in.size());
        EXPECT_EQ(testcp932::to_utf8(step_kana(s)), c.kana) << c.in << " x" << c.x << " l" << c.l;
        if (c.used) {
            EXPECT_EQ(ROMA_STEP_USED(s), c.used) << c.in;
        }
    }
    EXPECT_EQ(ime_romaji_to_kana(nullptr, nullptr), 0u);
}

TEST_F(RomaTest, ConvertPendingAndFinal) {
    struct Case {
        const char* in;
        int pending;
        const char* kana;
        const char* rest;
    } cases[] = {
        {"kanji", 0, "ｶﾝｼﾞ", ""}, {"nihon", 1, "ﾆﾎ", "n"},  {"nihon", 0, "ﾆﾎﾝ", ""},
        {"onna", 1, "ｵﾝｱ", ""},   {"nnn", 1, "ﾝ", "n"},     {"kakk", 1, "ｶｯ", "k"},
        {"ky", 0, "", "ky"},      {"sha1", 0, "ｼｬ", "1"},   {"gakkou", 0, "ｶﾞｯｺｳ", ""},
        {"natsuyasumi", 0, "ﾅﾂﾔｽﾐ", ""}, {"mittsu", 0, "ﾐｯﾂ", ""}, {"xtsu", 1, "ｯ", ""},
    };
    for (const Case& c : cases) {
        auto [k, rest] = convert(c.in, c.pending);
        EXPECT_EQ(k, c.kana) << c.in << " pending " << c.pending;
        EXPECT_EQ(rest, c.rest) << c.in << " pending " << c.pending;
    }
}

TEST_F(RomaTest, UserRulesBeforeTheTableOrAlone) {
    rules("q=ー ;＝ん ky=き kya=きゃあ");
    struct Case {
        uint32_t user;
        const char* in;
        const char* kana;
        const char* rest;
    } cases[] = {
        {1, "q", "ｰ", ""},         {1, ";", "ﾝ", ""},       {1, "kaq;", "ｶｰﾝ", ""},
        {1, "kya", "ｷｬｱ", ""},     {1, "kyo", "ｷｵ", ""},    // ky before kya, then the table for o
        {2, "ka", "", "ka"},       {2, "q;", "ｰﾝ", ""},      {2, "qka", "ｰ", "ka"},
        {0, "q", "", "q"},
    };
    for (const Case& c : cases) {
        settings(0, 0, c.user);
        auto [k, rest] = convert(c.in, 0);
        EXPECT_EQ(k, c.kana) << c.in << " setting " << c.user;
        EXPECT_EQ(rest, c.rest) << c.in << " setting " << c.user;
    }
    settings(0, 0, 1);
    HTEXT list = ime_roma_rules();
    ASSERT_TRUE(list);
    // Descending by romaji, so kya comes before ky.
    EXPECT_EQ(testcp932::to_utf8(bytes(list)), "q\tｰ\nkya\tｷｬｱ\nky\tｷ\n;\tﾝ\n");
    EXPECT_EQ(ime_roma_rule_match(list, "kyaa", 4), 1);
    EXPECT_EQ(std::string(text_curptr(list), 4), "kya\t");
    EXPECT_EQ(ime_roma_rule_match(list, "kx", 2), 0);
    EXPECT_EQ(ime_roma_char_used('q'), 1);
    EXPECT_EQ(ime_roma_char_used(';'), 1);
    EXPECT_EQ(ime_roma_char_used('z'), 0);
    EXPECT_EQ(ime_roma_char_used(300), 0);
    settings(0, 0, 0);
    EXPECT_EQ(ime_roma_rules(), nullptr);
    ime_roma_rules_free();
    EXPECT_EQ(ime_roma_char_used('q'), 0);
}

TEST_F(RomaTest, CaseBitComparesLettersExactly) {
    rules("K=か");
    struct Case {
        uint32_t user;
        bool exact;
        const char* in;
        const char* kana;
    } cases[] = {
        {1, true, "K", "ｶ"}, {1, true, "k", ""}, {2, true, "k", "ｶ"},  // setting 2 falls back to any case
        {1, false, "K", "ｶ"}, {1, false, "k", "ｶ"},
    };
    for (const Case& c : cases) {
        settings(0, 0, c.user, c.exact);
        ime_roma_rules_free();  // the case bit shapes the compiled keys
        EXPECT_EQ(convert(c.in, 0).first, c.kana) << c.in << " setting " << c.user << " exact " << c.exact;
    }
}

TEST_F(RomaTest, BadRuleCharactersAreTracedAndTheRuleDropped) {
    rules("亜=あ kａ=か z=ず");
    settings(0, 0, 2);
    HTEXT list = ime_roma_rules();
    ASSERT_TRUE(list);
    EXPECT_EQ(testcp932::to_utf8(bytes(list)), "z\tｽﾞ\nka\tｶ\n");
    EXPECT_NE(testcp932::to_utf8(win_trace_contents()).find("ローマ字に指定できない文字があります(亜)。"), std::string::npos)
        << testcp932::to_utf8(win_trace_contents());

    HTEXT t = text_new();
    EXPECT_EQ(ime_put_romaji_key(t, "", 0), 0);
    std::string kanji = sj("k漢");
    EXPECT_EQ(ime_put_romaji_key(t, kanji.data(), int64_t(kanji.size())), 0);
    text_clear(t);
    std::string kana = sj("ガヶゐー。ヮ");
    EXPECT_EQ(ime_put_kana_key(t, kana.data(), int64_t(kana.size())), 1);
    EXPECT_EQ(testcp932::to_utf8(bytes(t)), "ｶﾞヶゐｰ。ヮ");  // ヮ has no half-width form: kept, and traced
    EXPECT_NE(testcp932::to_utf8(win_trace_contents()).find("かなに指定できない文字があります("), std::string::npos);
    EXPECT_EQ(ime_put_kana_key(t, "", 0), 0);
    text_free(t);
}

TEST_F(RomaTest, RulesFromAResourceFile) {
    std::filesystem::path res = root / "res";
    std::filesystem::create_directories(res);
    std::ofstream(res / "roma.tsv", std::ios::binary) << sj("q\tー\r\nwi\tうぃ\n");
    pf::headless()->setResources(res.string());
    path_cleanup();
    rules("qk://roma.tsv");
    settings(0, 0, 1);
    EXPECT_EQ(convert("qwi", 0).first, "ｰｳｨ");
}

TEST_F(RomaTest, WideningAgainstNkfAndIcu) {
    if (testshell::output("command -v nkf >/dev/null && command -v uconv").empty()) GTEST_SKIP() << "nkf or uconv missing";
    // Every half-width kana alone and before each mark, one per line.
    std::vector<std::string> in;
    for (int b = 0xA1; b <= 0xDF; b++)
        for (const char* m : {"", "\xDE", "\xDF"}) in.push_back(std::string(1, char(b)) + m);
    std::filesystem::path f = root / "kana.txt";
    {
        std::ofstream o(f, std::ios::binary);
        for (const std::string& s : in) o << s << '\n';
    }
    auto lines = [](const std::string& s) {
        std::vector<std::string> v;
        size_t at = 0;
        for (size_t e; (e = s.find('\n', at)) != std::string::npos; at = e + 1) v.push_back(s.substr(at, e - at));
        return v;
    };
    std::vector<std::string> kata = lines(testshell::output("nkf -S -s -X '" + f.string() + "'"));
    std::vector<std::string> hira = lines(testshell::output("nkf -S -w -X '" + f.string() + "' | uconv -x Katakana-Hiragana"));
    ASSERT_EQ(kata.size(), in.size());
    ASSERT_EQ(hira.size(), in.size());
    const std::string voiced = "\x81\x4A", semi = "\x81\x4B";
    for (size_t i = 0; i < in.size(); i++) {
        std::string want_k = kata[i], want_h = sj(hira[i]);
        // Exceptions: a mark that combines with nothing is dropped; ｳﾞ is ヴ among hiragana too.
        if (in[i].size() == 2 && want_k.size() == 4 && (want_k.substr(2) == voiced || want_k.substr(2) == semi)) {
            want_k.resize(2);
            want_h.resize(2);
        }
        if (in[i] == "\xB3\xDE") want_h = "\x83\x94";
        for (uint32_t flags : {1u, 3u, 0u, 2u}) {
            HTEXT out = text_new();
            int64_t n = ime_widen_kana(out, in[i].data(), int64_t(in[i].size()), flags);
            std::string got = bytes(out);
            text_free(out);
            EXPECT_EQ(got, flags & 1 ? want_k : want_h) << "input " << testcp932::to_utf8(in[i]) << " flags " << flags;
            EXPECT_EQ(n, int64_t(got.size()));
        }
    }
    // Other characters: copied with flag 2, else dropped; a double-byte character whose trail
    // byte looks like a kana stays whole.
    std::string mixed = "a" + sj("い") + "\xB6\xDE" + "1";
    HTEXT out = text_new();
    text_addbytes(out, "x", 1);
    EXPECT_EQ(ime_widen_kana(out, mixed.data(), int64_t(mixed.size()), 2), 6);
    EXPECT_EQ(testcp932::to_utf8(bytes(out)), "xaいが1");
    text_clear(out);
    EXPECT_EQ(ime_widen_kana(out, mixed.data(), int64_t(mixed.size()), 1), 2);
    EXPECT_EQ(testcp932::to_utf8(bytes(out)), "ガ");
    text_free(out);
}

TEST_F(RomaTest, KeyCharactersAndSymbolNames) {
    struct Key {
        uint32_t key;
        int shift;
        uint32_t ch;
    } keys[] = {
        {186, 0, ':'}, {186, 1, '*'}, {187, 1, '+'}, {189, 1, '='}, {192, 0, '@'}, {192, 1, '`'},
        {220, 1, '|'}, {222, 1, '~'}, {226, 0, '\\'}, {226, 1, '_'}, {'A', 0, 'a'}, {'A', 1, 'A'},
        {'2', 1, '"'}, {'0', 1, '0'}, {'9', 1, ')'}, {'7', 0, '7'}, {13, 0, 13}, {300, 1, 300},
    };
    for (const Key& k : keys) EXPECT_EQ(ime_key_char(k.key, k.shift), k.ch) << k.key << " shift " << k.shift;

    struct Name {
        const char* ch;  // UTF-8
        const char* name;
    } names[] = {
        {"\"", "二重引用符"}, {"＃", "ナンバー"}, {"<", "不等号"}, {"＞", "不等号"}, {"｡", "句点"},
        {"、", "読点"}, {"ｰ", "ハイフン"}, {"ー", "長音"}, {"―", "ダッシュ(音引)"}, {"”", "二重引用符(終)"},
        {"〕", "きっこう括弧"}, {"《", "二重山括弧"}, {"─", "罫線"}, {"一", "漢数字"}, {"`", "アクサン グラーブ"},
    };
    for (const Name& n : names) {
        std::string b = sj(n.ch);
        uint32_t code = b.size() == 2 ? uint32_t(uint8_t(b[0])) << 8 | uint8_t(b[1]) : uint8_t(b[0]);
        const char* got = ime_symbol_name(code);
        ASSERT_TRUE(got) << n.ch;
        EXPECT_EQ(testcp932::to_utf8(got), n.name) << n.ch;
    }
    EXPECT_EQ(ime_symbol_name('a'), nullptr);
    EXPECT_EQ(ime_symbol_name(0), nullptr);
}

}  // namespace
