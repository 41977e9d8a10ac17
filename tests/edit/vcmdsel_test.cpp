// Selection and clipboard commands: each returns its id with one command-done event; the
// selections they start, what copy, cut and delete take without a selection in lists and
// property lists, pastes in the index view and into colour items, and the copies as shown.
#include <gtest/gtest.h>

#include "edit/clip.h"
#include "edit/filter.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdsel.h"
#include "edit/vcmdunit.h"
#include "frame/AppDelegate.h"
#include "host/clip.h"
#include "platform/platform.h"
#include "tests/edit/cmdfixture.h"
#include "text/textstr.h"
#include "ui/tip.h"
#include "view/viewkind.h"

using namespace edittest;

namespace {

constexpr uint32_t CLEAR = VCMD_CLEAR;

class SelCmdTest : public CommandTest {
protected:
    static std::string board() {
        auto b = pf::headless()->pasteboard();
        auto it = b.find(pf::Pasteboard::kString);
        return it == b.end() ? "<none>" : it->second;
    }
    static void set_board(const std::string& s) { pf::headless()->setPasteboard({{pf::Pasteboard::kString, s}}); }
};

}  // namespace

TEST_F(SelCmdTest, EachCommandAnswersItsIdAndReportsOnce) {
    const uint32_t SWAP = VCMD_SEL_SWAP, SHIFT_R = VCMD_RIGHTS;
    struct Case {
        const char* name;
        std::string text;
        int64_t at;
        std::vector<uint32_t> before;
        uint32_t id;
        uint32_t mode;       // the selection mode afterwards
        std::string board;   // the clipboard's plain string afterwards
        std::string after;   // the text afterwards
        int64_t caret;
    } cases[] = {
        {"SELALL", "ab\ncd", 1, {}, VCMD_SELALL, SELMODE_ALL, "<none>", "ab\ncd", 1},
        {"22839871", "ab\ncd", 1, {}, VCMD_SELALL2, SELMODE_ALL, "<none>", "ab\ncd", 1},
        {"24816", "ab\ncd", 1, {}, 24816, SELMODE_CHAR, "<none>", "ab\ncd", 1},
        {"1157831186", "ab\ncd", 1, {}, 1157831186, SELMODE_LINE, "<none>", "ab\ncd", 1},
        {"SELLU", "ab\ncd", 1, {}, VCMD_SELLU, SELMODE_LINE_INCL, "<none>", "ab\ncd", 1},
        {"32162130", "ab\ncd", 1, {}, 32162130, SELMODE_PARA, "<none>", "ab\ncd", 1},
        {"893399", "ab\ncd", 1, {}, 893399, SELMODE_WORD, "<none>", "ab\ncd", 1},
        {"1157840114", "ab\ncd", 1, {}, 1157840114, SELMODE_PHRASE, "<none>", "ab\ncd", 1},
        {"SELLC", "ab\ncd", 1, {}, VCMD_SELLC, SELMODE_AUTO_LINE, "<none>", "ab\ncd", 1},
        {"32162354", "ab\ncd", 1, {}, 32162354, SELMODE_AUTO_PARA, "<none>", "ab\ncd", 1},
        {"1157818452", "ab\ncd", 1, {}, 1157818452, SELMODE_BOX, "<none>", "ab\ncd", 1},
        {"1157822463 ends a selection", "ab\ncd", 1, {24816}, 1157822463, 0, "<none>", "ab\ncd", 1},
        {"a second set ends the selection", "ab\ncd", 1, {24816}, 893399, 0, "<none>", "ab\ncd", 1},
        {"32063094", "ab\ncd", 1, {}, 32063094, SELMODE_CHAR_CELL, "<none>", "ab\ncd", 1},
        {"33005884", "ab\ncd", 1, {}, 33005884, SELMODE_WORD, "<none>", "ab\ncd", 1},
        {"32484749", "ab\ncd", 1, {}, 32484749, SELMODE_LINE_INCL, "<none>", "ab\ncd", 1},
        {"32661145", "ab\ncd", 1, {}, 32661145, SELMODE_PARA_INCL, "<none>", "ab\ncd", 1},
        {"22839870 starts afresh over a selection", "ab\ncd", 1, {24816}, 22839870, SELMODE_PARA_INCL, "<none>",
         "ab\ncd", 1},
        {"627268080 swaps the ends", "abcd", 1, {24816, VCMD_RIGHT, VCMD_RIGHT}, SWAP, SELMODE_CHAR, "<none>", "abcd",
         1},
        {"627268080 after a Shift move: the move's selection ended first", "abcd", 1, {SHIFT_R}, SWAP, 0, "<none>",
         "abcd", 2},
        {"627268080 without a selection", "abcd", 1, {}, SWAP, 0, "<none>", "abcd", 1},
        {"969377240 over a selection", "ab\ncd", 0, {SHIFT_R}, VCMD_MULTI_INPUT, SELMODE_CHAR, "<none>", "ab\ncd", 1},
        {"209440524", "ab\r\ncd", 1, {}, VCMD_COPY_ALL, 0, "ab\ncd", "ab\r\ncd", 1},
        {"COPYW", "ab cd", 4, {}, VCMD_COPYW, 0, "cd", "ab cd", 4},
        {"5760336", "ab\ncd\n", 4, {}, VCMD_COPY_DISPLINE, 0, "cd\n", "ab\ncd\n", 4},
        {"5760340", "ab\r\ncd\r\n", 1, {}, VCMD_COPY_LINE, 0, "ab\n", "ab\r\ncd\r\n", 1},
        {"207372100", "abcdefgh", 0, {VCMD_SELALL}, VCMD_COPY_SHOWN, SELMODE_ALL, "abcd\nefgh\n", "abcdefgh", 0},
        {"565494", "abcdefgh", 0, {VCMD_SELALL}, VCMD_HARD_WRAP, SELMODE_CHAR, "<none>", "abcd\r\nefgh\r\n", 12},
        {"1157816740", "ab", 0, {}, VCMD_COPY_ALT, 0, "<none>", "ab", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vcmd_exec_opts = {};
        pf::headless()->setPasteboard({});
        HVIEW v = doc(c.text, 32);
        go(v, c.at);
        for (uint32_t id : c.before) vcmd_exec(v, id);
        events.clear();
        EXPECT_EQ(vcmd_exec(v, c.id), c.id);
        EXPECT_EQ(event_values(VEV_COMMAND_DONE), std::vector<int64_t>{int64_t(c.id)});
        EXPECT_EQ(v->selmode, c.mode);
        EXPECT_EQ(board(), c.board);
        EXPECT_EQ(text_of(v->text), c.after);
        EXPECT_EQ(caret_offset(v), c.caret);
        EXPECT_EQ(v->cb.nest, 0);
    }
}

TEST_F(SelCmdTest, SwapPutsTheAnchorWhereTheCaretWas) {
    HVIEW v = doc("abcdef");
    go(v, 1);
    vcmd_exec(v, 24816);
    for (int i = 0; i < 3; i++) vcmd_exec(v, VCMD_RIGHT);
    ASSERT_EQ(caret_offset(v), 4);
    vcmd_exec(v, VCMD_SEL_SWAP);
    EXPECT_EQ(caret_offset(v), 1);
    EXPECT_EQ(sel_start(v), 1);
    EXPECT_EQ(sel_end(v), 4);
    EXPECT_EQ(v->sel.anchor, 4u);
    // Once more, and the ends are back.
    vcmd_exec(v, VCMD_SEL_SWAP);
    EXPECT_EQ(caret_offset(v), 4);
    EXPECT_EQ(v->sel.anchor, 1u);
    vcmd_exec(v, VCMD_COPY);
    EXPECT_EQ(board(), "bcd");
}

TEST_F(SelCmdTest, MultiLineInputNeedsARange) {
    HVIEW v = doc("ab\ncd\n");
    go(v, 1);
    tip_reset();
    int before = tip_printf_calls();
    EXPECT_EQ(vcmd_exec(v, VCMD_MULTI_INPUT), VCMD_MULTI_INPUT);
    EXPECT_EQ(tip_printf_calls() - before, 1);
    EXPECT_EQ(v->mlinput, 0u);
    EXPECT_EQ(v->selmode, 0u);
    EXPECT_EQ(text_of(v->text), "ab\ncd\n");

    // On over a selection, off again; a flag left without a selection is only cleared.
    vcmd_exec(v, VCMD_DOWNS);
    vcmd_exec(v, VCMD_MULTI_INPUT);
    EXPECT_EQ(v->mlinput, 1u);
    EXPECT_EQ(v->sel.flags & SELF_EXTEND, 1);
    vcmd_exec(v, VCMD_MULTI_INPUT);
    EXPECT_EQ(v->mlinput, 0u);
    sel_clear(v);
    v->mlinput = 1;
    before = tip_printf_calls();
    vcmd_exec(v, VCMD_MULTI_INPUT);
    EXPECT_EQ(v->mlinput, 0u);
    EXPECT_EQ(tip_printf_calls(), before);
}

TEST_F(SelCmdTest, ClearNeverTouchesTheClipboard) {
    struct Case {
        const char* name;
        bool copyline, wholelines, select;
        std::string after;
    } cases[] = {
        {"a selection", false, false, true, "ad\r\nef\r\n"},
        {"the copy-the-line option", true, false, false, "ef\r\n"},
        {"whole-line bits", false, true, false, "ef\r\n"},
        {"neither", false, false, false, "abcd\r\nef\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_board("keep");
        vcmd_exec_opts.copyline = c.copyline;
        HVIEW v = doc("abcd\r\nef\r\n");
        v->wholelines = c.wholelines;
        go(v, 1);
        if (c.select) {
            vcmd_exec(v, VCMD_RIGHTS);
            vcmd_exec(v, VCMD_RIGHTS);
        }
        EXPECT_EQ(vcmd_exec(v, CLEAR), CLEAR);
        EXPECT_EQ(board(), "keep");
        EXPECT_EQ(text_of(v->text), c.after);
    }
}

TEST_F(SelCmdTest, WithoutASelectionListsTakeTheCaretRow) {
    // Whole-line bits: COPY copies the row as whole lines, CUT also deletes it; an empty row is
    // deleted but not copied.
    HVIEW v = doc("abc\r\n\r\nxyz\r\n");
    v->wholelines = 1;
    go(v, 1);
    EXPECT_EQ(vcmd_exec(v, VCMD_COPY), VCMD_COPY);
    EXPECT_EQ(board(), "abc\n");
    EXPECT_EQ(text_of(v->text), "abc\r\n\r\nxyz\r\n");
    EXPECT_EQ(vcmd_exec(v, VCMD_CUT), VCMD_CUT);
    EXPECT_EQ(text_of(v->text), "\r\nxyz\r\n");
    vcmd_exec(v, VCMD_PASTE);  // pasted as whole lines
    EXPECT_EQ(text_of(v->text), "abc\r\n\r\nxyz\r\n");
    go(v, 5);
    set_board("keep");
    vcmd_exec(v, VCMD_CUT);
    EXPECT_EQ(board(), "keep");
    EXPECT_EQ(text_of(v->text), "abc\r\nxyz\r\n");

    // The copy-and-cut alternative appends the row to what the clipboard holds.
    set_board("x\n");
    go(v, 6);
    EXPECT_EQ(vcmd_exec(v, VCMD_COPY_APPEND), VCMD_COPY_APPEND);
    EXPECT_EQ(board(), "x\nxyz\n");

    // A list without those bits copies only; the index view copies characters.
    HVIEW l = doc("one\r\ntwo\r\n");
    l->listbits = 2;
    go(l, 6);
    vcmd_exec(l, VCMD_COPY);
    EXPECT_EQ(board(), "two\n");
    EXPECT_EQ(mac_clip_type_id(), SELMODE_LINE);
    vcmd_exec(l, VCMD_CUT);
    EXPECT_EQ(text_of(l->text), "one\r\ntwo\r\n");
    l->kind = int32_t(VIEWKIND_INDEX);
    go(l, 0);
    vcmd_exec(l, VCMD_COPY);
    EXPECT_EQ(board(), "one\n");
    EXPECT_EQ(mac_clip_type_id(), SELMODE_CHAR);
    l->kind = 0;

    // An ordinary view: nothing.
    set_board("keep");
    HVIEW o = doc("abc");
    go(o, 1);
    vcmd_exec(o, VCMD_CUT);
    vcmd_exec(o, VCMD_COPY);
    EXPECT_EQ(board(), "keep");
    EXPECT_EQ(text_of(o->text), "abc");
}

TEST_F(SelCmdTest, RoleThirteenClearsTheField) {
    for (uint32_t id : {uint32_t(VCMD_COPY), uint32_t(VCMD_CUT), CLEAR, uint32_t(VCMD_COPY2)}) {
        SCOPED_TRACE(id);
        set_board("keep");
        HVIEW v = doc("field text");
        v->role = 13;
        go(v, 3);
        EXPECT_EQ(vcmd_exec(v, id), id);
        EXPECT_EQ(text_of(v->text), "");
        EXPECT_EQ(caret_offset(v), 0);
        EXPECT_EQ(board(), "keep");
    }
}

TEST_F(SelCmdTest, PasteInTheIndexViewFilters) {
    set_board("cd");
    HVIEW v = doc("ab\r\ncd\r\nef\r\n");
    v->kind = int32_t(VIEWKIND_INDEX);
    go(v, 0);
    EXPECT_EQ(vcmd_exec(v, VCMD_PASTE), VCMD_PASTE);
    EXPECT_EQ(text_of(v->text), "ab\r\ncd\r\nef\r\n");
    HTEXT f = vcmd_filter(v);
    ASSERT_NE(f, nullptr);
    int64_t n = 0;
    const char* p = text_fieldptr(f, &n);
    EXPECT_EQ(std::string(p, size_t(n)), "cd");
    vcmd_clear_filter(v);
    v->kind = 0;
}

TEST_F(SelCmdTest, PropertyListsCopyTheValueAndPasteColours) {
    HVIEW v = doc("str\tNAME\tName\tAlice\t\r\nrgb\tCOL\tColour\t0\t\r\npasswd\tPW\tWord\tsecret\t\r\n");
    v->kind = int32_t(VIEWKIND_PROPLIST);
    go(v, 3);
    EXPECT_EQ(vcmd_exec(v, VCMD_COPY), VCMD_COPY);
    EXPECT_EQ(board(), "Alice");
    vcmd_exec(v, VCMD_CUT);
    EXPECT_EQ(text_of(v->text).substr(0, 24), "str\tNAME\tName\tAlice\t\r\nrg");

    // A colour item takes the pasted name through its own setter.
    set_board("#0000FF");
    go(v, 25);
    EXPECT_EQ(vcmd_exec(v, VCMD_PASTE), VCMD_PASTE);
    std::string s = text_of(v->text);
    EXPECT_NE(s.find("rgb\tCOL\tColour\t16711680\t\r\n"), std::string::npos) << s;
    EXPECT_EQ(v->pastenest, 0);

    // A secret item's value never reaches the clipboard.
    set_board("keep");
    go(v, int64_t(s.find("passwd")) + 2);
    vcmd_exec(v, VCMD_COPY);
    EXPECT_EQ(board(), "keep");
    v->kind = 0;
}
