// The dictionary set and each text's chain, on small dictionary files in a temporary resource
// and configuration folder: the order of the chain, the user dictionary that appears and is
// picked up by the next refresh (program state and timer 82), the proper-noun dictionary that
// appears, the full table of additional dictionaries, the word lookups and the symbol counts.
#include "ime/imedic.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/chr.h"
#include "base/id.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/recfield.h"
#include "cp932.h"
#include "frame/setup.h"
#include "ime/ime.h"
#include "ime/tdic.h"
#include "ime/userdic.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "settings/cfgstate.h"
#include "settings/cfgsys.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textadd.h"
#include "ui/livefixture.h"
#include "ui/mtimer.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;

// Moves the file's write time on, as a later save would.
void filetest_shift_mtime(const fs::path& p, int seconds) {
    fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(seconds));
}

using testcp932::from_utf8;
using testcp932::to_utf8;

class ImeDicTest : public uitest::LiveUiTest {
protected:
    fs::path root, res, cfg;
    std::vector<HTEXT> texts;

    void SetUp() override {
        LiveUiTest::SetUp();
        chr_init();
        text_poolinit();
        ime_module_init();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-imedic-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        root = tmpl;
        res = root / "res";
        fs::create_directories(root / "home");
        fs::create_directories(res);
        h().setHome((root / "home").string());
        h().setSupport((root / "support").string());
        h().setResources(res.string());
        path_cleanup();
        cfg_cleanup();
        HTEXT c = cfg_folder_current();
        cfg = c ? std::string(text_cstr(c), size_t(text_len(c))) : std::string();
        text_free(c);
        fs::create_directories(cfg);
        ime_dic_set_clear();
        win_trace_clear();
    }
    void TearDown() override {
        for (HTEXT t : texts) text_free(t);
        ime_dic_set_clear();
        win_trace_clear();
        LiveUiTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    // A dictionary file of UTF-8 lines, written in the internal code.
    static void write_dic(const fs::path& p, const std::string& utf8) {
        std::ofstream(p, std::ios::binary) << from_utf8(utf8);
    }
    // A text whose text type names the additional dictionaries (empty: none).
    HTEXT text_with(const std::string& ndic1 = "", const std::string& ndic2 = "") {
        HTEXT t = text_newdoc();
        HTEXT type = rec_new();
        if (!ndic1.empty()) rec_settext(type, id_pack("NDIC1"), ndic1.c_str());
        if (!ndic2.empty()) rec_settext(type, id_pack("NDIC2"), ndic2.c_str());
        t->texttype = type;
        texts.push_back(t);
        return t;
    }
    // The chain's dictionaries up to its end.
    static std::vector<IMEDIC*> chain(HTEXT t) {
        std::vector<IMEDIC*> out;
        for (int i = 0; i < 10; i++) {
            IMEDIC* d = ime_dic_chain(t, i);
            if (!d) break;
            out.push_back(d);
        }
        return out;
    }
};

TEST_F(ImeDicTest, ChainOrderAndTheUserDictionaryThatAppears) {
    write_dic(res / "dic1a.ime", "ﾆﾎﾝ\t日本\t0\n");
    write_dic(res / "dic4a.ime", "ﾄｳｷｮｳ\t東京\t0\n");
    write_dic(root / "a.ime", "ｱ\t亜\t0\n");
    HTEXT t = text_with((root / "a.ime").string(), (root / "a.ime").string());
    std::vector<IMEDIC*> c = chain(t);
    // Learned words, the one table entry twice, main, proper nouns.
    ASSERT_EQ(c.size(), 5u);
    EXPECT_TRUE(c[0]->dflags & DD_TEXT);
    EXPECT_EQ(c[1], c[2]);
    EXPECT_EQ(c[3], ime_dic_main());
    EXPECT_EQ(c[4], ime_dic_proper());
    EXPECT_TRUE(c[4]->dflags & DD_PROPER);
    EXPECT_EQ(ime_dic_additional(t, 1), 1);  // the same table entry

    // The user dictionary appears: the program state's refresh loads it at n + 1.
    write_dic(cfg / "qk~dic.ime", "ﾜﾀｼ\t私\t0\n");
    EXPECT_EQ(chain(t).size(), 5u);  // tried once already, not looked for again
    EXPECT_EQ(cfg_set_state(566272088), 1);
    c = chain(t);
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c[3], ime_userdic());
    EXPECT_EQ(c[4], ime_dic_main());
    // Other texts see it as well.
    c = chain(text_with());
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[1], ime_userdic());
    EXPECT_EQ(c[2], ime_dic_main());
}

TEST_F(ImeDicTest, TimerRefreshLoadsTheUserDictionary) {
    write_dic(res / "dic1a.ime", "ﾆﾎﾝ\t日本\t0\n");
    HTEXT t = text_with();
    ASSERT_EQ(chain(t).size(), 2u);  // learned words, main
    write_dic(cfg / "qk~dic.ime", "ﾜﾀｼ\t私\t0\n");
    win_mtimer_window = nullptr;
    mtimer_start();
    h().advance(9000);
    EXPECT_EQ(ime_userdic(), nullptr);
    h().advance(1500);
    ASSERT_NE(ime_userdic(), nullptr);
    std::vector<IMEDIC*> c = chain(t);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[1], ime_userdic());
    DestroyWindow(win_mtimer_window);
    win_mtimer_window = nullptr;
}

TEST_F(ImeDicTest, NoRefreshWhileTheFocusViewComposes) {
    HWND f = frame();
    HVIEW v = views.add(f, 30000);
    ASSERT_NE(v, nullptr);
    SetFocus(v->hwnd);
    ASSERT_EQ(win_focus_view(), v);
    v->imemode = 1;
    v->imestate = 1;
    write_dic(cfg / "qk~dic.ime", "ﾜﾀｼ\t私\t0\n");
    ime_dic_refresh();
    EXPECT_EQ(ime_userdic(), nullptr);
    v->imestate = 0;  // the composition ended: the next refresh loads it
    ime_dic_refresh();
    EXPECT_NE(ime_userdic(), nullptr);
}

TEST_F(ImeDicTest, MissingPlacesAreLeftOutAndTheProperNounsAreRetried) {
    HTEXT t = text_with((root / "missing.ime").string());
    std::vector<IMEDIC*> c = chain(t);
    ASSERT_EQ(c.size(), 1u);  // only the learned words: no main, no proper nouns
    EXPECT_EQ(ime_dic_additional(t, 0), 0);
    write_dic(res / "dic4a.ime", "ﾄｳｷｮｳ\t東京\t0\n");
    c = chain(t);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_TRUE(c[1]->dflags & DD_PROPER);
    // The main dictionary was tried once; it stays missing until the process starts again.
    write_dic(res / "dic1a.ime", "ﾆﾎﾝ\t日本\t0\n");
    EXPECT_EQ(ime_dic_main(), nullptr);
}

TEST_F(ImeDicTest, ResetChainReadsTheTextTypeAgain) {
    write_dic(root / "a.ime", "ｱ\t亜\t0\n");
    write_dic(root / "b.ime", "ｲ\t伊\t0\n");
    HTEXT t = text_with((root / "a.ime").string());
    std::vector<IMEDIC*> c = chain(t);
    ASSERT_EQ(c.size(), 2u);
    rec_settext(t->texttype, id_pack("NDIC2"), (root / "b.ime").string().c_str());
    EXPECT_EQ(chain(t).size(), 2u);  // resolved: the setting is not read again
    ime_dic_chain_reset(t);
    std::vector<IMEDIC*> again = chain(t);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0], c[0]);  // the learned words stay
    EXPECT_EQ(again[1], c[1]);
    EXPECT_NE(again[2], c[1]);
}

TEST_F(ImeDicTest, TheTableHoldsAtMost255AdditionalDictionaries) {
    for (int i = 0; i < 255; i++) {
        fs::path p = root / ("d" + std::to_string(i) + ".ime");
        write_dic(p, "ｱ\t亜\t0\n");
        ASSERT_EQ(ime_dic_additional(text_with(p.string()), 0), i + 1) << i;
    }
    EXPECT_EQ(win_trace_contents().find(from_utf8("追加国語辞書が多すぎます")), std::string::npos);
    fs::path last = root / "d255.ime";
    write_dic(last, "ｱ\t亜\t0\n");
    HTEXT t = text_with(last.string(), (root / "d3.ime").string());
    EXPECT_EQ(ime_dic_additional(t, 0), 0);
    EXPECT_NE(win_trace_contents().find(from_utf8("追加国語辞書が多すぎます\n")), std::string::npos);
    EXPECT_EQ(ime_dic_additional(t, 1), 4);  // one already in the table is still found
}

TEST_F(ImeDicTest, KanjiIndexOfTheMainDictionary) {
    write_dic(res / "dic1a.ime", "# comment\nﾋﾞ\t日\t0\nﾆﾎﾝ\t日本\t0\nｱｲ\t愛\t0\nﾆﾁ\t日\t0\nｶﾅ\tかな\t0\n");
    IMEDIC* m = ime_dic_main();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->kanjitext, nullptr);
    ASSERT_NE(m->kanjiindex, nullptr);
    std::string sorted = to_utf8(std::string(text_cstr(m->kanjitext), size_t(text_len(m->kanjitext))));
    // By the words' bytes (か 82A9, 愛 88A4, 日 93FA), equal words in file order.
    EXPECT_EQ(sorted, "# comment\nｶﾅ\tかな\t0\nｱｲ\t愛\t0\nﾋﾞ\t日\t0\nﾆﾁ\t日\t0\nﾆﾎﾝ\t日本\t0\n");
    auto slot = [](const std::string& utf8) {
        std::string b = from_utf8(utf8);
        unsigned lead = uint8_t(b[0]), trail = uint8_t(b[1]);
        return lead <= 0x9F ? (lead - 0x81) * 189 + (trail - 0x40) : (lead - 0xC1) * 189 + (trail - 0x40);
    };
    const char* kt = text_cstr(m->kanjitext);
    std::string hi = from_utf8("日"), ai = from_utf8("愛"), ka = from_utf8("か");
    EXPECT_EQ(std::string(kt + m->kanjiindex[slot("日")], 2), hi);
    EXPECT_EQ(std::string(kt + m->kanjiindex[slot("日")] - 3, 3), "\xCB\xDE\t");  // the first 日 line
    EXPECT_EQ(std::string(kt + m->kanjiindex[slot("愛")], 2), ai);
    EXPECT_EQ(std::string(kt + m->kanjiindex[slot("か")], 2), ka);
    EXPECT_EQ(m->kanjiindex[slot("本")], 0u);  // no word begins with it
}

TEST_F(ImeDicTest, LearnedWordsLiveWithTheText) {
    HTEXT t = text_with();
    EXPECT_EQ(tdic_ensure(t), 1);
    IMETEXTSTATE* st = ime_text_state(t, 0);
    ASSERT_NE(st, nullptr);
    IMEDIC* d = st->tdic;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->dflags, DD_TEXT);
    EXPECT_NE(d->readbucket, nullptr);
    EXPECT_EQ(tdic_ensure(t), 1);
    EXPECT_EQ(st->tdic, d);
    EXPECT_EQ(ime_dic_chain(t, 0), d);
    tdic_free(t);
    EXPECT_EQ(st->tdic, nullptr);
    EXPECT_EQ(tdic_ensure(nullptr), 0);
    // Freeing the text frees its state (the sanitizer checks).
    EXPECT_EQ(tdic_ensure(t), 1);
}

TEST_F(ImeDicTest, UserDictionaryPathAndReload) {
    HTEXT p = ime_userdic_path();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(fs::path(text_cstr(p)), cfg / "qk~dic.ime");
    text_free(p);
    ime_userdic_reload();
    EXPECT_EQ(ime_userdic(), nullptr);
    write_dic(cfg / "qk~dic.ime", "ﾜﾀｼ\t私\t0\n");
    ime_userdic_reload();
    IMEDIC* u = ime_userdic();
    ASSERT_NE(u, nullptr);
    ime_userdic_reload();
    EXPECT_EQ(ime_userdic(), u);  // reloaded in place
}

TEST_F(ImeDicTest, MatchWordTable) {
    struct Case {
        const char* text;
        const char* word;
        int want;
    } cases[] = {
        {"日本語です", "日本語", 6},
        {"日本", "日本語", 0},       // the text ends first
        {"ｶﾞｯｺｳへ", "ガッコウ", 5},  // half-width kana against the full-width word, marks apart
        {"ｶﾞｯｺｳ", "がっこう", 5},    // hiragana words match too
        {"ｶｯｺｳ", "ガッコウ", 0},     // the mark is missing
        {"ﾊﾟﾝ", "パン", 3},
        {"abcd", "abc", 3},
        {"abd", "abc", 0},
        {"\x01" "abc", "abc", 0},    // the marker without an analysis context
    };
    for (const Case& c : cases) {
        std::string text = from_utf8(c.text), word = from_utf8(c.word);
        if (c.text[0] == 1) text = c.text;
        DICENTRY e{};
        e.word = word.data();
        e.wordlen = uint8_t(word.size());
        EXPECT_EQ(dic_match_word(text.c_str(), &e, nullptr), c.want) << c.text << " / " << c.word;
    }
    EXPECT_EQ(dic_match_word("abc", nullptr, nullptr), 0);
}

TEST_F(ImeDicTest, WordReadingsLongestFirst) {
    write_dic(res / "dic1a.ime", "ﾆﾎﾝ\t日本\t0\nﾆﾎﾝｺﾞ\t日本語\t0\nﾆｯﾎﾟﾝ\t日本\t0\nﾆﾁｼﾞ\t日時\t0\nﾎﾝ\t本\t0\n");
    HTEXT t = text_with();
    std::string at = from_utf8("日本語が");
    HTEXT r = ime_word_readings(t, at.c_str());
    ASSERT_NE(r, nullptr);
    std::string got = to_utf8(std::string(text_cstr(r), size_t(text_len(r))));
    // Equal words have no fixed order in the word array: the two readings of 日本 either way.
    EXPECT_TRUE(got == "6\t日本語\tニホンゴ\n4\t日本\tニホン\n4\t日本\tニッポン\n" ||
                got == "6\t日本語\tニホンゴ\n4\t日本\tニッポン\n4\t日本\tニホン\n")
        << got;
    text_free(r);
    std::string none = from_utf8("日曜");
    EXPECT_EQ(ime_word_readings(t, none.c_str()), nullptr);
}

// Lookups on other threads walk the main dictionary while the refresh reloads it in place: the
// old contents stay until no lookup is inside them (the sanitizer sees any use after free).
TEST_F(ImeDicTest, ReloadWaitsForLookupsOnOtherThreads) {
    std::string lines;
    for (int i = 0; i < 200; i++) lines += "ﾆﾎﾝ\t日本\t0\nﾆﾎﾝｺﾞ\t日本語\t0\n";
    write_dic(res / "dic1a.ime", lines);
    HTEXT t = text_with();
    ASSERT_NE(ime_dic_main(), nullptr);
    std::string at = from_utf8("日本語が");
    std::atomic<bool> stop{false};
    std::atomic<int> found{0};
    std::vector<std::thread> readers;
    for (int k = 0; k < 3; k++)
        readers.emplace_back([&] {
            while (!stop) {
                HTEXT r = ime_word_readings(t, at.c_str());
                if (r) found++;
                text_free(r);
            }
        });
    for (int round = 0; round < 6; round++) {
        lines += "ﾆﾎﾝ\t日本\t0\n";  // a new size, so the file counts as changed
        write_dic(res / "dic1a.ime", lines);
        filetest_shift_mtime(res / "dic1a.ime", round + 1);
        ime_dic_refresh();
    }
    stop = true;
    for (std::thread& r : readers) r.join();
    HTEXT r = ime_word_readings(t, at.c_str());
    ASSERT_NE(r, nullptr);
    std::string got = to_utf8(std::string(text_cstr(r), size_t(text_len(r))));
    EXPECT_EQ(got.substr(0, got.find('\n') + 1), "6\t日本語\tニホンゴ\n");
    text_free(r);
    EXPECT_EQ(size_t(text_len(ime_dic_main()->text)), from_utf8(lines).size());  // the last file's
    ASSERT_NE(ime_dic_main()->kanjiindex, nullptr);  // rebuilt with the reload
}

TEST_F(ImeDicTest, SymbolCountOfTheCaretParagraph) {
    HTEXT t = text_with();
    t->ltattr = 1;
    std::string body = from_utf8("、、あ、、、\n、");
    std::string digits;
    for (int i = 0; i < 150; i++) digits += "1a";
    body += from_utf8("123と４５三百\n") + digits + "\n";
    text_insert(t, body.c_str(), 0);
    text_linetabinit(t);
    text_setcur(t, 0);
    uint32_t comma = 0x8141;
    EXPECT_EQ(ime_symbol_count(t, comma), 3);  // five in the paragraph
    EXPECT_EQ(ime_symbol_count(t, 'a'), 0);    // letters are no symbols
    EXPECT_EQ(ime_symbol_count(t, 0x8240), 0);
    text_setcur(t, int64_t(from_utf8("、、あ、、、\n").size()));
    EXPECT_EQ(ime_symbol_count(t, comma), 1);
    EXPECT_EQ(ime_symbol_count(t, 0), 1);  // runs of ASCII digits
    EXPECT_EQ(ime_symbol_count(t, 1), 1);  // full-width digits
    EXPECT_EQ(ime_symbol_count(t, 2), 0);
    EXPECT_EQ(ime_symbol_count(t, 3), 1);  // 三百
    text_setcur(t, text_len(t) - 2);
    EXPECT_EQ(ime_symbol_count(t, 0), 99);
    t->ltattr = 0;
    EXPECT_EQ(ime_symbol_count(t, 0), 0);  // without the analysis option nothing is counted
    t->ltattr = 1;
}

TEST_F(ImeDicTest, FirstRunSetUpBuildsTheCaches) {
    write_dic(res / "dic1a.ime", "ﾆﾎﾝ\t日本\t0\n");
    write_dic(res / "dic2a.ime", "ﾊ\tは\t9\n");
    write_dic(res / "dic3a.ime", "ﾏﾙ\t○\t0\n");
    write_dic(res / "dic4a.ime", "ﾄｳｷｮｳ\t東京\t0\n");
    cfg_sys_reset();
    EXPECT_EQ(app_setup(SETUP_START), 1);
    for (const char* n : {"dic1a.idx", "dic2a.idx", "dic3a.idx", "dic4a.idx"})
        EXPECT_TRUE(fs::is_regular_file(cfg / n)) << n;
    EXPECT_NE(ime_dic_alt(), nullptr);
    EXPECT_NE(ime_dic_suffix(), nullptr);
}

}  // namespace
