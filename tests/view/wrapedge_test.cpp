// Wrapping at the window edge: the wrap length is the column's length in vertical writing and
// the client's length unzoomed under a zoom, it follows size changes on the right axis, huge
// wrap settings saturate instead of overflowing, and a bulk change forces the bracket's notices.
#include "tests/view/viewwndfixture.h"

#include <climits>

#include "draw/draw.h"
#include "draw/drawline.h"
#include "edit/vcmd.h"
#include "edit/viewinfo.h"
#include "view/viewnotify.h"

using namespace viewwndtest;

namespace {

using WrapEdge = ViewWndTest;

std::string long_lines() {
    std::string s;
    for (int i = 0; i < 4; i++) {
        for (int k = 0; k < 4; k++) s += "the quick brown fox jumps over the lazy dog and far away ";
        s += std::to_string(i) + "\n";
    }
    return s;
}

// The laid-out width (unzoomed px) of every row of the view.
std::vector<int64_t> row_widths(HVIEW v) {
    all_rows(v);
    std::vector<int64_t> out;
    draw_get_dc(v);
    for (int64_t n = 1, total = view_line_total(v); n <= total; n++) {
        const DISPLINE* r = view_line(v, n, 0);
        int64_t q = text_physpos(v->text, int64_t(r->pos));
        out.push_back(draw_line(v, q, text_linestart(v->text, q), DRAWOP_LAYOUT_X, n, r, 0));
    }
    draw_release_dc(v);
    return out;
}

int32_t client_length(HVIEW v) {
    RECT r{};
    GetClientRect(v->hwnd, &r);
    return r.right - r.left;  // the host turns the axes: in vertical writing this runs down the column
}

}  // namespace

TEST_F(WrapEdge, RowsFillTheColumnOnScreenInEveryDirectionAndZoom) {
    struct Case {
        int vertical, zoom, frame_w, frame_h;
    } cases[] = {
        {0, 0, 600, 300}, {1, 0, 600, 300}, {0, 200, 600, 300}, {0, 50, 600, 300}, {1, 200, 600, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("vertical " + std::to_string(c.vertical) + " zoom " + std::to_string(c.zoom));
        HTEXT t = doc(long_lines());
        HVIEW v = make(t, c.frame_w, c.frame_h);
        rec_setint(v->stylechoice, VSET_VERTICAL, c.vertical);
        own(v, VSET_WRAPMODE, 2);
        ASSERT_EQ(view_set_info(v, VI_ZOOM, c.zoom), 1);
        view_reload(v);
        int32_t along = client_length(v);
        EXPECT_EQ(along, c.vertical ? c.frame_h : c.frame_w);
        int scale = c.zoom ? c.zoom : 100;
        EXPECT_EQ(v->wrapwidth, int64_t(along) * 100 / scale);
        // On screen no row runs past the column's end, and the rows fill it up to a character.
        int64_t widest = 0;
        for (int64_t w : row_widths(v)) widest = std::max(widest, w * scale / 100);
        EXPECT_LE(widest, along);
        EXPECT_GT(widest, along - 2 * int64_t(v->fullwidth) * scale / 100);
        EXPECT_EQ(all_rows(v), fresh_rows(v));
        view_destroy(v);
        text_free(t);
    }
}

TEST_F(WrapEdge, AChangeOfTheColumnsLengthWrapsAgain) {
    HTEXT t = doc(long_lines());
    HVIEW v = make(t, 600, 300);
    rec_setint(v->stylechoice, VSET_VERTICAL, 1);
    own(v, VSET_WRAPMODE, 2);
    std::vector<Row> tall = all_rows(v);
    EXPECT_EQ(v->wrapwidth, 300);
    // Narrowing the frame leaves the column as long as it was.
    SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 400, 300, SWP_NOZORDER);
    EXPECT_EQ(v->wrapwidth, 300);
    EXPECT_EQ(all_rows(v), tall);
    SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 400, 150, SWP_NOZORDER);
    EXPECT_EQ(v->wrapwidth, 150);
    std::vector<Row> shorter = all_rows(v);
    EXPECT_GT(shorter.size(), tall.size());
    EXPECT_EQ(shorter, fresh_rows(v));
    text_free(t);
}

TEST_F(WrapEdge, HugeCharactersPerLineSaturateTheWrapWidth) {
    for (int32_t chars : {430'000'000, 1'000'000'000, INT32_MAX}) {
        SCOPED_TRACE(chars);
        HTEXT t = doc(long_lines());
        HVIEW v = wrapped(t, chars);
        EXPECT_EQ(v->wrapwidth, INT32_MAX);
        std::vector<Row> rows = all_rows(v);
        ASSERT_EQ(rows.size(), 5u) << "one row per line, then the final row";
        EXPECT_EQ(rows, fresh_rows(v));
        view_destroy(v);
        text_free(t);
    }
}

TEST_F(WrapEdge, ABulkChangeForcesTheNoticesOfEveryViewsBracket) {
    HTEXT t = doc("x\n");
    HVIEW a = make(t), b = make(t);
    vcmd_begin(a);
    EXPECT_FALSE(a->cb.flags & CB_FORCE);
    EXPECT_EQ(view_text_bulk(t, 1), 1);
    EXPECT_TRUE(a->cb.flags & CB_FORCE);
    EXPECT_TRUE(b->cb.flags & CB_FORCE);
    EXPECT_EQ(view_text_bulk(t, 0), 0);
    vcmd_end(a, 0);
    text_free(t);
}
