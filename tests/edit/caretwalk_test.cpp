// A random walk of the caret over wrapped Japanese prose, ASCII, half-width kana, TABs, CR LF, an
// empty line and a folded heading, in horizontal and vertical views at two widths, checked after
// every step against a model of the display-line table: the caret row is a stop that holds the
// text cursor, a sideways step moves one character, an up or down step lands on the next stop at
// the boundary under the kept desired x, the caret row stays on the screen, successive page moves
// keep the caret's screen row, and sideways steps give the same offsets in both directions.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "draw/drawpaint.h"
#include "edit/caret.h"
#include "edit/carethit.h"
#include "edit/caretmove.h"
#include "edit/caretscroll.h"
#include "edit/caretstop.h"
#include "edit/vcmd.h"
#include "tests/edit/editfixture.h"
#include "view/fold.h"

using namespace edittest;

namespace {

// Characters of the internal code, independently of the text layer: a lead byte of a double-byte
// code, a CR LF, else one byte (ASCII and half-width kana).
int64_t model_char_len(const std::string& s, int64_t at) {
    if (at >= int64_t(s.size())) return 0;
    unsigned char c = static_cast<unsigned char>(s[size_t(at)]);
    if (c == '\r' && at + 1 < int64_t(s.size()) && s[size_t(at + 1)] == '\n') return 2;
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) return 2;
    return 1;
}
std::vector<int64_t> char_starts(const std::string& s) {
    std::vector<int64_t> out;
    for (int64_t k = 0; k < int64_t(s.size()); k += model_char_len(s, k)) out.push_back(k);
    out.push_back(int64_t(s.size()));
    return out;
}

std::string fixture_text() {
    return sjis(
        "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で泣いていた事だけは記憶している。\n"
        "ASCII words\tand a TAB\tthat wrap around the edge of the window, twice over.\n"
        "ｶﾀｶﾅ ﾊﾝｶｸ ﾃｽﾄ ｦ ﾅﾗﾍﾞﾙ\r\n"
        "\n"
        "# 畳んだ見出し\n"
        "この行は畳まれて見えない。\n"
        "これも見えない行です。\n"
        "# 次の見出し\n"
        "吾輩はここで始めて人間というものを見た。\tしかもあとで聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。\n"
        "mixed 日本語 and ｶﾅ\ttext\r\n"
        "終わりの行。");
}

}  // namespace

class CaretWalkTest : public EditTest {
protected:
    // A window `width` px along its lines (the height in vertical writing), the text wrapped at
    // its edge less a margin.
    HVIEW make(int32_t width, bool vertical) {
        layout_set_heading_proc(heading_marks);
        HVIEW v = edit_view(fixture_text(), width - 16, true);
        v->vertical = vertical;
        SetWindowPos(v->hwnd, HWND_TOP, 0, 0, vertical ? 200 : width, vertical ? width : 200, SWP_NOZORDER);
        view_layout_reset(v);
        while (layout_extend(v, 0) > 0) {
        }
        v->toprow = v->caretdisp = 1;
        v->hidelines = 1;
        EXPECT_GT(view_line_total(v), 16) << "the eleven text lines wrap";
        // Fold the first heading: its body rows are hidden.
        int64_t head = 0;
        for (int64_t n = 1; n <= view_line_total(v); n++) {
            DISPLINE* r = view_line(v, n, 0);
            const char* p = text_posptr(v->text, int64_t(r->pos));
            if (!head && (r->flags & DLF_HEAD) && p && *p == '#') {
                head = n;
                r->flags |= DLF_FOLDED;
            } else if (head && (r->flags & DLF_HEAD) && p && *p == '#') {
                break;
            } else if (head) {
                r->flags |= DLF_INFOLD;
            }
        }
        EXPECT_GT(head, 0);
        v->vc.pagecache = -1;
        return v;
    }
    // The next stop from a walking the table (dir +-1), a when there is none.
    static int64_t model_next_stop(HVIEW v, int64_t a, int dir) {
        for (int64_t k = a + dir; k >= 1; k += dir) {
            const DISPLINE* r = view_line(v, k, 1);
            if (!r) break;
            if (view_line_visible(v, r) && r->height) return k;
        }
        return a;
    }
    // The caret row is a visible stop that holds the text cursor.
    static void expect_synced(HVIEW v, const char* what) {
        SCOPED_TRACE(what);
        int64_t cur = text_getcur(v->text);
        ASSERT_GE(v->caretdisp, 1);
        const DISPLINE* r = view_line(v, v->caretdisp, 0);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(view_line_visible(v, r) && r->height) << "caret row " << v->caretdisp;
        EXPECT_EQ(caret_offset(v), cur) << "caret row " << v->caretdisp;
        // Either the row holds the cursor, or the cursor is hidden in the fold after it.
        int64_t found = view_line_find(v, cur, 0);
        const DISPLINE* f = found >= 1 ? view_line(v, found, 0) : nullptr;
        if (f && view_line_visible(v, f)) {
            EXPECT_TRUE(found == v->caretdisp || (cur == int64_t(r->pos + r->len)))
                << "cursor " << cur << " row " << found << " caret row " << v->caretdisp;
        }
    }
    static void expect_on_screen(HVIEW v, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_GE(v->caretdisp, v->toprow);
        int64_t full = draw_paint(v, PAINT_COUNT_FULL);
        EXPECT_LT(caret_rows_to(v, v->caretdisp), std::max<int64_t>(full, 1))
            << "top " << v->toprow << " caret " << v->caretdisp;
    }
};

TEST_F(CaretWalkTest, RandomStepsKeepTheCaretOnStopsAndOnScreen) {
    const std::string text = fixture_text();
    const std::vector<int64_t> starts = char_starts(text);
    for (bool vertical : {false, true}) {
        for (int32_t width : {176, 264}) {
            SCOPED_TRACE(testing::Message() << (vertical ? "vertical" : "horizontal") << " width " << width);
            HVIEW v = make(width, vertical);
            ASSERT_EQ(text_of(v->text), text);
            std::mt19937 rng(uint32_t(width * 7 + vertical));
            int last_page = 0;
            int64_t page_row = -1, far = 0, scrolls = 0;
            for (int step = 0; step < 1500; step++) {
                int op = int(rng() % 6);
                int64_t before = text_getcur(v->text), a = v->caretdisp, top0 = v->toprow;
                int32_t desired = v->vc.desiredx;
                vcmd_begin(v);
                if (op == 0 || op == 1) {
                    int64_t moved = op == 0 ? caret_step_right(v, 0) : caret_step_left(v, 0);
                    int64_t after = text_getcur(v->text);
                    if (moved) {
                        // Exactly one character of the model.
                        auto it = std::lower_bound(starts.begin(), starts.end(), before);
                        ASSERT_TRUE(it != starts.end() && *it == before) << "cursor " << before << " inside a character";
                        int64_t expect = op == 0 ? it[1] : it[-1];
                        // A character hidden in the fold: the caret takes the visible row the
                        // synchronisation names instead (checked below).
                        const DISPLINE* at = view_line(v, view_line_find(v, expect, 0), 0);
                        bool hidden = at && !view_line_visible(v, at);
                        if (!hidden) {
                            EXPECT_EQ(after, expect) << "step " << step << (op == 0 ? " right" : " left") << " from " << before;
                        }
                    } else {
                        EXPECT_EQ(after, before);
                    }
                    last_page = 0;
                } else if (op == 2 || op == 3) {
                    int dir = op == 2 ? 1 : -1;
                    int64_t b = model_next_stop(v, a, dir);
                    int64_t col = int64_t(v->vc.column);
                    int64_t target = b != a ? caret_hit_x(v, b, desired, CHX_CARET) : -1;
                    v->vc.column = uint64_t(col);
                    caret_move_lines(v, dir, 0);
                    EXPECT_EQ(v->caretdisp, b) << "step " << step << " from row " << a;
                    if (b != a && v->caretdisp == b) {
                        EXPECT_EQ(text_getcur(v->text), text_logpos(v->text, target)) << "row " << b << " x " << desired;
                        EXPECT_EQ(v->vc.desiredx, desired) << "vertical moves keep the desired x";
                    }
                    last_page = 0;
                } else {
                    int dir = op == 4 ? 1 : -1;
                    int64_t top = v->toprow;
                    int32_t row = caret_rows_to(v, v->caretdisp);
                    caret_move_lines(v, dir, CML_PAGE);
                    // Two page moves the same way that both scrolled keep the caret's row.
                    bool scrolled = v->toprow != top;
                    // (Unless too few rows remain below the new top to hold that row.)
                    bool room = caret_rows_to(v, view_line_total(v) + 1) > page_row;
                    // On the last page the window stops at the text's end and the caret goes a
                    // page on, past the rows the window moved.
                    bool stopped = dir > 0 && caret_rows_to(v, view_line_total(v) + 1) <= v->layout.shownrows;
                    if (last_page == dir && scrolled && room && !stopped && page_row >= 0 && row == page_row) {
                        EXPECT_EQ(caret_rows_to(v, v->caretdisp), page_row)
                            << "step " << step << " top " << top << " -> " << v->toprow << " caret " << a << " -> "
                            << v->caretdisp << " rows " << view_line_total(v);
                    }
                    last_page = scrolled ? dir : 0;
                    page_row = caret_rows_to(v, v->caretdisp);
                }
                vcmd_end(v, 0);
                far = std::max(far, text_getcur(v->text));
                scrolls += v->toprow != top0;
                expect_synced(v, "after the step");
                expect_on_screen(v, "after the step");
                if (HasFatalFailure() || testing::Test::HasFailure()) {
                    ADD_FAILURE() << "stopped at step " << step << " op " << op;
                    return;
                }
            }
            // The walk went over the whole text and scrolled.
            EXPECT_EQ(far, int64_t(text.size()));
            EXPECT_GT(scrolls, 20);
        }
    }
}

TEST_F(CaretWalkTest, SidewaysStepsAgreeInBothWritingDirections) {
    HVIEW h = make(176, false);
    HVIEW v = make(264, true);
    std::mt19937 rng(11);
    for (int step = 0; step < 3000; step++) {
        bool right = (rng() % 5) < 3;  // drift towards the end so that the whole text is walked
        right ? caret_step_right(h, 0) : caret_step_left(h, 0);
        right ? caret_step_right(v, 0) : caret_step_left(v, 0);
        ASSERT_EQ(text_getcur(h->text), text_getcur(v->text)) << "step " << step;
    }
    EXPECT_GT(text_getcur(h->text), 0);
}
