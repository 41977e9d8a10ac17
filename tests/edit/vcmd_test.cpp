// The command bracket: the view events a window hook sees at the outer close, the redraw of the
// old and new caret lines, one undo step per bracket, the heading date stamps, and views closed
// inside their own bracket.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/datetime.h"
#include "edit/vcmdexec.h"
#include "edit/vcmdfile.h"
#include "frame/AppDelegate.h"
#include "platform/headless.h"
#include "tests/edit/editfixture.h"
#include "text/undo.h"
#include "host/focus.h"
#include "view/view.h"

using namespace edittest;

namespace {

constexpr uint32_t MOVED = VEV_CARET_MOVED, LINE = VEV_LINE_CHANGED, PARA = VEV_PARA_CHANGED,
                   STATE = VEV_STATE_CHANGED, MODIF = VEV_MODIFIED_CHANGED, TEXT = VEV_TEXT_CHANGED,
                   DONE = VEV_COMMAND_DONE;

}  // namespace

class VcmdTest : public EditTest {
protected:
    AppDelegate delegate;
    void SetUp() override {
        EditTest::SetUp();
        pf::App::shared().setDelegate(&delegate);
    }
    void TearDown() override {
        EditTest::TearDown();
        pf::App::shared().setDelegate(nullptr);
    }
    // The rectangles the view's window was asked to repaint since the last call.
    std::vector<pf::Rect> invalidated(HVIEW v) {
        h().pump();
        std::vector<pf::Rect> out;
        for (const auto& c : h().calls())
            if (c.name == "setNeedsDisplayInRect" && c.view == v->hwnd->nsview) out.push_back(c.rect);
        h().clearRecords();
        return out;
    }
    // Moves the text cursor and the caret after it.
    static void move(HVIEW v, int64_t pos) {
        text_setcur(v->text, pos);
        caret_sync(v);
    }
};

TEST_F(VcmdTest, TheOuterCloseSendsWhatChanged) {
    const std::string wrapped = sjis("あいうえおかきくけこ\n");  // rows of five characters at 80 px
    struct Case {
        const char* name;
        std::string text;
        int32_t wrap;
        int64_t moveto;      // -1: no move
        int64_t editat;      // -1: no edit
        std::vector<Event> want;
    } cases[] = {
        {"edit, no move", "abc\ndef\n", 0, -1, 5, {{MODIF, 0}, {TEXT, 0}, {DONE, 7}}},
        {"move in the row", "abcdef\n", 0, 3, -1, {{MOVED, 0}, {STATE, 0}, {DONE, 7}}},
        {"next row, same line", wrapped, 80, 10, -1, {{MOVED, 0}, {LINE, 1}, {STATE, 0}, {DONE, 7}}},
        {"next text line", "ab\ncd\n", 0, 3, -1, {{MOVED, 0}, {LINE, 1}, {PARA, 1}, {STATE, 0}, {DONE, 7}}},
        {"nothing", "ab\n", 0, -1, -1, {{DONE, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = edit_view(c.text, c.wrap);
        events.clear();
        vcmd_begin(v);
        vcmd_begin(v);  // nested: only the outer pair reports
        if (c.editat >= 0) {
            put(v->text, c.editat, "x");
            text_setcur(v->text, 0);
        }
        if (c.moveto >= 0) move(v, c.moveto);
        vcmd_end(v, 3);
        EXPECT_TRUE(events.empty());
        vcmd_end(v, 7);
        EXPECT_EQ(events, c.want);
        EXPECT_EQ(v->cb.lastcmd, 7);
        EXPECT_EQ(v->cb.nest, 0);
        // A second edit: the text was modified already.
        if (c.editat >= 0) {
            events.clear();
            vcmd_begin(v);
            put(v->text, c.editat, "y");
            text_setcur(v->text, 0);
            vcmd_end(v, 8);
            EXPECT_EQ(events, (std::vector<Event>{{TEXT, 0}, {DONE, 8}}));
        }
    }
}

// The paragraph event follows the line breaks both ways, whatever rows lie between.
TEST_F(VcmdTest, TheParagraphEventFollowsTheLineBreaks) {
    HVIEW v = edit_view(sjis("あいうxえおかきくけこ\nab\n"), 80);
    struct Case {
        const char* name;
        int64_t from, to;
        std::vector<Event> want;
    } cases[] = {
        {"over the gap, next row", 2, 14, {{MOVED, 2}, {LINE, 1}, {STATE, 0}, {DONE, 7}}},
        {"back over it", 14, 2, {{MOVED, 14}, {LINE, 2}, {STATE, 0}, {DONE, 7}}},
        {"to the next text line", 2, 23, {{MOVED, 2}, {LINE, 1}, {PARA, 1}, {STATE, 0}, {DONE, 7}}},
        {"up from it", 23, 14, {{MOVED, 23}, {LINE, 4}, {PARA, 2}, {STATE, 0}, {DONE, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        move(v, c.from);
        events.clear();
        vcmd_begin(v);
        move(v, c.to);
        vcmd_end(v, 7);
        EXPECT_EQ(events, c.want);
    }
}

namespace {

std::vector<Event>* g_notices = nullptr;
WNDPROC g_frameproc = nullptr;

// The frame's procedure, recording the child notices it gets.
int64_t notices(HWND w, uint32_t msg, uint64_t wp, int64_t lp, int posted) {
    if (msg == WM_CHILDNOTIFY && g_notices) g_notices->push_back({uint32_t(wp), posted});
    return g_frameproc ? g_frameproc(w, msg, wp, lp, posted) : 0;
}

}  // namespace

TEST_F(VcmdTest, TheParentIsToldOfTextAndParagraphChanges) {
    HVIEW v = edit_view("ab\ncd\n");
    std::vector<Event> got;
    g_notices = &got;
    g_frameproc = frame->proc;
    frame->proc = notices;
    h().pump();
    got.clear();
    vcmd_begin(v);
    put(v->text, 4, "x");
    move(v, 3);
    vcmd_end(v, 1);
    vcmd_send_event(v, VEV_VIEW_READY, 0);
    h().pump();
    frame->proc = g_frameproc;
    g_notices = nullptr;
    // The paragraph and first-modification notices are sent at once, the text and ready notices
    // are posted.
    EXPECT_EQ(got, (std::vector<Event>{{PARA, 0}, {MODIF, 0}, {TEXT, 1}, {VEV_VIEW_READY, 1}}));
}

TEST_F(VcmdTest, InternalIdsAreNotRecordedAsCommands) {
    HVIEW v = edit_view("abc\n");
    vcmd_begin(v);
    vcmd_end(v, 5);
    for (int32_t id : {0, 890824, 32917302}) {
        SCOPED_TRACE(id);
        events.clear();
        vcmd_begin(v);
        vcmd_end(v, id);
        EXPECT_TRUE(events.empty());
        vcmd_begin(v);
        put(v->text, 1, "x");
        text_setcur(v->text, 0);
        vcmd_end(v, id);
        EXPECT_EQ(events.back(), (Event{TEXT, 0}));
        EXPECT_EQ(v->cb.lastcmd, 5);
    }
    // No open bracket, a null view: nothing.
    events.clear();
    vcmd_end(v, 9);
    vcmd_begin(nullptr);
    vcmd_end(nullptr, 9);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(vcmd_send_event(nullptr, TEXT, 0), 0);
}

TEST_F(VcmdTest, CaretLinesFourApartAreInvalidatedFiveApartTheViewIsRedrawn) {
    std::string text;
    for (int i = 0; i < 12; i++) text += "line\n";
    for (int apart : {4, 5}) {
        SCOPED_TRACE(apart);
        HVIEW v = edit_view(text);
        h().pump();
        h().clearRecords();
        vcmd_begin(v);
        move(v, 5 * apart);
        EXPECT_EQ(v->caretdisp, 1 + apart);
        vcmd_end(v, 1);
        std::vector<pf::Rect> got = invalidated(v);
        // Rows 1 to 5 invalidated as one range, or the whole window.
        if (apart == 4)
            view_invalidate_lines(v, 1, 5);
        else
            InvalidateRect(v->hwnd, nullptr);
        std::vector<pf::Rect> want = invalidated(v);
        ASSERT_EQ(want.size(), 1u);
        EXPECT_EQ(got, want);
        EXPECT_EQ(want[0].h >= 200, apart == 5);
    }
}

TEST_F(VcmdTest, EachOuterBracketIsOneUndoStep) {
    HVIEW v = edit_view("abc\n");
    ASSERT_TRUE(undo_new(v->text));
    vcmd_begin(v);
    put(v->text, 1, "x");
    vcmd_begin(v);
    put(v->text, 3, "y");
    vcmd_end(v, 1);
    put(v->text, 0, "z");
    vcmd_end(v, 2);
    EXPECT_EQ(text_of(v->text), "zaxbyc\n");
    ASSERT_EQ(undo_steptext(v->text, nullptr, 0), 1);
    EXPECT_EQ(text_of(v->text), "abc\n");
    EXPECT_EQ(undo_can(v->text, 0), 0);
}

TEST_F(VcmdTest, TextChangesStampTheHeadingWithToday) {
    layout_set_heading_proc(heading_marks);
    SYSTEMTIME today{2024, 3, 4, 7, 0, 0, 0, 0};
    vcmd_set_today(&today);
    struct Case {
        const char* name;
        std::string text;
        int64_t caret;  // where the edit goes ("x" inserted, caret after it)
        const char* want;
    } cases[] = {
        {"no stamp, body edit", "# A\nbody\n", 4, "# A:240307:240307\nxbody\n"},
        {"another day", "# A:230101:230101\nbody\n", 18, "# A:230101:240307\nxbody\n"},
        {"today", "# A:230101:240307\nbody\n", 18, "# A:230101:240307\nxbody\n"},
        {"heading itself", "## B\n", 2, "##x B:240307:240307\n"},
        {"nearest heading above", "# A\n## B\none\ntwo\n", 13, "# A\n## B:240307:240307\none\nxtwo\n"},
        {"no heading", "body\n", 0, "xbody\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = edit_view(c.text);
        v->text->headdate = 1;
        move(v, c.caret);
        vcmd_begin(v);
        put(v->text, c.caret, "x");
        caret_sync(v);
        int64_t line = text_curline(v->text), col = text_getcur(v->text) - text_bol(v->text, text_getcur(v->text));
        int32_t changes = v->text->modcount;
        vcmd_end(v, 1);
        EXPECT_EQ(text_of(v->text), c.want);
        // The cursor stays at its line and column; today's stamp writes nothing.
        EXPECT_EQ(text_curline(v->text), line);
        EXPECT_EQ(text_getcur(v->text) - text_bol(v->text, text_getcur(v->text)), col);
        if (std::string(c.name) == "today" || std::string(c.name) == "no heading") {
            EXPECT_EQ(v->text->modcount, changes);
        }
    }
}

TEST_F(VcmdTest, DateStampsAreFoundOnlyWhenWellFormed) {
    HVIEW v = edit_view("");
    struct Case {
        const char* line;
        int64_t at;  // offset of the first colon, -1 none
    } cases[] = {
        {"# A:240307:240308", 3}, {":240307:240308", 0}, {"# A:24030:2403088", -1}, {"# A 240307:240308", -1},
        {"# A:2403x7:240308", -1}, {"240307:240308", -1}, {"# A:240307:240308 ", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        text_empty(v->text, 0);
        put(v->text, 0, std::string(c.line) + "\nnext\n");
        const char* s = vcmd_find_datestamp(v->text, text_physpos(v->text, 0));
        EXPECT_EQ(s ? text_logpos(v->text, text_ptrphys(v->text, s)) : -1, c.at);
    }
}

TEST_F(VcmdTest, MainViewAndEditability) {
    HVIEW a = edit_view("abc\n"), b = view();
    b->text = a->text;
    a->nextview = b;
    EXPECT_EQ(vcmd_main_view(a), nullptr);
    b->mainview = 1;
    EXPECT_EQ(vcmd_main_view(a), b);
    EXPECT_EQ(vcmd_main_view(nullptr), nullptr);
    EXPECT_EQ(vcmd_can_edit_all(a), 1);
    EXPECT_EQ(vcmd_can_edit_view(a), 1);
    b->text = nullptr;
    a->nextview = nullptr;
}

TEST_F(VcmdTest, TheBracketFreezeEndsWithARedrawOnlyForACommand) {
    HVIEW v = edit_view("abc\n");
    for (int32_t id : {1, 0}) {
        SCOPED_TRACE(id);
        v->cb.hllen = 3;  // a search highlight is shown: the open clears it under a freeze
        vcmd_begin(v);
        EXPECT_EQ(v->cb.hllen, 0);
        EXPECT_EQ(v->redrawlock, 1);
        vcmd_bracket_freeze(v);  // held already
        EXPECT_EQ(v->redrawlock, 1);
        invalidated(v);
        vcmd_end(v, id);
        EXPECT_EQ(v->redrawlock, 0);
        EXPECT_EQ(invalidated(v).size(), id ? 1u : 0u);
    }
    v->cb.hllen = 3;
    v->cb.flags |= CB_HLKEEP1;  // while dragging the highlight stays
    vcmd_begin(v);
    EXPECT_EQ(v->cb.hllen, 3);
    EXPECT_EQ(v->redrawlock, 0);
    vcmd_bracket_freeze(v);
    EXPECT_EQ(v->redrawlock, 1);
    vcmd_end(v, 1);
    EXPECT_EQ(v->redrawlock, 0);
    vcmd_bracket_freeze(v);  // no open bracket: nothing
    EXPECT_EQ(v->redrawlock, 0);
}

namespace {

// Closes the view's window when the text-changed notice reaches it, and takes the notice.
int64_t close_on_text_changed(HWND w, uint32_t msg, uint64_t wp, int64_t, void*) {
    if (msg != WM_VIEWOP || wp != VEV_TEXT_CHANGED) return 0;
    DestroyWindow(w);
    return 1;
}

}  // namespace

// A view closed while its own command runs (a tab closed from inside its prompt) is not touched
// by the close of the bracket; the text, still shown in a second view, gets its undo group
// closed, so that the next edit there is a step of its own.
TEST_F(VcmdTest, AViewClosedInsideItsBracketIsNotTouchedAgain) {
    enum How { INSIDE, FROM_PROMPT, AT_NOTICE };
    for (How how : {INSIDE, FROM_PROMPT, AT_NOTICE}) {
        SCOPED_TRACE(how);
        HVIEW v = edit_view("abc\n");
        v->ctrlid = 0;
        HTEXT t = v->text;
        ASSERT_TRUE(undo_new(t));
        HVIEW other = view_create(t, frame, 0, 2, 0);
        ASSERT_NE(other, nullptr);
        windows.push_back(other->hwnd);
        HWND w = v->hwnd;
        windows.erase(std::remove(windows.begin(), windows.end(), w), windows.end());
        switch (how) {
        case INSIDE:
            vcmd_begin(v);
            vcmd_begin(v);
            put(t, 0, "x");
            DestroyWindow(w);
            vcmd_end(v, 3);
            vcmd_end(v, 7);
            break;
        case FROM_PROMPT:
            // Reloading a changed text asks first; the window goes while the box is up.
            vcmd_begin(other);
            put(t, 0, "x");
            vcmd_end(other, 1);
            ASSERT_TRUE(t->modified);
            pf::headless()->modalStep([w] { DestroyWindow(w); }, 20);
            EXPECT_EQ(vcmd_exec(v, VCMD_RELOAD), VCMD_RELOAD);
            break;
        case AT_NOTICE:
            ASSERT_EQ(win_hook_add(w, close_on_text_changed, nullptr), 1);
            vcmd_begin(v);
            put(t, 0, "x");
            vcmd_end(v, 7);
            break;
        }
        EXPECT_FALSE(IsWindow(w));
        ASSERT_EQ(other->text, t);
        vcmd_begin(other);
        put(t, 3, "y");
        vcmd_end(other, 1);
        EXPECT_EQ(text_of(t), "xabyc\n");
        ASSERT_EQ(undo_steptext(t, nullptr, 0), 1);
        EXPECT_EQ(text_of(t), "xabc\n");
    }
}
