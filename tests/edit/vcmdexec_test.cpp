// The command executor: the id each command returns, one command-done event per command with the
// id as given, the remaps of cursor commands, what a command does to the selection, and one undo
// step per command.
#include <gtest/gtest.h>

#include "edit/clip.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdunit.h"
#include "edit/viewinfo.h"
#include "frame/AppDelegate.h"
#include "host/focus.h"
#include "host/geom.h"
#include "platform/platform.h"
#include "tests/edit/cmdfixture.h"
#include "text/undo.h"
#include "view/viewkind.h"

using namespace edittest;

namespace {

constexpr uint32_t BS = VCMD_BS_ID, CLEAR = VCMD_CLEAR, DEL = VCMD_DELETE;

class ExecTest : public CommandTest {};

}  // namespace

TEST_F(ExecTest, CommandsAnswerTheirIdAndReportOnce) {
    struct Case {
        const char* name;
        std::string text;
        int64_t at;
        std::vector<uint32_t> before;  // run first; their events are not counted
        uint32_t id;
        uint32_t ret;
        std::string after;
        int64_t caret;
        bool selection;
    } cases[] = {
        {"LEFT", "abc", 2, {}, VCMD_LEFT, VCMD_LEFT, "abc", 1, false},
        {"RIGHT", "abc", 0, {}, VCMD_RIGHT, VCMD_RIGHT, "abc", 1, false},
        {"RIGHT at the end", "abc", 3, {}, VCMD_RIGHT, VCMD_RIGHT, "abc", 3, false},
        {"DOWN", "ab\ncd\n", 1, {}, VCMD_DOWN, VCMD_DOWN, "ab\ncd\n", 4, false},
        {"BS", "abc", 2, {}, BS, BS, "ac", 1, false},
        {"BS at the text start", "abc", 0, {}, BS, BS, "abc", 0, false},
        {"BS joins lines", "ab\ncd", 3, {}, BS, BS, "abcd", 2, false},
        {"DELETE", "abc", 1, {}, DEL, DEL, "ac", 1, false},
        {"DELETE at the end", "abc", 3, {}, DEL, DEL, "abc", 3, false},
        {"Shift+Right twice selects", "abcd", 1, {VCMD_RIGHTS}, VCMD_RIGHTS, VCMD_RIGHTS, "abcd", 3, true},
        {"BS over a selection is CLEAR", "abcd", 1, {VCMD_RIGHTS, VCMD_RIGHTS}, BS, CLEAR, "ad", 1, false},
        {"DELETE over a selection is CLEAR", "abcd", 1, {VCMD_RIGHTS, VCMD_RIGHTS}, DEL, CLEAR, "ad", 1, false},
        {"a plain move ends a Shift selection", "abcd", 1, {VCMD_RIGHTS}, VCMD_LEFT, VCMD_LEFT, "abcd", 1, false},
        {"COPY ends a Shift-move selection", "abcd", 0, {VCMD_RIGHTS}, VCMD_COPY, VCMD_COPY, "abcd", 1, false},
        {"CUT", "abcd", 0, {VCMD_RIGHTS}, VCMD_CUT, VCMD_CUT, "bcd", 0, false},
        {"CUT without a selection does nothing", "abcd", 1, {}, VCMD_CUT, VCMD_CUT, "abcd", 1, false},
        {"CDOWN without a selection moves down", "ab\ncd\n", 0, {}, VCMD_CDOWN, VCMD_DOWN, "ab\ncd\n", 3, false},
        {"CDOWN with a selection cuts", "ab\ncd\n", 0, {VCMD_RIGHTS}, VCMD_CDOWN, VCMD_CUT, "b\ncd\n", 0, false},
        {"an unknown id", "abc", 1, {}, 12345, 0, "abc", 1, false},
        {"4111 runs as 893684, the settings list", "abc", 1, {}, VCMD_SETTINGS_OLD, VCMD_SETTINGS, "abc", 1, false},
        {"680844 does nothing and answers 0", "abc", 1, {}, VCMD_NOTHING, 0, "abc", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = doc(c.text);
        go(v, c.at);
        for (uint32_t id : c.before) vcmd_exec(v, id);
        events.clear();
        EXPECT_EQ(vcmd_exec(v, c.id), c.ret);
        EXPECT_EQ(text_of(v->text), c.after);
        EXPECT_EQ(caret_offset(v), c.caret);
        EXPECT_EQ(v->selmode != 0, c.selection);
        EXPECT_EQ(done(), c.ret ? std::vector<int64_t>{int64_t(c.id)} : std::vector<int64_t>{});
        EXPECT_EQ(v->cb.nest, 0);
    }
}

TEST_F(ExecTest, CopyWhileExtendingKeepsTheSelection) {
    HVIEW v = doc("abcd");
    go(v, 1);
    sel_begin(v, SELMODE_CHAR_EXT);  // extending, as while Shift is held
    go(v, 3);
    EXPECT_EQ(vcmd_exec(v, VCMD_COPY), VCMD_COPY);
    EXPECT_NE(v->selmode, 0u);
    EXPECT_EQ(pf::headless()->pasteboard()[pf::Pasteboard::kString], "bc");
    EXPECT_EQ(vcmd_exec(v, VCMD_CUT), VCMD_CUT);
    EXPECT_EQ(v->selmode, 0u);
    EXPECT_EQ(text_of(v->text), "ad");
}

TEST_F(ExecTest, NoViewOrNoTextRunsNothing) {
    EXPECT_EQ(vcmd_exec(nullptr, VCMD_LEFT), 0u);
    HVIEW v = doc("abc");
    HTEXT t = v->text;
    v->text = nullptr;
    EXPECT_EQ(vcmd_exec(v, VCMD_LEFT), 0u);
    EXPECT_EQ(vcmd_exec(v, VCMD_OPEN), VCMD_OPEN);  // OPEN runs without a text: the filer opens
    EXPECT_EQ(v->cb.nest, 0);
    v->text = t;
}

TEST_F(ExecTest, UserProgramsSkipEverythingElse) {
    HVIEW v = doc("abcd");
    go(v, 1);
    vcmd_exec(v, VCMD_RIGHTS);
    ASSERT_NE(v->selmode, 0u);
    // A user program is no selection command, yet the selection stays: the classes never ran.
    EXPECT_EQ(vcmd_exec(v, VCMD_DYN_FIRST), 1u);
    EXPECT_EQ(vcmd_exec(v, VCMD_DYN_LAST), 1u);
    EXPECT_NE(v->selmode, 0u);
    EXPECT_EQ(v->cb.nest, 0);
}

TEST_F(ExecTest, PageModeAndVerticalRemaps) {
    struct Case {
        const char* name;
        bool pagemode, vertical, control, shift;
        int32_t kind;
        uint32_t id, ret;
    } cases[] = {
        {"page mode UP", true, false, false, false, 0, VCMD_UP, VCMD_UP_PAGEMODE},
        {"page mode DOWN", true, false, false, false, 0, VCMD_DOWN, VCMD_DOWN_PAGEMODE},
        {"page mode LEFT", true, false, false, false, 0, VCMD_LEFT, VCMD_LEFT_PAGEMODE},
        {"page mode LEFT in the calendar", true, false, false, false, int32_t(VIEWKIND_DIARY), VCMD_LEFT, VCMD_LEFT},
        {"vertical Control+UP", false, true, true, false, 0, VCMD_UP, VCMD_LEFT},
        {"vertical Control+LEFT", false, true, true, false, 0, VCMD_LEFT, VCMD_DOWN},
        {"vertical Control+Shift+UP stays", false, true, true, true, 0, VCMD_UP, VCMD_UP},
        {"vertical UP without Control stays", false, true, false, false, 0, VCMD_UP, VCMD_UP},
        {"page mode first, then vertical", true, true, true, false, 0, VCMD_UP, VCMD_UP_PAGEMODE},
    };
    vcmd_exec_opts.vertkeys = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = doc("ab\ncd\nef\n");
        go(v, 4);
        v->kind = c.kind;
        if (c.pagemode) v->vi.w[VIW_OPTS] |= 1;
        v->vertical = c.vertical;
        mac_set_key_state((c.control ? uint32_t(pf::kControl) : 0u) | (c.shift ? uint32_t(pf::kShift) : 0u), 0);
        EXPECT_EQ(vcmd_exec(v, c.id), c.ret);
        mac_set_key_state(0, 0);
        v->kind = 0;
    }
}

TEST_F(ExecTest, TabStripsTurnUpAndDown) {
    HVIEW v = doc("abc");
    go(v, 1);
    v->tabstrip = 1;
    EXPECT_EQ(vcmd_exec(v, VCMD_UP), VCMD_LEFT);
    EXPECT_EQ(vcmd_exec(v, VCMD_DOWN), VCMD_RIGHT);
}

TEST_F(ExecTest, ShiftMoveStyleChoosesTheMode) {
    struct Case {
        uint8_t style;
        uint32_t id, mode;
    } cases[] = {
        {0, VCMD_UPS, SELMODE_CHAR},   {1, VCMD_UPS, SELMODE_LINE},   {2, VCMD_UPS, SELMODE_AUTO_PARA},
        {1, VCMD_LEFTS, SELMODE_CHAR}, {2, VCMD_DOWNS, SELMODE_AUTO_PARA}, {0, VCMD_LEFT_BOX, SELMODE_BOX},
        {2, VCMD_RIGHT_BOX, SELMODE_BOX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.style) << " " << c.id);
        vcmd_exec_opts.shiftstyle = c.style;
        HVIEW v = doc("ab\ncd\nef\n");
        go(v, 4);
        vcmd_exec(v, c.id);
        EXPECT_EQ(v->selmode, c.mode);
        EXPECT_TRUE(v->sel.flags & SELF_MOVED);
    }
}

TEST_F(ExecTest, EnterAndTabReplaceASelectionInOneLine) {
    HVIEW v = doc("abcd\nef\n");
    go(v, 1);
    vcmd_exec(v, VCMD_RIGHTS);
    vcmd_exec(v, VCMD_RIGHTS);
    events.clear();
    EXPECT_EQ(vcmd_exec(v, VCMD_ENTER), VCMD_ENTER);
    std::string s = text_of(v->text);
    EXPECT_EQ(s.find("bc"), std::string::npos);
    EXPECT_EQ(s.substr(0, 1), "a");
    EXPECT_EQ(s.substr(s.size() - 5), "d\nef\n");
    EXPECT_EQ(v->selmode, 0u);
    EXPECT_EQ(done(), std::vector<int64_t>{VCMD_ENTER});

    // A selection over two lines stays for TAB, which indents them; within one line it is
    // replaced by the TAB.
    HVIEW w = doc("ab\ncd\n");
    go(w, 1);
    vcmd_exec(w, VCMD_DOWNS);
    vcmd_exec(w, VCMD_TAB);
    EXPECT_EQ(text_of(w->text), "\tab\n\tcd\n");
    EXPECT_NE(w->selmode, 0u);
    HVIEW x = doc("abcd\n");
    go(x, 1);
    vcmd_exec(x, VCMD_RIGHTS);
    vcmd_exec(x, VCMD_TAB);
    EXPECT_EQ(text_of(x->text), "a\tcd\n");
}

TEST_F(ExecTest, PasteOverASelectionPastesAtTheCaret) {
    pf::headless()->setPasteboard({{pf::Pasteboard::kString, "XY"}});
    HVIEW v = doc("abcd");
    go(v, 1);
    vcmd_exec(v, VCMD_RIGHTS);
    vcmd_exec(v, VCMD_RIGHTS);
    events.clear();
    EXPECT_EQ(vcmd_exec(v, VCMD_PASTE), VCMD_PASTE_CHARS);
    EXPECT_EQ(text_of(v->text), "aXYd");
    EXPECT_EQ(caret_offset(v), 3);
    EXPECT_EQ(done(), std::vector<int64_t>{VCMD_PASTE});
    // Without a selection the text goes in at the caret and the id stays.
    EXPECT_EQ(vcmd_exec(v, VCMD_PASTE), VCMD_PASTE);
    EXPECT_EQ(text_of(v->text), "aXYXYd");
}

TEST_F(ExecTest, DeleteOverASelectionFollowsTheOption) {
    struct Case {
        uint8_t opt;
        bool shift;  // the selection was made by Shift moves, else by a mode id
        uint32_t ret;
    } cases[] = {
        {0, true, CLEAR}, {2, false, CLEAR}, {6, false, CLEAR}, {1, true, BS}, {4, true, BS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.opt));
        vcmd_unit_opts.delsel = c.opt;
        HVIEW v = doc("abcd");
        go(v, 1);
        if (c.shift) {
            vcmd_exec(v, VCMD_RIGHTS);
        } else {
            sel_begin(v, SELMODE_CHAR);
            go(v, 2);
        }
        ASSERT_NE(v->selmode, 0u);
        EXPECT_EQ(vcmd_exec(v, BS), c.ret);
    }
    vcmd_unit_opts.delsel = 0;
}

TEST_F(ExecTest, EachCommandIsOneUndoStep) {
    HVIEW v = doc("abcd");
    ASSERT_TRUE(undo_new(v->text));
    go(v, 1);
    vcmd_exec(v, VCMD_RIGHTS);
    vcmd_exec(v, VCMD_RIGHTS);
    vcmd_exec(v, BS);  // CLEAR over the selection
    vcmd_exec(v, BS);
    EXPECT_EQ(text_of(v->text), "d");
    ASSERT_EQ(undo_steptext(v->text, nullptr, 0), 1);
    EXPECT_EQ(text_of(v->text), "ad");
    ASSERT_EQ(undo_steptext(v->text, nullptr, 0), 1);
    EXPECT_EQ(text_of(v->text), "abcd");
}

TEST_F(ExecTest, CopyAndCutAppendWhileTheAlternativeIsOn) {
    vcmd_exec_opts.copyalt = 1;
    HVIEW v = doc("abcd");
    go(v, 1);
    vcmd_exec(v, VCMD_RIGHTS);
    vcmd_exec(v, VCMD_RIGHTS);
    // An empty clipboard ends up holding just the range.
    EXPECT_EQ(vcmd_exec(v, VCMD_COPY), VCMD_COPY_APPEND);
    EXPECT_EQ(pf::headless()->pasteboard()[pf::Pasteboard::kString], "bc");
    EXPECT_EQ(v->selmode, 0u);
    go(v, 3);
    vcmd_exec(v, VCMD_RIGHTS);
    EXPECT_EQ(vcmd_exec(v, VCMD_CUT), VCMD_CUT_APPEND);
    EXPECT_EQ(pf::headless()->pasteboard()[pf::Pasteboard::kString], "bcd");
    EXPECT_EQ(text_of(v->text), "abc");
}
