// The spelling check: the index of a word list and its lookup with the first letter in both
// cases, the proposals in their order, the object's messages (ignore list, sorted additions to
// the user list), and the built list from wamerican against a Python model of the proposals.
#include "ime/spell.h"

#include <gtest/gtest.h>
#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/code.h"
#include "text/path.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines(HTEXT t) {
    std::vector<std::string> v;
    std::istringstream in(text_string(t));
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        v.push_back(l);
    }
    return v;
}

HTEXT list_of(const std::string& s) {
    HTEXT t = text_new();
    text_addbytes(t, s.data(), int64_t(s.size()));
    text_rewind(t);
    return t;
}

std::string found(SPELLDIC* d, const std::string& w) {
    const char* p = spelldic_find(d, w.data(), int64_t(w.size()));
    return p ? std::string(p, w.size()) : "<none>";
}

class SpellTest : public TempConfigTest {
protected:
    HTEXT obj = nullptr;
    // The built-in list of the fixture, as "qk://spell.dic".
    void use_list(const std::string& words) {
        fs::path res = root / "res";
        fs::create_directories(res);
        std::ofstream(res / "spell.dic", std::ios::binary) << words;
        pf::headless()->setResources(res.string());
        path_cleanup();
    }
    void TearDown() override {
        text_free(obj);
        TempConfigTest::TearDown();
    }
    intptr_t query(uint32_t id, const char* word) {
        HTEXT a = text_newstr(word);
        intptr_t r = tobj_send(obj, TM_QUERY, id, reinterpret_cast<intptr_t>(a));
        text_free(a);
        return r;
    }
    std::vector<std::string> proposals(const char* word) {
        HTEXT r = spell_suggest(obj, word, int64_t(strlen(word)));
        auto v = lines(r);
        text_free(r);
        return v;
    }
};

TEST_F(SpellTest, IndexFindsWholeLinesWithTheFirstLetterInEitherCase) {
    HTEXT l = list_of("Monday\nab\nape\napple\nhello\nox\n1ab\n\xE9t\xE9\nzoo's\nx-ray\r\n");
    SPELLDIC* d = spelldic_build(l);
    ASSERT_NE(d, nullptr);
    struct Case {
        const char* word;
        const char* want;
    } cases[] = {
        {"monday", "Monday"}, {"Monday", "Monday"}, {"mONDAY", "<none>"},  // the rest must match
        {"Hello", "hello"},   {"hell", "<none>"},   {"apples", "<none>"},  // whole lines only
        {"ab", "<none>"},     {"ox", "<none>"},     {"a", "<none>"},       // two bytes are never indexed
        {"1ab", "<none>"},    {"zoo's", "zoo's"},   {"x-ray", "x-ray"},    // index characters; CR LF
        {"\xE9t\xE9", "<none>"},
    };
    for (const Case& c : cases) EXPECT_EQ(found(d, c.word), c.want) << c.word;
    EXPECT_EQ(spelldic_find(d, "monday", 0), nullptr);
    spelldic_free(d);
    spelldic_free(nullptr);
    EXPECT_EQ(spelldic_build(nullptr), nullptr);
    text_free(l);
}

TEST_F(SpellTest, AListThatChangedAfterIndexingFindsNothingUntilRebuilt) {
    HTEXT l = list_of("apple\nbanana\n");
    SPELLDIC* d = spelldic_build(l);
    EXPECT_EQ(found(d, "apple"), "apple");
    // A big insertion moves the buffer: the index must not read the freed one.
    std::string big(1 << 20, 'x');
    text_gotoend(l);
    text_addbytes(l, big.data(), int64_t(big.size()));
    EXPECT_EQ(found(d, "apple"), "<none>");
    spelldic_free(d);
    text_free(l);
}

TEST_F(SpellTest, ProposalsFollowTheOrderOfTheEdits) {
    use_list("cat\ncot\ncut\nhello\nhelp\nhero\nsat\nthe\ntee\nteeth\n");
    obj = tobj_create(TK_PROOF);
    ASSERT_NE(obj, nullptr);
    // Substitutions first (position by position), then deletions, insertions, swaps.
    // The word itself comes back at its first letter.
    EXPECT_EQ(proposals("cot"), (std::vector<std::string>{"cot", "cat", "cut"}));
    EXPECT_EQ(proposals("teh"), (std::vector<std::string>{"tee", "the"}));
    EXPECT_EQ(proposals("helo"), (std::vector<std::string>{"hero", "hello", "help"}));
    // No letter goes after the last character; a word found twice is listed once.
    EXPECT_EQ(proposals("hell"), (std::vector<std::string>{"help"}));
    EXPECT_EQ(proposals("caat"), (std::vector<std::string>{"cat"}));
    // Two deleted letters only when nothing else was found.
    EXPECT_EQ(proposals("thexy"), (std::vector<std::string>{"the"}));
    EXPECT_EQ(proposals("teethh"), (std::vector<std::string>{"teeth"}));
}

TEST_F(SpellTest, TheObjectChecksIgnoresAndAddsInSortedPlace) {
    use_list("Monday\nhello\n");
    obj = tobj_create(TK_PROOF);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(query(SPELL_SUGGEST, ""), 0);  // no word checked yet
    EXPECT_EQ(query(SPELL_CHECK, "monday\tmore"), 1);
    EXPECT_EQ(query(SPELL_CHECK, "helo"), 0);
    HTEXT out = text_newstr("old\n");
    EXPECT_EQ(tobj_send(obj, TM_QUERY, SPELL_SUGGEST, reinterpret_cast<intptr_t>(out)), 1);
    EXPECT_EQ(lines(out), std::vector<std::string>{"hello"});
    text_free(out);
    EXPECT_EQ(query(SPELL_CHECK, ""), 0);

    // Without an ignore list or a user list, ignoring and adding fail.
    EXPECT_EQ(query(SPELL_IGNORE, "qx"), 0);
    EXPECT_EQ(query(SPELL_ADD, "apple"), 0);
    EXPECT_EQ(tobj_send(obj, TM_GETTEXT, SPELL_USERLIST, 0), 0);

    HTEXT ignore = text_newstr("zz\n");
    EXPECT_EQ(tobj_send(obj, TM_SETTEXT, SPELL_IGNORELIST, reinterpret_cast<intptr_t>(ignore)), 1);
    text_free(ignore);  // the object holds its own reference
    EXPECT_EQ(query(SPELL_CHECK, "qx"), 0);
    EXPECT_EQ(query(SPELL_IGNORE, "qx"), 1);
    EXPECT_EQ(query(SPELL_IGNORE, "qx"), 1);
    EXPECT_EQ(query(SPELL_CHECK, "qx"), 1);  // a two-letter word only through the ignore list
    HTEXT il = reinterpret_cast<HTEXT>(tobj_send(obj, TM_GETTEXT, SPELL_IGNORELIST, 0));
    EXPECT_EQ(lines(il), (std::vector<std::string>{"qx", "zz"}));

    HTEXT user = text_newstr("ant\napply\nbanana\n");
    EXPECT_EQ(tobj_send(obj, TM_SETTEXT, SPELL_USERLIST, reinterpret_cast<intptr_t>(user)), 1);
    EXPECT_EQ(query(SPELL_CHECK, "apple"), 0);
    EXPECT_EQ(query(SPELL_ADD, "apple"), 1);
    EXPECT_EQ(query(SPELL_ADD, "apple"), 0);
    EXPECT_EQ(query(SPELL_ADD, "ap"), 0);
    EXPECT_EQ(lines(user), (std::vector<std::string>{"ant", "apple", "apply", "banana"}));
    // The user index follows the addition at the next check.
    EXPECT_EQ(query(SPELL_CHECK, "apple"), 1);
    EXPECT_EQ(query(SPELL_CHECK, "Banana"), 1);
    EXPECT_EQ(tobj_send(obj, TM_GETTEXT, SPELL_USERLIST, 0), reinterpret_cast<intptr_t>(user));
    // Additions at both ends and among equal first letters.
    for (const char* w : {"aardvark", "zebra", "bandana", "apple-pie"}) EXPECT_EQ(query(SPELL_ADD, w), 1) << w;
    EXPECT_EQ(lines(user), (std::vector<std::string>{"aardvark", "ant", "apple", "apple-pie", "apply", "banana",
                                                     "bandana", "zebra"}));
    text_free(user);
}

TEST_F(SpellTest, TextHasLineMatchesWholeLinesOnly) {
    HTEXT t = text_newstr("alpha\nbeta gamma\ngamma\n");
    EXPECT_TRUE(text_has_line(t, "gamma"));
    EXPECT_TRUE(text_has_line(t, "alpha\tignored"));
    EXPECT_FALSE(text_has_line(t, "beta"));
    EXPECT_FALSE(text_has_line(t, "alph"));
    EXPECT_FALSE(text_has_line(t, ""));
    text_free(t);
}

// ---- The built list ----

std::string built_list() { return std::string(VV_BINARY_DIR) + "/resources/spell.dic"; }

// Internal-code bytes of a UTF-8 word through our converter.
std::string internal(const std::string& u8) {
    glong n = 0;
    gunichar2* w = g_utf8_to_utf16(u8.c_str(), glong(u8.size()), nullptr, &n, nullptr);
    if (!w) return {};
    char* mb = code_wtombdupn(reinterpret_cast<const uint16_t*>(w), n);
    g_free(w);
    std::string s = mb ? mb : "";
    free(mb);
    return s;
}

TEST_F(SpellTest, EveryIndexableWordOfTheBuiltListIsAccepted) {
    ASSERT_TRUE(fs::exists(built_list())) << built_list();
    obj = tobj_create(TK_PROOF);
    std::ifstream in("/usr/share/dict/american-english");
    ASSERT_TRUE(in);
    int indexable = 0, missed = 0;
    for (std::string l; std::getline(in, l);) {
        std::string w = internal(l);
        if (w.size() <= 2 || w.size() > 255 || !spell_index(uint8_t(w[0])) || !spell_index(uint8_t(w[1]))) continue;
        indexable++;
        if (!spell_lookup(obj, w.data(), int64_t(w.size())) && missed++ < 5) ADD_FAILURE() << l;
    }
    EXPECT_GT(indexable, 90000);
    EXPECT_EQ(missed, 0);
}

TEST_F(SpellTest, ProposalsOfSeededMisspellingsEqualThePythonModel) {
    ASSERT_TRUE(fs::exists(built_list()));
    obj = tobj_create(TK_PROOF);
    std::vector<std::string> ascii;
    {
        std::ifstream in(built_list(), std::ios::binary);
        for (std::string l; std::getline(in, l);)
            if (l.size() >= 3 && std::all_of(l.begin(), l.end(), [](char c) { return c > 0 && c < 0x7F; }))
                ascii.push_back(l);
    }
    ASSERT_GT(ascii.size(), 1000u);
    std::mt19937 rng(86);
    std::vector<std::string> words;
    while (words.size() < 1000) {
        std::string w = ascii[rng() % ascii.size()];
        const size_t i = rng() % w.size();
        switch (rng() % 4) {
        case 0: w[i] = char('a' + rng() % 26); break;
        case 1: w.erase(i, 1); break;
        case 2: w.insert(i, 1, char('a' + rng() % 26)); break;
        default:
            if (i + 1 < w.size()) std::swap(w[i], w[i + 1]);
            break;
        }
        if (!w.empty() && w.find('\t') == std::string::npos) words.push_back(w);
    }
    const fs::path q = root / "words.txt", out = root / "model.txt";
    {
        std::ofstream f(q, std::ios::binary);
        for (const std::string& w : words) f << w << "\n";
    }
    const std::string cmd = "python3 " + std::string(VV_SOURCE_DIR) + "/tests/ime/spell_model.py '" + built_list() +
                            "' '" + q.string() + "' '" + out.string() + "'";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    std::ifstream model(out, std::ios::binary);
    int differ = 0;
    for (const std::string& w : words) {
        std::string line;
        ASSERT_TRUE(std::getline(model, line));
        std::string ours = w;
        for (const std::string& p : proposals(w.c_str())) ours += "\t" + p;
        if (ours != line && differ++ < 5) ADD_FAILURE() << "ours  " << ours << "\nmodel " << line;
    }
    EXPECT_EQ(differ, 0);
}

}  // namespace
