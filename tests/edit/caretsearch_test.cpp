// The search text taken at the caret: the selection within a line, the word around the
// cursor, the name before a call's arguments, a phrase of the search history; what each
// caller id writes into the conditions record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/id.h"
#include "text/recfield.h"
#include "edit/caretsearch.h"
#include "edit/vcmdsearch.h"
#include "edit/vcmdserve.h"
#include "edit/sel.h"
#include "frame/hist.h"
#include "markup/cond.h"
#include "settings/cfg.h"
#include "tests/base/tmphome.h"
#include "tests/edit/editfixture.h"
#include "text/text.h"
#include "view/viewkind.h"
#include "view/smartroads.h"

using namespace edittest;
namespace fs = std::filesystem;

namespace {

class CaretSearchTest : public EditTest {
protected:
    fs::path root;
    HTEXT cond = nullptr;

    void SetUp() override {
        EditTest::SetUp();
        root = testhome::make("caretsearch");
        cond = text_new();
        cond->kind = 2;
    }
    void TearDown() override {
        text_free(cond);
        search_cond_free();
        // The completion popup a request opened goes before the fonts its list measured with.
        if (qin_pop.popup && IsWindow(qin_pop.popup)) DestroyWindow(qin_pop.popup);
        EditTest::TearDown();
        path_cleanup();
        cfg_cleanup();
        fs::remove_all(root);
    }
    void history(const std::string& bytes) {
        HTEXT c = cfg_folder_current();
        ASSERT_NE(c, nullptr);
        fs::path cfg = std::string(text_cstr(c), size_t(text_len(c)));
        text_free(c);
        fs::create_directories(cfg);
        char name[16] = {};
        id_name(HIST_SEARCH, name);
        std::ofstream(cfg / (std::string("id") + name + ".hst"), std::ios::binary) << bytes;
    }
    std::string find() const {
        int64_t n = 0;
        const char* s = rec_getraw(cond, SCF_FIND, &n);
        return s ? std::string(s, size_t(n)) : "<none>";
    }
    std::string record() const { return text_of(cond); }
    static std::pair<int64_t, int64_t> range(HVIEW v) {
        int64_t a = -1, b = -1;
        vcmd_search_range(v, &a, &b);
        return {a, b};
    }
};

TEST_F(CaretSearchTest, TheSelectionWithinItsLineElseTheWordAtTheCursor) {
    HVIEW v = edit_view("  alpha beta\r\ngamma delta\r\n");
    // A selection inside one line, leading blanks and all; its extending bits become 1.
    sel_set_range(v, 7, 0);
    v->sel.flags &= uint16_t(~SELF_EXTEND);
    ASSERT_EQ(vcmd_search_from_caret(cond, v, 0), 1);
    EXPECT_EQ(find(), "  alpha");
    EXPECT_EQ(range(v), std::make_pair(int64_t(0), int64_t(7)));
    EXPECT_EQ(v->sel.flags & SELF_EXTEND, 1);
    // Across two lines: the word at the cursor (the caret, in "gamma") instead.
    sel_set_range(v, 18, 9);
    ASSERT_EQ(vcmd_search_from_caret(cond, v, 0), 1);
    EXPECT_EQ(find(), "gamma");
    EXPECT_EQ(range(v), std::make_pair(int64_t(14), int64_t(19)));
    sel_clear(v);
    // Behind a word at the line end, and at the very end of the text.
    go(v, 12);
    ASSERT_EQ(vcmd_search_from_caret(cond, v, 0), 1);
    EXPECT_EQ(find(), "beta");
    HVIEW w = edit_view("omega");
    go(w, 5);
    ASSERT_EQ(vcmd_search_from_caret(cond, w, 0), 1);
    EXPECT_EQ(find(), "omega");
    // The hover tip's word is at the cursor its caller set, not at the caret.
    go(v, 0);
    text_setcur(v->text, 21);
    ASSERT_EQ(vcmd_search_from_caret(cond, v, CSEARCH_HOVER), 1);
    EXPECT_EQ(find(), "delta");
    // Forgetting empties the range.
    vcmd_search_range_forget(v);
    EXPECT_EQ(range(v), std::make_pair(int64_t(0), int64_t(0)));
}

TEST_F(CaretSearchTest, TheCallFormTakesTheNameBeforeTheArgumentsAndKeepsTheCursor) {
    struct Case {
        const char* line;
        int64_t cursor;
        const char* name;  // null: nothing taken
    } cases[] = {
        {"x = foo(bar(1), g(2)) + 1", 21, "foo"},  // right after the call's ")"
        {"x = foo(bar(1), g(2)) + 1", 20, "g"},     // after the inner one
        {"foo(a) ", 7, nullptr},                    // not after ")": the blank there
        {"foo(a)", 6, "foo"},
        {"a) b)", 5, "a"},                           // no "(" opens it: the word at the line start
        {"n) f(y)", 7, "f"},
    };
    for (const Case& c : cases) {
        HVIEW v = edit_view(std::string("first\r\n") + c.line + "\r\n");
        go(v, 7 + c.cursor);
        rec_setint(cond, SCF_FFINDM, 99);
        int r = vcmd_search_from_caret(cond, v, CSEARCH_CALL);
        EXPECT_EQ(text_getcur(v->text), 7 + c.cursor) << c.line;
        if (!c.name) {
            EXPECT_EQ(r, 0) << c.line;
            continue;
        }
        ASSERT_EQ(r, 1) << c.line;
        EXPECT_EQ(find(), c.name) << c.line;
        auto [a, b] = range(v);
        EXPECT_EQ(std::string(text_cstr(v->text) + a, size_t(b - a)), c.name);
        EXPECT_EQ(rec_getint(cond, SCF_RANGE_START), a) << c.line;
        EXPECT_EQ(rec_getint(cond, SCF_RANGE_END), b) << c.line;
        EXPECT_EQ(rec_getint(cond, SCF_FFINDM), 99) << "the call form sets no mode";
        EXPECT_EQ(rec_getint(cond, SCF_ADVANCED), 0);
    }
}

TEST_F(CaretSearchTest, BlanksGiveNothingAndLeaveTheRecordAlone) {
    HVIEW v = edit_view("word\r\n\r\n \t \r\nend");
    rec_setraw(cond, SCF_FIND, "old");
    rec_setint(cond, SCF_ADVANCED, 7);
    const std::string before = record();
    for (int64_t at : {6, 8, 9, 11}) {
        go(v, at);
        for (uint32_t id : {0u, uint32_t(CSEARCH_REFER), uint32_t(CSEARCH_CALL), uint32_t(CSEARCH_IMMEDIATE)})
            EXPECT_EQ(vcmd_search_from_caret(cond, v, id), 0) << at << " " << id;
    }
    // A selection of blanks only.
    sel_set_range(v, 11, 8);
    EXPECT_EQ(vcmd_search_from_caret(cond, v, 0), 0);
    EXPECT_EQ(record(), before);
}

TEST_F(CaretSearchTest, EachIdWritesItsModeFlagsAndRange) {
    struct Case {
        uint32_t id;
        int dockind;
        int advanced, mode, flags;  // 7: left as it was
        bool rangefields;
    } cases[] = {
        {0, 0, 7, 7, 7, false},
        {CSEARCH_TEXT_ONLY, 0, 7, 7, 7, false},
        {CSEARCH_HOVER, 0, 7, 7, 7, false},
        {CSEARCH_REFER, 0, 0, int(SMODE_WORD), 0x20100, false},
        {CSEARCH_OVERVIEW, 0, 0, 0, 256, false},
        {CSEARCH_LIST, 0, 0, int(SMODE_WORD), 0x20000, false},
        {12345, 0, 0, 7, 7, false},
        {CSEARCH_IMMEDIATE, 0, 0, int(SMODE_WORD), 0x20100, true},
        {CSEARCH_IMMEDIATE, 13, 0, int(SMODE_WORD), 0x20000, true},
        {CSEARCH_CALL, 0, 0, 7, 7, true},
    };
    for (const Case& c : cases) {
        HVIEW v = edit_view("say hello_2 now\r\n");
        v->text->dockind = uint8_t(c.dockind);
        text_cstr(v->text);
        go(v, 6);
        text_empty(cond, 0);
        for (uint32_t f : {SCF_ADVANCED, SCF_FFINDM, SCF_FFIND}) rec_setint(cond, f, 7);
        ASSERT_EQ(vcmd_search_from_caret(cond, v, c.id), 1) << c.id;
        EXPECT_EQ(find(), "hello_2") << c.id;
        EXPECT_EQ(rec_getint(cond, SCF_ADVANCED), c.advanced) << c.id;
        EXPECT_EQ(rec_getint(cond, SCF_FFINDM), c.mode) << c.id;
        EXPECT_EQ(rec_getint(cond, SCF_FFIND), c.flags) << c.id;
        EXPECT_EQ(rec_getraw(cond, SCF_RANGE_START, nullptr) != nullptr, c.rangefields) << c.id;
        if (c.rangefields) {
            EXPECT_EQ(rec_getint(cond, SCF_RANGE_START), 4);
            EXPECT_EQ(rec_getint(cond, SCF_RANGE_END), 11);
        }
    }
}

TEST_F(CaretSearchTest, ASearchedJapanesePhraseComesBackWhole) {
    history(sjis("別の語\t0\r\nきょうは\t256\r\n東京都\t0\r\n"));
    const std::string line = sjis("あしたときょうはいい。東京都へ、京都へ。") + "\r\n";
    HVIEW v = edit_view(line);
    auto at = [&](const char* utf8) { return int64_t(line.find(sjis(utf8))); };
    struct Case {
        int64_t cursor;
        const char* taken;  // null: nothing
    } cases[] = {
        {at("うは"), "きょうは"},  // inside the phrase
        {at("きょう"), "きょうは"},  // at its first character
        {at("は"), "きょうは"},      // at its last
        {at("した"), nullptr},       // hiragana no entry covers
        {at("京都へ、京"), "東京都"},  // a kanji inside the searched name
        {at("京都へ。"), nullptr},     // the same kanji where the entry does not stand
    };
    for (const Case& c : cases) {
        if (c.cursor < 0) continue;
        go(v, c.cursor);
        rec_setraw(cond, SCF_FIND, "none");
        int r = vcmd_search_from_caret(cond, v, CSEARCH_REFER);
        if (!c.taken) {
            EXPECT_EQ(r, 0) << c.cursor;
            EXPECT_EQ(find(), "none");
            continue;
        }
        ASSERT_EQ(r, 1) << c.cursor;
        EXPECT_EQ(find(), sjis(c.taken)) << c.cursor;
        auto [a, b] = range(v);
        EXPECT_EQ(a, int64_t(line.find(sjis(c.taken), size_t(std::max<int64_t>(0, c.cursor - 8)))));
        EXPECT_EQ(b - a, int64_t(sjis(c.taken).size()));
    }
    // The matcher itself: a character no entry holds.
    EXPECT_EQ(vcmd_search_history_match(v, text_posptr(v->text, at("あ"))), 0);
    EXPECT_EQ(vcmd_search_history_match(v, nullptr), 0);
}

TEST_F(CaretSearchTest, TheAsciiWordTestLooksAtTheCharacterAndTheOneBefore) {
    HVIEW v = edit_view(sjis("ab+ あ_x\r\n$"));
    HTEXT t = v->text;
    struct Case {
        int64_t pos;
        int expect;
    } cases[] = {{0, 1}, {2, 1}, {3, 0}, {4, 0}, {6, 1}, {7, 1}, {8, 1}, {9, 0}, {10, 1}, {11, 1}};
    for (const Case& c : cases) EXPECT_EQ(vcmd_at_word_class(t, text_posptr(t, c.pos)), c.expect) << c.pos;
    EXPECT_EQ(vcmd_at_word_class(t, nullptr), 0);
    EXPECT_EQ(vcmd_at_word_class(nullptr, text_posptr(t, 0)), 0);
}

TEST_F(CaretSearchTest, CompletionNeedsAnEditorViewWithAWord) {
    HVIEW v = edit_view("word");
    go(v, 2);
    HTEXT g = search_get_cond();
    ASSERT_NE(g, nullptr);
    rec_setraw(g, SCF_FIND, "before");
    v->kind = int32_t(VIEWKIND_FIELD);
    EXPECT_EQ(vcmd_complete_word(v, 0), 0);
    int64_t n = 0;
    const char* s = rec_getraw(g, SCF_FIND, &n);
    EXPECT_EQ(std::string(s ? s : "", size_t(n)), "before") << "a field takes no word";
    v->kind = 0;
    vcmd_complete_word(v, 0);
    s = rec_getraw(g, SCF_FIND, &n);
    EXPECT_EQ(std::string(s ? s : "", size_t(n)), "word");
    EXPECT_EQ(rec_getint(g, SCF_FFIND), 0x20100);
    EXPECT_EQ(vcmd_complete_word(nullptr, 2), 0);
}

// Completion is smart input's: without its roads the editor starts no request; with them the
// request starts, and each of its commands goes to its one procedure.
TEST_F(CaretSearchTest, CompletionAndItsCommandsGoThroughSmartInput) {
    HVIEW v = edit_view("word");
    go(v, 2);
    const SMARTROADS kept = smart_roads;
    smart_roads = {};
    EXPECT_EQ(vcmd_complete_word(v, 2), 0);
    EXPECT_EQ(uint32_t(v->qincollect), 0u);
    EXPECT_EQ(qin_pop.popup, nullptr);
    smart_roads = kept;
    EXPECT_EQ(vcmd_complete_word(v, 2), 1);
    const VCMDSERVE proc = vcmd_server(568803388);
    ASSERT_NE(proc, nullptr);
    for (uint32_t id :
         {568789173u, 568789245u, uint32_t(VCMD_SCHREF), uint32_t(VCMD_SYMBOLS), 1157818331u, 1115834800u})
        EXPECT_EQ(vcmd_server(id), proc) << id;
}

}  // namespace
