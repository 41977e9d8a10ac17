// Heading blocks of dot documents on view windows of the headless platform: the four moves as a
// table of cases (the ends refused, a last block without a line break), one undo per move, moving
// into a heading (levels shifted, placed before its first child, a level-6 target), the level
// shift refused at 0 with the text unchanged, the level of one heading, the move dialog and the
// level dialog answered by script, and folds that travel with a moved block.
#include <gtest/gtest.h>

#include <string>

#include "edit/caret.h"
#include "markup/heading.h"
#include "search/olblock.h"
#include "ui/olpane.h"
#include "tests/ui/dlganswer.h"
#include "tests/view/viewwndfixture.h"
#include "text/textline.h"
#include "text/undo.h"
#include "ui/outline.h"
#include "ui/window.h"
#include "view/fold.h"
#include "view/geom.h"

using namespace viewwndtest;

namespace {

std::string content(HTEXT t) { return std::string(text_cstr(t), size_t(text_len(t))); }

class OlBlock : public ViewWndTest {
protected:
    HTEXT t = nullptr;
    HVIEW d = nullptr, pane = nullptr;

    // A document view and an outline pane of the text in the same window.
    void open(const std::string& s) {
        t = doc(s);
        undo_new(t);
        d = make(t);
        pane = view_create(t, frame, OUTLINE_STYLE_LIST, 30202, 0);
        ASSERT_TRUE(d && pane);
        pane->kind = int32_t(OLK_PANE);
        SetWindowPos(pane->hwnd, HWND_TOP, 400, 0, 200, 300, SWP_NOZORDER);
        view_layout_reset(pane);
    }
    void TearDown() override {
        if (pane) DestroyWindow(pane->hwnd);
        if (d) DestroyWindow(d->hwnd);
        text_free(t);
        ViewWndTest::TearDown();
    }
    // The document caret on the line that starts with the marker.
    void caret_at(const std::string& marker) {
        const size_t at = content(t).find(marker);
        ASSERT_NE(at, std::string::npos) << marker;
        text_setcur(t, int64_t(at));
        caret_sync(d);
    }
};

TEST_F(OlBlock, MovesByCommand) {
    struct Case {
        const char* text;
        const char* caret;  // the line the caret is on
        uint32_t command;
        const char* after;  // null: unchanged, 0 answered
    } cases[] = {
        {".A\na\n.B\nb\n.C\nc\n", ".B", OLB_UP, ".B\nb\n.A\na\n.C\nc\n"},
        {".A\na\n.B\nb\n.C\nc\n", ".B", OLB_DOWN, ".A\na\n.C\nc\n.B\nb\n"},
        {".A\na\n.B\nb\n.C\nc\n", ".A", OLB_UP, nullptr},    // the first block stays
        {".A\na\n.B\nb\n.C\nc\n", ".C", OLB_DOWN, nullptr},  // and the last
        {".A\n..x\n...x1\n..y\n.B\n", "..y", OLB_UP, ".A\n..y\n..x\n...x1\n.B\n"},  // children travel
        {".A\n..x\n..y\n..z\n.B\n", "..z", OLB_TOP, ".A\n..z\n..x\n..y\n.B\n"},
        {".A\n..x\n..y\n..z\n.B\n", "..x", OLB_END, ".A\n..y\n..z\n..x\n.B\n"},
        {".A\na\n.B", ".B", OLB_UP, ".B\n.A\na\n"},  // a last line without a break gets one
        {"intro\n.A\n", "intro", OLB_DOWN, nullptr},  // no heading above the caret
        {".A\n.B\n", ".B", OLB_TOP, ".B\n.A\n"},       // no parent: the text's start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.caret + " " + std::to_string(c.command));
        open(c.text);
        caret_at(c.caret);
        const int done = outline_block_relocate(d, pane, c.command, 0);
        EXPECT_EQ(done, c.after ? 1 : 0);
        EXPECT_EQ(content(t), c.after ? c.after : c.text);
        if (c.after) {
            // One undo gives the bytes back.
            EXPECT_EQ(undo_steptext(t, nullptr, 0), 1);
            EXPECT_EQ(content(t), c.text);
        }
        TearDown();
        pane = d = nullptr;
        t = nullptr;
        ViewWndTest::SetUp();
    }
}

TEST_F(OlBlock, DropOnALineOfThePane) {
    open(".A\na\n.B\nb\n.C\nc\n");
    caret_at(".C");
    view_line_count(pane);
    // Row 1 of the pane is ".A": the block goes before it.
    EXPECT_EQ(outline_block_relocate(d, pane, 0, 1), 1);
    EXPECT_EQ(content(t), ".C\nc\n.A\na\n.B\nb\n");
}

TEST_F(OlBlock, MoveIntoAHeading) {
    struct Case {
        const char* text;
        const char* block;
        const char* target;
        const char* after;
    } cases[] = {
        // A level-1 block into a level-1 heading: level 2, after the target's body, before its child.
        {".A\na\n..A1\n.B\nb\n", ".B", ".A", ".A\na\n..B\nb\n..A1\n"},
        // A block before its target moves down; its children are shifted too.
        {"..X\n...x\n.T\nt\n", "..X", ".T", ".T\nt\n..X\n...x\n"},
        // Into a level-6 heading: level 7, without a message.
        {"......F\n.X\n", ".X", "......F", "......F\n.......X\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HTEXT w = doc(c.text);
        const std::string s = content(w);
        const int64_t start = int64_t(s.find(c.block));
        text_setcur(w, start);
        ASSERT_EQ(outline_next_heading(w), 1);
        const int64_t end = text_getcur(w);
        win_trace_clear();
        EXPECT_EQ(outline_block_move_into(w, start, end, int64_t(s.find(c.target))), 1);
        EXPECT_EQ(content(w), c.after);
        EXPECT_EQ(win_trace_contents(), "");
        text_free(w);
    }
}

TEST_F(OlBlock, ShiftBelowOneChangesNothing) {
    HTEXT w = doc("..a\n.b\nbody\n");
    win_trace_clear();
    EXPECT_EQ(outline_text_shift_levels(w, -1), 0);
    EXPECT_EQ(content(w), "..a\n.b\nbody\n");
    EXPECT_NE(win_trace_contents().find("\x8C\xA9\x8F\x6F\x82\xB5\x94\xD4\x8D\x86\x82\xCC\x94\xCD\x88\xCD"), std::string::npos);
    EXPECT_EQ(outline_text_shift_levels(w, 2), 1);
    EXPECT_EQ(content(w), "....a\n...b\nbody\n");
    text_free(w);
}

TEST_F(OlBlock, LevelOfOneHeading) {
    struct Case {
        const char* text;
        int (*op)(HVIEW);
        const char* after;
    } cases[] = {
        {"......six\n", outline_level_down, "six\n"},    // level 6 down: body text
        {".one\n", outline_level_up, "one\n"},           // level 1 up: the mark goes
        {"..two\n", outline_level_up, ".two\n"},
        {".A\nbody\n", outline_level_down, ".A\n..body\n"},  // a body line takes its section's level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        open(c.text);
        caret_at(std::string(c.text).find("body") != std::string::npos ? "body" : c.text);
        EXPECT_EQ(c.op(d), 1);
        EXPECT_EQ(content(t), c.after);
        TearDown();
        pane = d = nullptr;
        t = nullptr;
        ViewWndTest::SetUp();
    }
}

TEST_F(OlBlock, CaretStaysInTheTitle) {
    open("..title\n");
    text_setcur(t, 4);  // "ti|tle"
    caret_sync(d);
    EXPECT_EQ(outline_set_level_keep_caret(d, 4), 1);
    EXPECT_EQ(content(t), "....title\n");
    caret_to_text(d);
    EXPECT_EQ(text_getcur(t), 6);
}

TEST_F(OlBlock, MoveDialogByScript) {
    open(".A\na\n.B\nb\n.C\nc\n");
    // Cancel changes nothing.
    caret_at(".C");
    dlganswer::keys({"Escape"});
    EXPECT_EQ(outline_move_dialog(d, pane), 0);
    EXPECT_EQ(content(t), ".A\na\n.B\nb\n.C\nc\n");
    // The list starts on the caret's heading; Home and Return choose ".A".
    caret_at(".C");
    dlganswer::keys({"Home", "Return"});
    EXPECT_EQ(outline_move_dialog(d, pane), 1);
    EXPECT_EQ(content(t), ".A\na\n..C\nc\n.B\nb\n");
    // The next move to the last target needs no dialog.
    caret_at(".B");
    EXPECT_EQ(outline_move_to_last(d, pane), 1);
    EXPECT_EQ(content(t), ".A\na\n..B\nb\n..C\nc\n");
}

TEST_F(OlBlock, NoBlockNoDialog) {
    open("intro\n.A\n");
    caret_at("intro");
    win_trace_clear();
    EXPECT_EQ(outline_move_dialog(d, pane), 0);
    EXPECT_NE(win_trace_contents().find("\x83\x4A\x81\x5B\x83\x5C\x83\x8B\x88\xCA\x92\x75"), std::string::npos);
}

TEST_F(OlBlock, LevelDialogByScript) {
    open("body\n..two\n");
    // A body line starts on "HEAD00": OK leaves it as it was.
    caret_at("body");
    dlganswer::keys({"Return"});
    EXPECT_EQ(outline_level_menu(d), 0);
    EXPECT_EQ(content(t), "body\n..two\n");
    // On the level-2 heading, one line down is "HEAD03".
    caret_at("..two");
    dlganswer::keys({"Down", "Return"});
    EXPECT_EQ(outline_level_menu(d), 1);
    EXPECT_EQ(content(t), "body\n...two\n");
}

TEST_F(OlBlock, FoldsTravelWithTheBlock) {
    open(".A\n..a1\n...a2\n.B\n..b1\n");
    view_line_count(pane);
    // Fold ".A" in the pane, then move it below ".B".
    ASSERT_TRUE(view_fold(pane, 1, FOLD_ON));
    caret_at(".A");
    EXPECT_EQ(outline_block_relocate(d, pane, OLB_DOWN, 0), 1);
    EXPECT_EQ(content(t), ".B\n..b1\n.A\n..a1\n...a2\n");
    view_line_count(pane);
    bool found = false;
    for (int64_t n = 1; const DISPLINE* l = view_line(pane, n, 0); n++) {
        if (outline_entry_parastart(l) != 8) continue;
        found = true;
        EXPECT_TRUE(l->flags & DLF_FOLDED);
    }
    EXPECT_TRUE(found);
}

}  // namespace
