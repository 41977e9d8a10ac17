// Overview commands and the bulk edit in a headless view: the keyword taken from the caret, the
// words of the caret's line as alternatives, options and rebuilding, collapse and expand around
// an isolated match, and the bulk edit (refused until armed, replicated at every occurrence,
// shifted by other edits, dropped when cut into, one occurrence removed).
#include "search/ovwcmd.h"

#include <gtest/gtest.h>

#include <string>

#include "text/recfield.h"
#include "edit/searchroads.h"
#include "edit/typed.h"
#include "markup/synhl.h"
#include "markup/synrule.h"
#include "search/blkcmd.h"
#include "search/blkscan.h"
#include "markup/cond.h"
#include "search/find.h"
#include "view/ovw.h"
#include "search/ovwbuild.h"
#include "tests/search/ovwfixture.h"
#include "text/search.h"
#include "text/undo.h"

using namespace layouttest;
using ovwtest::shown;

namespace {

std::string bytes(HVIEW v) { return std::string(text_cstr(v->text), size_t(text_len(v->text))); }

}  // namespace

class OvwCmdTest : public ovwtest::OvwViewTest {
protected:
    HVIEW doc(const std::string& text, uint16_t word = 2) { return OvwViewTest::doc(text, word); }
    // A keyword overview of the word.
    OVWSTATE* keyword(HVIEW v, const char* word) { return build(v, OVW_KEYWORD, word); }
};

TEST_F(OvwCmdTest, KeywordFromTheCaret) {
    HVIEW v = doc("int count;\ncount = 1;\nx = 2;\nrecount;\n");
    text_setcur(v->text, 6);  // inside "count"
    EXPECT_EQ(ovw_block_command(v, OVW_CMD_COLLAPSE), 1);
    ASSERT_TRUE(v->ovw);
    EXPECT_EQ(std::string(v->ovw->pattern_str), "count");
    EXPECT_EQ(v->ovw->search_flags, uint32_t(SRCH_WORD));
    EXPECT_EQ(std::string(rec_gettext(cond, SCF_FIND)).substr(0, 5), "count");
    EXPECT_EQ(shown(v), "..xx.");  // whole words: not "recount"
    EXPECT_EQ(v->ovw->kw_count, 2);
}

TEST_F(OvwCmdTest, KeywordFromTheFoundMatch) {
    // The match the last find marked beats the word at the caret: its highlight, or the selection
    // a find made of it. The conditions' flags come without the backward bit.
    rec_setint(cond, SCF_FFIND, int32_t(SRCH_WORD | SRCH_BACKWARD));
    for (bool selected : {false, true}) {
        HVIEW v = doc("int count;\ncount = 1;\nx = 2;\n");
        if (selected) {
            search_mark_match(v, 14, 4, 4);
            ASSERT_TRUE(v->selmode);
        } else {
            v->cb.hlpos = 14;
            v->cb.hllen = 4;
        }
        text_setcur(v->text, 12);
        OVWSTATE* o = ovw_new_keyword(v, 0);
        ASSERT_TRUE(o);
        ovw_release(v);
        v->ovw = o;
        EXPECT_EQ(std::string(o->pattern_str), "nt =") << selected;
        EXPECT_EQ(o->search_flags, uint32_t(SRCH_WORD)) << selected;
        v->cb.hllen = 0;
    }
}

TEST_F(OvwCmdTest, LineWordsAreAlternatives) {
    // On a kanji of a text without blocks: the one-byte words of the caret's line.
    HVIEW v = doc("\x8A\xBF alpha beta\nbeta here\nnone\n", 0);
    text_setcur(v->text, 0);
    ovw_block_command(v, OVW_CMD_COLLAPSE);
    ASSERT_TRUE(v->ovw);
    EXPECT_EQ(std::string(v->ovw->pattern_str), "alpha beta");
    EXPECT_TRUE(v->ovw->search_flags & SRCH_AND);
    EXPECT_EQ(shown(v), "..x.");
    // Neither word outside the line: the first word alone.
    HVIEW w = doc("\x8A\xBF alpha beta\nnone\n", 0);
    text_setcur(w->text, 0);
    ovw_block_command(w, OVW_CMD_COLLAPSE);
    ASSERT_TRUE(w->ovw);
    EXPECT_EQ(std::string(w->ovw->pattern_str), "alpha");
    EXPECT_FALSE(w->ovw->search_flags & SRCH_AND);
}

TEST_F(OvwCmdTest, SplitOptionRebuildsAndCollapseExpandContext) {
    std::string text;
    for (int i = 1; i <= 15; i++) text += (i == 8 ? "key line\n" : "line " + std::to_string(i) + "\n");
    HVIEW v = doc(text);
    keyword(v, "key");
    EXPECT_EQ(shown(v), "xxxxxxx.xxxxxxx.");
    text_setcur(v->text, text.find("key"));
    // Expand shows five lines around the isolated match; collapse hides them again.
    ovw_block_command(v, OVW_CMD_EXPAND);
    EXPECT_EQ(shown(v), "xx...........xx.");
    ovw_block_command(v, OVW_CMD_COLLAPSE);
    EXPECT_EQ(shown(v), "xxxxxxx.xxxxxxx.");
    // Split mode 2 rebuilds with the match on a row of its own.
    ovw_block_command(v, OVW_CMD_OPT_SPLIT2);
    EXPECT_EQ(v->ovw->split_mode, 2u);
    EXPECT_EQ(row(v, 8), "key");
    ovw_block_command(v, OVW_CMD_OPT_WHOLE);
    EXPECT_EQ(v->ovw->split_mode, 0u);
    EXPECT_EQ(rec_getint(cond, SCF_BDVF) & 6, 0);
}

TEST_F(OvwCmdTest, BulkEditReplicatesOnceArmed) {
    HVIEW v = doc("abc x\nabc\ny abc\nz\nabc abc\n");
    OVWSTATE* o = keyword(v, "abc");
    ASSERT_EQ(o->kw_count, 5);
    text_setcur(v->text, 13);  // inside the third occurrence, after "a"
    EXPECT_EQ(view_edit_permit(v, 0), 0);  // refused until the timer arms it
    EXPECT_EQ(ovw_bulk_edit(v, "Q", 0), 0);
    EXPECT_EQ(ovw_bulk_arm(v), 1);
    EXPECT_NE(view_edit_permit(v, 0), 0);
    EXPECT_EQ(ovw_bulk_edit(v, "Q", 0), 1);
    EXPECT_EQ(bytes(v), "aQbc x\naQbc\ny aQbc\nz\naQbc aQbc\n");
    EXPECT_EQ(text_getcur(v->text), 16);  // right after the typed character
    EXPECT_EQ(o->same_len, 4);
    EXPECT_EQ(std::string(o->pattern_str), "aQbc");
    // Deleting at an occurrence's end deletes nothing through the bulk edit.
    text_setcur(v->text, 4);
    EXPECT_EQ(ovw_bulk_edit(v, nullptr, 1), 0);
    // Deleting inside deletes in all of them.
    text_setcur(v->text, 1);
    EXPECT_EQ(ovw_bulk_edit(v, nullptr, 1), 1);
    EXPECT_EQ(bytes(v), "abc x\nabc\ny abc\nz\nabc abc\n");
}

// Without the feature's answers (a build that leaves search out) the editor gives its own: typing
// inside an armed occurrence inserts once, and a brace block's first line shows no fold mark.
TEST_F(OvwCmdTest, WithoutTheFeatureTypingInsertsOnceAndBlocksShowNoFold) {
    HVIEW v = doc("abc {\nabc\n}\n");
    ASSERT_EQ(keyword(v, "abc")->kw_count, 2);
    ovw_bulk_arm(v);
    EXPECT_EQ(ovw_row_can_fold(v, view_line(v, 1, 0)), 1);
    const SEARCHROADS kept = search_roads;
    search_roads = SEARCHROADS{};
    caret_set_textpos(v, 1);
    vcmd_insert_typed(v, "Q", 0);
    EXPECT_EQ(bytes(v), "aQbc {\nabc\n}\n");
    EXPECT_EQ(ovw_row_can_fold(v, view_line(v, 1, 0)), 0);
    search_roads = kept;
}

TEST_F(OvwCmdTest, OneUndoTakesBackEveryOccurrence) {
    HVIEW v = doc("abc x\nabc\ny abc\n");
    undo_new(v->text);
    OVWSTATE* o = keyword(v, "abc");
    ASSERT_EQ(o->kw_count, 3);
    ovw_bulk_arm(v);
    text_setcur(v->text, 1);
    ASSERT_EQ(ovw_bulk_edit(v, "QQ", 0), 1);
    ASSERT_EQ(bytes(v), "aQQbc x\naQQbc\ny aQQbc\n");
    EXPECT_EQ(undo_steptext(v->text, nullptr, 0), 1);
    EXPECT_EQ(bytes(v), "abc x\nabc\ny abc\n");
    EXPECT_EQ(undo_can(v->text, 0), 0);
}

TEST_F(OvwCmdTest, OtherEditsShiftOrDropTheOccurrences) {
    HVIEW v = doc("abc\nabc\nabc\n");
    OVWSTATE* o = keyword(v, "abc");
    ovw_bulk_arm(v);
    // An insertion before the second occurrence shifts it and those after (the text's change
    // notice reaches the overview).
    text_setcur(v->text, 4);
    text_insert(v->text, "zz", 0);
    EXPECT_EQ(o->kw_pos[1], 6u);
    // A deletion that cuts into the first occurrence drops it.
    text_setcur(v->text, 1);
    text_delete(v->text, 1);
    ASSERT_EQ(o->kw_count, 2);
    EXPECT_EQ(o->kw_pos[0], 5u);
    text_setcur(v->text, 5);
    EXPECT_EQ(ovw_bulk_edit(v, "_", 0), 1);
    EXPECT_EQ(bytes(v), "ac\nzz_abc\n_abc\n");
    // Removing the occurrence at the caret leaves the other one editable.
    EXPECT_EQ(ovw_keyword_remove(v, 7), 1);
    ASSERT_EQ(o->kw_count, 1);
    text_setcur(v->text, 10);
    EXPECT_EQ(ovw_bulk_edit(v, "-", 0), 1);
    EXPECT_EQ(bytes(v), "ac\nzz_abc\n-_abc\n");
    EXPECT_EQ(ovw_keyword_remove(v, 0), 0);  // nothing on that line
}
