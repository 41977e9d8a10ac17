// Conversion candidates: the numeric forms, the symbol families with their preferred partner,
// the dictionary list of the built dictionaries closed by its kana lines, the "hit:" word, the
// ruby marks and notations.
#include "ime/imecand.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "text/strfield.h"
#include "base/id.h"
#include "base/mem.h"
#include "cp932.h"
#include "ime/imelistutil.h"
#include "ime/ana.h"
#include "ime/anamatch.h"
#include "ime/candwin.h"
#include "ime/dic.h"
#include "ime/imecmd.h"
#include "ime/imedic.h"
#include "ime/imepool.h"
#include "ime/imeruby.h"
#include "ime/imesym.h"
#include "ime/ime.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "text/format.h"
#include "text/linetab.h"
#include "text/textline.h"
#include "text/text.h"
#include "text/textstr.h"
#include "view/dizaro.h"

namespace {

namespace fs = std::filesystem;
using testcp932::from_utf8;
using testcp932::to_utf8;
using namespace imetest;

class ImeCandTest : public TempConfigTest {
protected:
    std::vector<HTEXT> texts;
    std::vector<HVIEW> views;

    void SetUp() override {
        TempConfigTest::SetUp();
        ime_module_init();
        ime_rubymode = 0;
    }
    void TearDown() override {
        for (HTEXT t : texts) {
            t->view = nullptr;
            text_free(t);
        }
        for (HVIEW v : views) mem_free(v);
        ime_rubymode = 0;
        TempConfigTest::TearDown();
    }
    // A document of the bytes with its line table and the analysis option, cursor at the end.
    HTEXT doc(const std::string& utf8) {
        HTEXT t = text_newdoc();
        std::string b = from_utf8(utf8);
        if (!b.empty()) text_insert(t, b.data(), TI_BYTES | uint32_t(b.size()));
        t->ltattr = 1;
        text_linetabinit(t);
        text_gotoend(t);
        texts.push_back(t);
        return t;
    }
    // The text gets a bare view record, as its first view.
    HVIEW attach(HTEXT t) {
        auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->text = t;
        v->imecompstart = -1;
        t->view = v;
        views.push_back(v);
        return v;
    }
    std::vector<std::string> cands(HTEXT t, const std::string& reading, uint32_t flags = 0) {
        std::string r = from_utf8(reading);
        HTEXT l = ime_candidates(t, r.c_str(), flags, nullptr);
        if (!l) return {"(null)"};
        std::vector<std::string> w = words_of(l);
        text_free(l);
        return w;
    }
};

TEST_F(ImeCandTest, NumericForms) {
    struct Case {
        const char* reading;
        std::vector<std::string> words;
    } cases[] = {
        {"0", {"0", "０", "〇", "〇"}},
        {"00", {"00", "００", "〇〇", ""}},
        {"123", {"123", "１２３", "一二三", "百二十三"}},
        {"105", {"105", "１０５", "一〇五", "百五"}},
        {"10000", {"10000", "１００００", "一〇〇〇〇", "一万"}},
        {"100000", {"100000", "１０００００", "一〇〇〇〇〇", "十万"}},
        {"100000000", {"100000000", "１００００００００", "一〇〇〇〇〇〇〇〇", "一億"}},
        {"12345678", {"12345678", "１２３４５６７８", "一二三四五六七八", "千二百三十四万五千六百七十八"}},
        {"1234567890", {"1234567890", "１２３４５６７８９０", "一二三四五六七八九〇", "二億三千四百五十六万七千八百九十"}},
        {"3ｶﾞﾂ", {"3がつ", "３がつ", "三がつ", "三がつ"}},
    };
    HTEXT t = doc("");
    for (const Case& c : cases) EXPECT_EQ(cands(t, c.reading), c.words) << c.reading;

    // The forms the paragraph uses come first: full-width digits twice, a kanji numeral once.
    HTEXT u = doc("１２と３４と三百");
    std::vector<std::string> w = cands(u, "12");
    EXPECT_EQ(w, (std::vector<std::string>{"１２", "十二", "12", "一二"}));
    HTEXT l = ime_candidates(u, "12", 0, nullptr);
    EXPECT_EQ(lines_of(l)[0].rfind("hit:", 0), 0u);
    text_free(l);
}

TEST_F(ImeCandTest, DispatchByTheFirstCharacter) {
    HTEXT t = doc("");
    EXPECT_EQ(ime_candidates(t, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(ime_candidates(t, "abc", 0, nullptr), nullptr);  // a letter
    EXPECT_EQ(cands(t, "("), (std::vector<std::string>{"（", "("}));
    // A lone ｰ is a symbol: the dash family; ｰｰ and ｰｱ are readings, closed by their kana lines.
    EXPECT_EQ(cands(t, "ｰ"), (std::vector<std::string>{"ー", "＝", "|", "─", "-", "ｰ", "‐"}));
    for (const char* r : {"ｰｰ", "ｰｱ"}) {
        std::vector<std::string> w = cands(t, r);
        ASSERT_FALSE(w.empty()) << r;  // ーー: its two kana lines are one
        std::string kata = r == std::string("ｰｰ") ? "ーー" : "ーア";
        EXPECT_EQ(w.back(), kata) << r;
    }
    // No list: a half-width kana or a kanji without a half-width form as a symbol.
    EXPECT_EQ(ime_symbol_candidates(t, from_utf8("ｱ").c_str(), 0), nullptr);
    EXPECT_EQ(ime_symbol_candidates(t, from_utf8("漢").c_str(), 0), nullptr);
    EXPECT_EQ(ime_symbol_candidates(t, "\x07", 0), nullptr);
    // A full-width letter pairs with its half-width form.
    EXPECT_EQ(cands(t, "Ａ"), (std::vector<std::string>{"Ａ", "A"}));
}

TEST_F(ImeCandTest, SymbolPreferences) {
    struct Case {
        const char* before;  // the document line before the caret
        const char* typed;
        int nocount;
        std::string first;
        int firsthit;
    } cases[] = {
        {"「『かぎ", "]", 0, "』", 200},   // the last open bracket's partner
        {"「『』", "]", 0, "』", 200},     // a closing bracket does not end the preference
        {"（あ", ")", 0, "）", 200},
        {"”引用", "\"", 0, "“", 200},     // after a closing quote an opening one
        {"“引用", "\"", 0, "”", 200},
        {"", "\"", 0, "“", 200},           // no quote before: the opening one
        {"", "{", 0, "｛", 200},           // a brace is wide unless counting only
        {"", "{", 1, "「", 0},
        {"", ",", 0, "、", 100},           // two-byte forms gain 100
    };
    for (const Case& c : cases) {
        HTEXT t = doc(c.before);
        attach(t);
        HTEXT l = ime_symbol_candidates(t, from_utf8(c.typed).c_str(), c.nocount);
        ASSERT_NE(l, nullptr) << c.typed;
        EXPECT_EQ(words_of(l)[0], c.first) << c.before << " " << c.typed;
        EXPECT_EQ(ime_get_hit(l), c.firsthit) << c.before << " " << c.typed;
        text_free(l);
    }
    // A brace typed for a composition: the second candidate goes first.
    {
        HTEXT t = doc("");
        HVIEW v = attach(t);
        v->imemode = 1;
        v->imestate = 1;
        v->imecompstart = 0;
        v->imecomplen = 1;
        HTEXT saved = ime_typed;
        ime_typed = text_newstr("{");
        HTEXT l = ime_symbol_candidates(t, "{", 1);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(words_of(l)[0], "『");
        EXPECT_EQ(words_of(l)[1], "「");
        text_free(l);
        text_free(ime_typed);
        ime_typed = saved;
    }
    // The comma family ranks by 100 plus the paragraph's counts; the one-byte forms stay last.
    HTEXT t = doc("，，，は、");
    HTEXT l = ime_symbol_candidates(t, ",", 0);
    EXPECT_EQ(words_of(l), (std::vector<std::string>{"，", "、", "､", ","}));
    text_free(l);
}

TEST_F(ImeCandTest, HitWord) {
    struct Case {
        const char* line;
        int value, inc;
        const char* after;
        int hit;
    } cases[] = {
        {"\tx", 5, 0, "hit:5 \tx", 5},
        {"fit:3 hit:5 \tx", 12, 0, "fit:3 hit:12 \tx", 12},
        {"hit:5 \tx", 0, 1, "hit:6 \tx", 6},
        {"hit:99 \tx", 0, 1, "hit:99 \tx", 99},  // no increment past 99
        {"hit:5 \tx", -1, 0, "hit:5 \tx", 5},   // a negative value changes nothing
        {"q:ime \tx", 0, 0, "q:ime \tx", 0},
    };
    for (const Case& c : cases) {
        HTEXT l = list_of(std::string("\tfirst\n") + c.line + "\n");
        text_setcur(l, 7);  // the second line
        ime_set_hit(l, c.value, c.inc);
        EXPECT_EQ(lines_of(l)[1], c.after) << c.line;
        EXPECT_EQ(ime_get_hit(l), c.hit) << c.line;
        EXPECT_EQ(lines_of(l)[0], "\tfirst");
        text_free(l);
    }
    HTEXT l = list_of("\tx\n");
    ana_list_chars(l, from_utf8("、.").c_str());
    EXPECT_EQ(lines_of(l), (std::vector<std::string>{"\tx", "\t、", "\t."}));
    text_free(l);
}

// ---- Ruby marks ----

DICENTRY entry(const std::string& reading, const std::string& word, uint8_t eflags = 0) {
    static std::vector<std::unique_ptr<std::string>> keep;
    keep.push_back(std::make_unique<std::string>(reading));
    const char* r = keep.back()->c_str();
    keep.push_back(std::make_unique<std::string>(word));
    DICENTRY e{};
    e.reading = r;
    e.readlen = uint8_t(std::strlen(r));
    e.word = keep.back()->c_str();
    e.wordlen = uint8_t(std::strlen(e.word));
    e.eflags = eflags;
    return e;
}

TEST_F(ImeCandTest, LastKanaOfAReading) {
    struct Case {
        const char* reading;
        int offset;  // of the last kana, -1 none
    } cases[] = {{"ｱ", -1}, {"ｶﾞ", -1}, {"ｶｸ", 1}, {"ｶｸﾞ", 1}, {"ｶﾝｼﾞ", 2}};
    for (const Case& c : cases) {
        DICENTRY e = entry(from_utf8(c.reading), "x");
        const char* k = dic_last_kana(&e);
        EXPECT_EQ(k ? int(k - e.reading) : -1, c.offset) << c.reading;
    }
}

TEST_F(ImeCandTest, CandidateRubyLeavesTheOkuriganaOutside) {
    struct Case {
        const char* reading;
        const char* word;
        uint8_t eflags;
        int add;
        const char* marked;
    } cases[] = {
        {"ｶｸ", "書く", 0, 0, "書\x1FRT\x1Eか\x1F/RT\x1Eく"},
        {"ｶﾝｼﾞ", "漢字", 0, 0, "漢字\x1FRT\x1Eかんじ\x1F/RT\x1E"},
        {"ｶﾝｼﾞ", "漢字", DE_KATA, 0, "漢字\x1FRT\x1Eカンジ\x1F/RT\x1E"},
        {"ｶﾝｶﾞｴ", "考", 0, 1, "考\x1FRT\x1Eかんが\x1F/RT\x1E"},  // the last kana follows as okurigana
        {"ｶﾅ", "かな", 0, 0, "かな"},  // all kana: nothing left to read
    };
    for (const Case& c : cases) {
        DICENTRY e = entry(from_utf8(c.reading), from_utf8(c.word), c.eflags);
        HTEXT t = list_of(std::string("hit:0 \t") + c.word + "\n");
        text_setcur(t, text_len(t) - 1);
        ime_rubymode = 0;
        ime_cand_ruby(t, &e, c.add);
        EXPECT_EQ(words_of(t)[0], c.word) << "mode off";
        ime_rubymode = 1;
        ime_cand_ruby(t, &e, c.add);
        EXPECT_EQ(words_of(t)[0], c.marked) << c.word;
        EXPECT_EQ(text_getcur(t), text_len(t) - 1) << "the cursor stays after the word";
        text_free(t);
    }
}

TEST_F(ImeCandTest, OkuriganaToggle) {
    DICENTRY e = entry(from_utf8("ｶﾝｶﾞｴ"), from_utf8("考"), DE_OKURI);
    DICENTRY plain = entry(from_utf8("ｶﾝｼﾞ"), from_utf8("漢字"));
    HTEXT l = ime_new_listtext();
    text_printf(l, "hit:0 fit:1 q:ime k:%p \t", uint64_t(reinterpret_cast<uintptr_t>(&e)));
    std::string w = from_utf8("考\n");
    text_gotoend(l);
    text_insert(l, w.data(), TI_BYTES | uint32_t(w.size()));
    text_gotoend(l);
    text_printf(l, "q:ime k:%p \t", uint64_t(reinterpret_cast<uintptr_t>(&plain)));
    w = from_utf8("漢字\n");
    text_gotoend(l);
    text_insert(l, w.data(), TI_BYTES | uint32_t(w.size()));
    text_rewind(l);
    EXPECT_EQ(ime_cand_okuri(l), 1);
    EXPECT_EQ(words_of(l)[0], "考え");
    EXPECT_EQ(ime_cand_okuri(l), 1);
    EXPECT_EQ(words_of(l)[0], "考");
    ime_rubymode = 1;
    EXPECT_EQ(ime_cand_okuri(l), 1);
    EXPECT_EQ(words_of(l)[0], "考\x1FRT\x1Eかんが\x1F/RT\x1Eえ");
    // An entry without the okurigana mark is left alone.
    text_setcur(l, text_nextlinelog(l, 0));
    EXPECT_EQ(ime_cand_okuri(l), 0);
    EXPECT_EQ(words_of(l)[1], "漢字");
    text_free(l);
}

TEST_F(ImeCandTest, RubyNotation) {
    TEXTSTYLE bracket{};
    bracket.flags = STYLEF_RUBY;
    bracket.notation = NOTATION_BRACKET;
    struct Case {
        TEXTSTYLE* style;
        const char* para;  // the paragraph up to the word
        const char* word;
        const char* out;
    } cases[] = {
        {nullptr, "", "漢字", "漢字(かんじ)"},        // no ruby notation: parentheses
        {&bracket, "", "漢字", "漢字《かんじ》"},
        {&bracket, "あ", "漢字", "漢字《かんじ》"},
        {&bracket, "日本", "漢字", "｜漢字《かんじ》"},  // a kanji before would join the base
        {&bracket, "日", "漢字", "漢字《かんじ》"},      // the paragraph's first character
        {&bracket, "", "書く", "｜書く《かんじ》"},      // a base with kana needs its mark
    };
    for (const Case& c : cases) {
        HTEXT t = doc(std::string("前\n") + c.para);
        t->style = c.style;
        HTEXT out = text_new();
        std::string w = from_utf8(c.word), r = from_utf8("かんじ");
        ime_ruby_notation(out, w.data(), int64_t(w.size()), r.data(), int64_t(r.size()), t, 3, text_len(t));
        EXPECT_EQ(to_utf8(text_string(out)), c.out) << c.para << c.word;
        t->style = nullptr;
        text_free(out);
    }
}

TEST_F(ImeCandTest, CommitRewritesRubyMarkedSegments) {
    HTEXT t = doc("漢字\x1FRT\x1Eかんじ\x1F/RT\x1E書\x1FRT\x1Eか\x1F/RT\x1Eく");
    HVIEW v = attach(t);
    std::string a = from_utf8("漢字\x1FRT\x1Eかんじ\x1F/RT\x1E"), b = from_utf8("書\x1FRT\x1Eか\x1F/RT\x1Eく");
    LINEANA* an = text_linerec_attr(t, text_linerec(t, 1, 1));
    text_linerec_freeattr(an);
    an->segs = static_cast<WORDSEG*>(calloc(3, sizeof(WORDSEG)));
    an->segs[0] = {0, WSF_WRITTEN, WS_COMPOSE, 0, uint8_t(a.size()), 0, 0, 0, 0, 0};
    an->segs[1] = {uint16_t(a.size()), WSF_WRITTEN, WS_COMPOSE, 0, uint8_t(b.size()), 0, 0, 0, 0, 0};
    an->nsegs = 2;
    an->state = 1;
    v->imemode = 1;
    v->imecompstart = 0;
    v->imecomplen = uint16_t(a.size() + b.size());
    ime_rubymode = 0;
    ime_comp_ruby(v);
    EXPECT_EQ(text_string(t), a + b) << "ruby mode off";
    ime_rubymode = 1;
    ime_comp_ruby(v);
    EXPECT_EQ(to_utf8(text_string(t)), "漢字(かんじ)書(か)く");
    EXPECT_EQ(v->imecomplen, text_len(t));
}

// ---- The built dictionaries ----

class ImeCandBuiltTest : public ImeCandTest {
protected:
    void SetUp() override {
        ImeCandTest::SetUp();
        if (!fs::exists(fs::path(VV_BINARY_DIR) / "resources" / "dic1a.ime")) GTEST_SKIP() << "target vv_dics";
        ime_dic_set_clear();
    }
    void TearDown() override {
        ime_dic_set_clear();
        ImeCandTest::TearDown();
    }
};

TEST_F(ImeCandBuiltTest, DictionaryListEndsWithItsKanaLines) {
    HTEXT t = doc("");
    std::vector<std::string> w = cands(t, "ｶﾝｼﾞ");
    ASSERT_GE(w.size(), 3u);
    EXPECT_NE(std::find(w.begin(), w.end(), "漢字"), w.end());
    // The hiragana line merges into the engine's own かんじ; the katakana line closes the list.
    EXPECT_NE(std::find(w.begin(), w.end(), "かんじ"), w.end());
    EXPECT_EQ(w.back(), "カンジ");
    std::vector<std::string> sorted = w;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "merged";

    // In ruby mode every dictionary word carries its reading; the kana lines need none.
    ime_rubymode = 1;
    std::vector<std::string> ruby = cands(t, "ｶﾝｼﾞ");
    ime_rubymode = 0;
    EXPECT_NE(std::find(ruby.begin(), ruby.end(), "漢字\x1FRT\x1Eかんじ\x1F/RT\x1E"), ruby.end());
    EXPECT_EQ(ruby.back(), "カンジ");

    // そうする's kana form is preferred over every dictionary word.
    std::string r = from_utf8("ｿｳｽﾙ");
    HTEXT l = ime_candidates(t, r.c_str(), 0, nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(words_of(l)[0], "そうする");
    EXPECT_EQ(str_tagint(l, id_pack("fit")), 3000);
    text_free(l);
}

// The reading matcher's walk steps over entries but offers every one a reading or written form
// can match, in the dictionary's order: checked against the full walk of the bucket over the
// readings of the main dictionary, changed in their third byte, and followed by a kanji.
TEST_F(ImeCandBuiltTest, PrefixWalkOffersWhatTheFullWalkMatches) {
    HTEXT t = doc("");
    cands(t, "ｶﾝｼﾞ");  // loads the dictionaries
    ImeDicRead rd;
    const IMEDIC* d = ime_dic_main();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->readskip[0], nullptr);
    std::vector<std::string> qs;
    for (const DICENTRY* e = d->byreading; e < d->byreading_end; e += 211) {
        if (!e->reading || e->readlen < 1) continue;
        std::string r(e->reading, e->readlen);
        qs.push_back(r + "\xB1");
        qs.push_back(r.substr(0, 1) + "\x93\xFA");  // a kanji after the first kana
        if (r.size() >= 3) qs.push_back(r.substr(0, 2) + char(r[2] ^ 1) + r.substr(3));
        if ((e->eflags & DE_HIRAKANJI) && e->wordlen >= 4) {
            const uint16_t h = chr_tohalfwidth(e->word);
            std::string w(1, char(h & 0xFF));
            if (h >> 8) w += char(h >> 8);
            qs.push_back(w + std::string(e->word + 2, e->wordlen - 2));
        }
    }
    auto matches = [](const DICENTRY* e, const uint8_t* q) {
        if (!e->reading || !e->readlen) return false;
        int i = 0;
        while (i < e->readlen && q[i] == uint8_t(e->reading[i])) i++;
        return i == e->readlen || ((e->eflags & DE_HIRAKANJI) && dic_match_word(reinterpret_cast<const char*>(q), e, nullptr));
    };
    size_t full_visits = 0, prefix_visits = 0, found = 0;
    for (const std::string& s : qs) {
        const auto* q = reinterpret_cast<const uint8_t*>(s.c_str());
        std::vector<const DICENTRY*> full, prefix;
        ana_each_by_reading(d, q, [&](const DICENTRY* e) {
            full_visits++;
            if (matches(e, q)) full.push_back(e);
            return true;
        });
        ana_each_by_reading_prefix(d, q, [&](const DICENTRY* e) {
            prefix_visits++;
            if (matches(e, q)) prefix.push_back(e);
            return true;
        });
        ASSERT_EQ(prefix, full) << s;
        found += full.size();
    }
    EXPECT_GT(found, qs.size() / 2);
    EXPECT_LT(prefix_visits, full_visits);
}

TEST_F(ImeCandBuiltTest, NoSortFlagKeepsTheEnginesOrder) {
    HTEXT t = doc("");
    std::string r = from_utf8("ｶﾝｼﾞ");
    // The engine's own lines for the reading.
    auto c = std::make_unique<ANACTX>();
    ana_normalise(c.get(), t, r.data(), r.data() + r.size(), 1);
    HTEXT engine = ime_new_listtext();
    c->candlist = engine;
    c->candtext = t;
    c->wend = c->rend;
    ana_lookup_kana(c.get(), c->rbuf);
    std::string raw = text_string(engine);
    text_free(engine);
    HTEXT l = ime_candidates(t, r.c_str(), IMEC_NOSORT, nullptr);
    ASSERT_NE(l, nullptr);
    std::string all = text_string(l);
    EXPECT_EQ(all, raw + from_utf8("q:ime hit:0 fit:0\tかんじ\nq:ime \tカンジ\n"));
    text_free(l);
}

// SKK-JISYO.L's commonest words that ipadic confirms (tests/ime/skk_words.py): the list of
// each reading holds the word. The share where it comes first is printed.
TEST_F(ImeCandBuiltTest, ListsTheWordsOfAKnownDictionary) {
    fs::path out = root / "skk.txt";
    std::string cmd = "python3 '" VV_SOURCE_DIR "/tests/ime/skk_words.py' /usr/share/skk/SKK-JISYO.L "
                      "/usr/share/mecab/dic/ipadic '" + out.string() + "' 2>&1";
    FILE* f = popen(cmd.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string report;
    char buf[512];
    while (fgets(buf, sizeof buf, f)) report += buf;
    int st = pclose(f);
    int rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (rc == 77) GTEST_SKIP() << report;
    ASSERT_EQ(rc, 0) << report;
    std::ifstream in(out, std::ios::binary);
    HTEXT t = doc("");
    int total = 0, first = 0;
    std::string missed;
    for (std::string line; std::getline(in, line);) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::string reading = line.substr(0, tab), word = line.substr(tab + 1);
        HTEXT l = ime_candidates(t, reading.c_str(), 0, nullptr);
        ASSERT_NE(l, nullptr) << to_utf8(reading);
        std::vector<std::string> w = words_of(l);
        text_free(l);
        total++;
        std::string u = to_utf8(word);
        if (!w.empty() && w[0] == u) first++;
        if (std::find(w.begin(), w.end(), u) == w.end()) missed += to_utf8(reading) + " " + u + "\n";
    }
    EXPECT_EQ(total, 1000);
    EXPECT_TRUE(missed.empty()) << missed;
    std::printf("%d of %d words come first (%.1f %%)\n", first, total, total ? 100.0 * first / total : 0.0);
}

}  // namespace
