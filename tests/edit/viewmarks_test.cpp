// The marks of every view of a text follow each edit: carets, selections, saved positions and
// the top line shift with insertions and go to a deletion's start when they stood inside it, in
// the editing view and in a second view of the same text; a hook that closes the view in the
// middle of typed input or a scroll-bar jump leaves nothing touching the freed view; overwriting
// takes whole character sequences; an edit marks the aligned rows around it as waiting.
#include <gtest/gtest.h>

#include <random>

#include "edit/caretmove.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vcmd.h"
#include "edit/vcmdexec.h"
#include "host/wnd.h"
#include "platform/platform.h"
#include "tests/edit/editfixture.h"
#include "text/undo.h"
#include "view/align.h"

using namespace edittest;

namespace {

class MarksTest : public EditTest {
protected:
    void TearDown() override {
        caret_move_opts = {};
        typed_opts = {};
        EditTest::TearDown();
    }
    static void at(HVIEW v, int64_t off) {
        text_setcur(v->text, off);
        caret_sync(v);
    }
    // Selects [anchor, caret) by a selecting move in v.
    static void select(HVIEW v, int64_t anchor, int64_t caret) { sel_set_range(v, caret, anchor); }
    static std::string numbered(int n) {
        std::string s;
        for (int i = 1; i <= n; i++) s += "line" + std::to_string(i) + "\r\n";
        return s;
    }
};

TEST_F(MarksTest, TypingInOneViewMovesTheSelectionOfTheOther) {
    HVIEW a = edit_view(numbered(4) + "line5 word tail\r\n" + numbered(2));
    HVIEW b = second_view(a);
    const int64_t w = int64_t(text_of(a->text).find("word"));
    select(b, w, w + 4);
    at(a, 0);
    vcmd_insert_typed(a, "NEW", 0);
    vcmd_insert_typed(a, "\r\n", 0);
    EXPECT_EQ(sel_start(b), w + 5);
    EXPECT_EQ(caret_offset(b), w + 9);
    vcmd_exec(b, VCMD_CUT);
    EXPECT_EQ(text_of(a->text), "NEW\r\n" + numbered(4) + "line5  tail\r\n" + numbered(2));
    EXPECT_EQ(caret_offset(b), w + 5);
}

TEST_F(MarksTest, DeletingTheLowerHalfBringsTheOtherViewBackIntoTheText) {
    HVIEW a = edit_view(numbered(60));
    HVIEW b = second_view(a);
    const std::string all = text_of(a->text);
    const int64_t half = int64_t(all.find("line31"));
    at(b, int64_t(all.find("line50")) + 2);
    b->toprow = b->caretdisp - 5;
    b->vc.saved[0] = int64_t(all.find("line40"));
    b->vc.saved[1] = 3;
    select(a, half, text_len(a->text));
    sel_delete(a);
    ASSERT_EQ(text_len(a->text), half);
    EXPECT_EQ(caret_offset(b), half);
    EXPECT_GE(b->toprow, 1);
    EXPECT_LE(b->toprow, view_line_total(b));
    EXPECT_LE(b->caretdisp, view_line_total(b));
    EXPECT_EQ(b->vc.saved[0], half);
    EXPECT_EQ(b->vc.saved[1], 3);
    vcmd_insert_typed(b, "Q", 0);
    EXPECT_EQ(text_of(a->text), all.substr(0, size_t(half)) + "Q");
}

TEST_F(MarksTest, AnUndoneMultiLineInputLeavesTheSelectionOnItsLines) {
    std::string six;
    for (int i = 0; i < 6; i++) six += "abcd\r\n";
    HVIEW v = edit_view(six);
    ASSERT_TRUE(undo_new(v->text));
    select(v, 0, 5 * 6);
    v->mlinput = 1;
    at(v, 2);
    vcmd_insert_typed(v, "xy", 0);
    ASSERT_EQ(sel_end(v), 5 * 8);
    ASSERT_EQ(undo_steptext(v->text, nullptr, 0), 1);
    ASSERT_EQ(text_of(v->text), six);
    EXPECT_EQ(sel_start(v), 0);
    EXPECT_EQ(sel_end(v), 5 * 6);
    at(v, 3);
    ASSERT_EQ(vcmd_multi_begin(v, VCMD_BS), 1);
    vcmd_multi_apply(v, VCMD_BS, nullptr);
    std::string want;
    for (int i = 0; i < 5; i++) want += "abd\r\n";
    EXPECT_EQ(text_of(v->text), want + "abcd\r\n");
}

// ---- A hook that closes the view while its command closes ----

HWND g_close = nullptr;
uint32_t g_closeon = 0;
int64_t close_on(HWND, uint32_t msg, uint64_t wp, int64_t, void*) {
    if (msg == WM_VIEWOP && wp == g_closeon && g_close) {
        HWND w = g_close;
        g_close = nullptr;
        DestroyWindow(w);
    }
    return 0;
}

TEST_F(MarksTest, AHookClosingTheViewDuringTypedInputEndsTheInput) {
    for (uint32_t ev : {uint32_t(VEV_TEXT_CHANGED), uint32_t(VEV_CARET_MOVED), uint32_t(VEV_MODIFIED_CHANGED),
                        uint32_t(VEV_STATE_CHANGED), uint32_t(VEV_LINE_CHANGED)}) {
        SCOPED_TRACE(ev);
        HVIEW v = edit_view("abc\r\ndef");
        HVIEW keep = second_view(v);  // the text outlives the view
        HTEXT t = v->text;
        at(v, 1);
        g_close = v->hwnd;
        g_closeon = ev;
        view_set_hook(v, close_on, nullptr);
        vcmd_insert_typed(v, "\r\n", 1);
        EXPECT_EQ(g_close, nullptr);
        EXPECT_EQ(text_of(t), "a\r\nbc\r\ndef");
        EXPECT_EQ(t->view, keep);
        DestroyWindow(keep->hwnd);
        text_free(t);
        windows.clear();
    }
}

TEST_F(MarksTest, AHookClosingTheViewDuringAThumbJumpEndsTheJump) {
    caret_move_opts.barmoves = 1;
    HVIEW v = edit_view(numbered(200));
    HVIEW keep = second_view(v);
    HTEXT t = v->text;
    g_close = v->hwnd;
    g_closeon = VEV_CARET_MOVED;
    view_set_hook(v, close_on, nullptr);
    EXPECT_EQ(caret_scrollbar(v, SBR_THUMB | (50u << 16), 0, 1), 1);
    EXPECT_EQ(g_close, nullptr);
    EXPECT_EQ(t->view, keep);
    DestroyWindow(keep->hwnd);
    text_free(t);
    windows.clear();
}

// ---- Overwriting whole sequences ----

TEST_F(MarksTest, OverwritingTakesAVariationSequenceAsOneCharacter) {
    const std::string kuzu = sjis("葛󠄀");
    HVIEW v = edit_view("abcd");
    v->spacewidth = layouttest::kHalf;
    v->overwrite = 1;
    at(v, 1);
    vcmd_insert_typed(v, kuzu.c_str(), 0);
    // One full-width character takes two half-width ones.
    EXPECT_EQ(text_of(v->text), "a" + kuzu + "d");
    EXPECT_EQ(caret_offset(v), int64_t(1 + kuzu.size()));
}

// ---- Column alignment after an edit ----

TEST_F(MarksTest, TypingIntoACellMarksItsBlockWaiting) {
    HVIEW v = edit_view("a\tb\tc\r\nccc\td\te\r\nx\ty\tz\r\n");
    v->alignmode = 1;
    view_layout_reset(v);
    while (layout_extend(v, 0) > 0) {
    }
    view_align_columns(v);
    auto state = [&](int64_t n) {
        const DISPLINE* r = view_line(v, n, 0);
        return r ? (r->flags & DLF_CELLS) >> DLF_CELLS_SHIFT : 99u;
    };
    ASSERT_EQ(state(2), 1u);
    at(v, 1);
    vcmd_insert_typed(v, std::string(12, 'W').c_str(), 0);
    // The rebuilt row and its neighbour wait; the block's alignment takes the rest.
    EXPECT_EQ(state(1), 2u);
    EXPECT_EQ(state(2), 2u);
    view_align_tick(v);
    for (int64_t n = 1; n <= 3; n++) EXPECT_EQ(state(n), 1u) << "row " << n;
    auto widths = [&](int64_t n) {
        const DISPLINE* r = view_line(v, n, 0);
        auto* e = reinterpret_cast<const int32_t*>(uintptr_t(r->extra));
        return std::vector<int32_t>(e + 1, e + 1 + e[0]);
    };
    EXPECT_EQ(widths(2), widths(1));
    EXPECT_EQ(widths(3), widths(1));
}

}  // namespace

// ---- A random walk with two views ----

namespace walk {

// The model: the text, A's caret, B's caret and B's selection ends (-1: no selection).
struct Model {
    std::string text;
    int64_t a = 0, b = 0, anchor = -1, moving = -1;
    static int64_t shift(int64_t p, int64_t pos, int64_t delta) {
        if (p < 0) return p;
        if (delta >= 0) return p >= pos ? p + delta : p;
        return p >= pos - delta ? p + delta : p > pos ? pos : p;
    }
    void edit(int64_t pos, int64_t oldlen, const std::string& add) {
        text.replace(size_t(pos), size_t(oldlen), add);
        for (int64_t* p : {&a, &b, &anchor, &moving}) {
            if (oldlen) *p = shift(*p, pos, -oldlen);
            if (!add.empty()) *p = shift(*p, pos, int64_t(add.size()));
        }
    }
    // Character starts: a CR LF is one character.
    std::vector<int64_t> starts() const {
        std::vector<int64_t> s;
        for (size_t i = 0; i <= text.size(); i++)
            if (i == 0 || text[i - 1] != '\r' || i == text.size() || text[i] != '\n') s.push_back(int64_t(i));
        return s;
    }
    int64_t before(int64_t p) const { return p >= 2 && text.compare(size_t(p - 2), 2, "\r\n") == 0 ? 2 : 1; }
};

}  // namespace walk

TEST_F(MarksTest, RandomEditsInOneViewKeepTheOtherViewsCaretAndSelection) {
    walk::Model m;
    m.text = numbered(12);
    HVIEW a = edit_view(m.text);
    HVIEW b = second_view(a, 10 * layouttest::kHalf);  // B wraps, so edits move its rows apart from A's
    std::mt19937 rng(48);
    auto pick = [&](const std::vector<int64_t>& v) { return v[rng() % v.size()]; };
    const int kSteps = 20000;
    for (int step = 0; step < kSteps; step++) {
        int op = int(rng() % 100);
        std::vector<int64_t> st = m.starts();
        bool big = m.text.size() > 600;
        if (op < 30 && !big) {
            std::string s = rng() % 5 ? std::string(1, char('a' + rng() % 26)) : std::string("\r\n");
            vcmd_insert_typed(a, s.c_str(), 0);
            int64_t at = m.a;
            m.edit(at, 0, s);
            m.a = at + int64_t(s.size());
        } else if (op < 45) {
            vcmd_exec(a, VCMD_BS);
            if (m.a > 0) {
                int64_t n = m.before(m.a), at = m.a - n;
                m.edit(at, n, "");
                m.a = at;
            }
        } else if (op < 55) {
            int64_t p = pick(st);
            at(a, p);
            m.a = p;
        } else if (op < 62 || (big && op < 75)) {
            int64_t x = pick(st), y = pick(st), lo = std::min(x, y), hi = std::max(x, y);
            select(a, x, y);
            sel_delete(a);
            m.edit(lo, hi - lo, "");
            m.a = lo;
            sel_clear(a);
        } else if (op < 90) {
            int64_t x = pick(st), y = pick(st);
            select(b, x, y);
            m.anchor = x;
            m.moving = m.b = y;
        } else if (m.anchor >= 0 && m.anchor != m.moving) {
            vcmd_exec(b, VCMD_CUT);
            int64_t lo = std::min(m.anchor, m.moving), hi = std::max(m.anchor, m.moving);
            m.anchor = m.moving = -1;
            m.edit(lo, hi - lo, "");
            m.b = lo;
        }
        SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
        ASSERT_EQ(text_of(a->text), m.text);
        ASSERT_EQ(caret_offset(a), m.a);
        ASSERT_EQ(caret_offset(b), m.b);
        if (m.anchor >= 0) {
            ASSERT_NE(b->selmode, 0u);
            ASSERT_EQ(sel_start(b), std::min(m.anchor, m.moving));
            ASSERT_EQ(sel_end(b), std::max(m.anchor, m.moving));
        } else {
            ASSERT_TRUE(b->selmode == 0 || sel_start(b) == sel_end(b));
        }
        for (HVIEW v : {a, b}) {
            ASSERT_GE(v->toprow, 1);
            ASSERT_LE(v->toprow, std::max<int64_t>(view_line_total(v), 1));
        }
    }
}
