// Scroll bars: thumb sizes and positions by scale and writing direction, a text that fits and the
// pin to its end, the byte estimate from exactly 500,000 bytes, the waits after a layout cut and
// an update delay, and the cross bar of a window with no width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "draw/drawpaint.h"
#include "edit/scrollbar.h"
#include "text/recfield.h"
#include "host/nonclient.h"
#include "host/timer.h"
#include "host/wnd.h"
#include "text/textline.h"
#include "view/view.h"
#include "tests/edit/editfixture.h"

using namespace edittest;

class ScrollBarTest : public EditTest {
protected:
    // A view of n lines of "x" repeated w - 1 times (no break after the last one).
    HVIEW lines(int n, int w = 4, bool lastbreak = false) {
        std::string s;
        for (int i = 0; i < n; i++) s += std::string(size_t(w - 1), 'x') + "\n";
        if (!lastbreak) s.pop_back();
        HVIEW v = edit_view(s, 0, true);
        SetWindowLong(v->hwnd, GWL_STYLE, GetWindowLong(v->hwnd, GWL_STYLE) | int32_t(SB_STYLE_BIT22));
        return v;
    }
    // The record the window keeps for the kind (kind 2 is its first).
    static SCROLLSTATE bar(HVIEW v, int kind) { return v->hwnd->scroll[kind == 2 ? 0 : 1]; }
};

TEST_F(ScrollBarTest, ThumbsByScaleAndPosition) {
    struct Case {
        const char* name;
        int n;
        uint32_t barflags;
        int32_t top;
        int32_t scale;  // 0: the thumb is twice the scale
    };
    const Case cases[] = {
        {"a text that fits: twice the scale", 3, 0, 1, 0},
        {"the same with the own bar", 3, SBF_OWNLINE, 1, 0},
        {"a hundred lines", 100, 0, 1, 100},
        {"from line 51", 100, 0, 51, 100},
        {"per mille", 100, SBF_OWNLINE, 51, 1000},
        {"never below 1", 5000, 0, 1, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = lines(c.n);
        v->barflags = c.barflags;
        v->toprow = c.top;
        view_update_scrollbars(v, 1);
        SCROLLSTATE r = bar(v, 1);
        EXPECT_EQ(r.size, 16);
        EXPECT_EQ(r.mask, 7);
        int64_t f = draw_paint(v, PAINT_COUNT_FULL);
        if (!c.scale) {
            EXPECT_EQ(r.page, c.barflags ? 2000 : 200);
        } else {
            ASSERT_GT(f, 5);
            EXPECT_EQ(r.page, std::max<int64_t>(1, f * c.scale / c.n));
            EXPECT_EQ(r.pos, (c.top - 1) * c.scale / c.n);
        }
        EXPECT_EQ(v->sbbusy, 0u);
    }
}

// The window draws its bar from the record: the thumb moves down with the top line and keeps
// its length, and a changed record asks for a repaint.
TEST_F(ScrollBarTest, TheWindowsThumbFollowsTheTopLine) {
    HVIEW v = lines(100);
    view_update_scrollbars(v, 1);
    const RECT first = mac_nc_part(v->hwnd, NC_VTHUMB);
    ASSERT_GT(first.bottom, first.top);
    KillTimer(v->hwnd, -1);  // the window's pending repaint
    const int timers = mac_timer_count(v->hwnd);
    v->toprow = 51;
    view_update_scrollbars(v, 1);
    const RECT half = mac_nc_part(v->hwnd, NC_VTHUMB);
    EXPECT_GT(half.top, first.top);
    EXPECT_EQ(half.bottom - half.top, first.bottom - first.top);
    EXPECT_EQ(mac_timer_count(v->hwnd), timers + 1);
}

TEST_F(ScrollBarTest, PinnedToTheEndAndTheEndReachedThumb) {
    HVIEW v = lines(3);
    v->pinend = 1;
    v->vc.toppx = 7;
    view_update_scrollbars(v, 1);
    EXPECT_EQ(v->vc.toppx, 0);  // the text fits: no pixels scrolled away
    // Scale 100 with the end of the text shown: 101 - size, from the count of this top line,
    // not from the paint of an earlier one (the bar of a view scrolled to its end stood short).
    HVIEW w = lines(100);
    w->toprow = 50;
    draw_paint(w, PAINT_COUNT_FULL);
    w->toprow = 95;
    view_update_scrollbars(w, 1);
    EXPECT_EQ(bar(w, 1).pos, 101 - bar(w, 1).page);
    w->toprow = 50;  // an earlier paint that met the end does not pin a bar that does not
    view_update_scrollbars(w, 1);
    EXPECT_EQ(bar(w, 1).pos, 49);
    w->toprow = 95;
    w->barflags = SBF_OWNLINE;  // an own bar keeps its position
    view_update_scrollbars(w, 1);
    EXPECT_EQ(bar(w, 1).pos, 940);
    // Vertical writing: the line-direction bar is bit 21 and kind 2, counted from the far end.
    HVIEW u = lines(100);
    u->vertical = 1;
    SetWindowLong(u->hwnd, GWL_STYLE, int32_t(uint32_t(GetWindowLong(u->hwnd, GWL_STYLE)) | SB_STYLE_BIT21));
    u->toprow = 11;
    view_update_scrollbars(u, 1);
    SCROLLSTATE r = bar(u, 2);
    int64_t f = draw_paint(u, PAINT_COUNT_FULL);
    EXPECT_EQ(r.page, f);
    EXPECT_EQ(r.pos, 100 - 10 - f);
}

TEST_F(ScrollBarTest, FromExactly500000BytesByBytes) {
    // 5000 lines of 100 bytes from line 2501, per mille: by lines 2500 x 1000 / lines; by bytes
    // 250000 / ((500000 - the bytes shown) / 1000).
    for (bool last : {true, false}) {
        HVIEW v = lines(5000, 100, last);
        ASSERT_EQ(text_len(v->text), last ? 500000 : 499999);
        v->barflags = SBF_OWNLINE;
        v->toprow = 2501;
        view_update_scrollbars(v, 1);
        int64_t f = draw_paint(v, PAINT_COUNT_FULL);
        int64_t expect = last ? 250000 / ((500000 - f * 100) / 1000) : 2500 * 1000 / 5000;
        EXPECT_EQ(bar(v, 1).pos, expect) << text_len(v->text);
    }
}

TEST_F(ScrollBarTest, WaitsAfterALayoutCutAndAnUpdateDelay) {
    HVIEW v = lines(100);
    v->toprow = 71;
    uint32_t now = view_tick();
    // Within 9 s of a cut near the top line: nothing.
    v->lastedit = int64_t(view_line(v, 75, 0)->pos);
    v->layoutcut = now;
    const SCROLLSTATE none{16, 7, -1, -1};
    view_set_scrollbar(v, 1, &none);
    view_update_scrollbars(v, 1);
    EXPECT_EQ(bar(v, 1).page, -1);
    // The edit more than five pages away: the cut is forgotten and the bars follow.
    v->lastedit = 0;
    view_update_scrollbars(v, 1);
    EXPECT_EQ(v->layoutcut, 0u);
    EXPECT_EQ(bar(v, 1).pos, 70);
    // A delay set just now: the timer waits.
    v->toprow = 61;
    v->sbdelay = view_tick();
    view_update_scrollbars(v, 1);
    EXPECT_EQ(bar(v, 1).pos, 70);
    EXPECT_NE(v->sbdelay, 0u);
    v->sbdelay = view_tick() - SB_DELAY;
    view_update_scrollbars(v, 1);
    EXPECT_EQ(v->sbdelay, 0u);
    EXPECT_EQ(bar(v, 1).pos, 60);
    // No bars at all, and none for a status bar.
    v->toprow = 81;
    v->scrollopts = 0x20;
    view_update_scrollbars(v, 1);
    EXPECT_EQ(bar(v, 1).pos, 60);
}

TEST_F(ScrollBarTest, TheCrossBar) {
    HVIEW v = lines(3);
    SCROLLSTATE r{};
    // Nothing measured and no width: the whole thumb at 0, no division by zero.
    v->halfwidth = 0;
    SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 0, 200, SWP_NOZORDER);
    view_hscroll_info(v, &r);
    EXPECT_EQ(r.page, 200);
    EXPECT_EQ(r.pos, 0);
    // Wrapped at 600 px in a window of about 300 px scrolled by 150 px: about half the content,
    // from a quarter.
    SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 300, 200, SWP_NOZORDER);
    v->wrapwidth = 600;
    v->unitscale = 1000;
    v->scrollx = -150;  // the text shifted left
    v->barflags = SBF_OWNCROSS;
    view_hscroll_info(v, &r);
    RECT cr{};
    GetClientRect(v->hwnd, &cr);
    ASSERT_GT(cr.right - cr.left, 250);
    int32_t half = int32_t((cr.right - cr.left) * 1000 / 600);
    EXPECT_EQ(r.page, half);
    EXPECT_EQ(r.pos, 250);
    // The own cross bar is shown and stored as kind 2.
    view_update_scrollbars(v, 1);
    EXPECT_EQ(bar(v, 2).page, half);
    // Without a wrap width the content counts as 200 characters: a thumb that moves sideways.
    v->wrapwidth = 0;
    v->halfwidth = 8;
    v->scrollx = 0;
    view_update_scrollbars(v, 1);
    const SCROLLSTATE home = bar(v, 2);
    v->scrollx = -400;
    view_update_scrollbars(v, 1);
    EXPECT_EQ(home.page, int32_t((cr.right - cr.left) * 1000 / (200 * 8)));
    EXPECT_EQ(home.pos, 0);
    EXPECT_EQ(bar(v, 2).pos, 400 * 1000 / (200 * 8));
}

TEST_F(ScrollBarTest, BarsFromTheDisplaySettings) {
    struct Case {
        const char* name;
        int32_t cross, line, wrap;
        bool crossbar, linebar, fixed2;
    };
    const Case cases[] = {
        {"content that fits needs no cross bar", 0, 0, 100, false, true, false},
        {"wider content gets one", 0, 0, 900, true, true, false},
        {"both off", 1, 1, 900, false, false, false},
        {"bit 2 of the cross setting", 5, 0, 900, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = lines(3);
        SetWindowLong(v->hwnd, GWL_STYLE, GetWindowLong(v->hwnd, GWL_STYLE) & ~int32_t(SB_STYLE_BIT21 | SB_STYLE_BIT22));
        HTEXT o = text_new();
        rec_setint(o, 27738368, c.cross);
        rec_setint(o, 27738382, c.line);
        v->setoverride = o;
        v->wrapwidth = c.wrap;
        v->unitscale = 1000;
        int changed = view_scrollbar_from_settings(v);
        uint32_t style = uint32_t(GetWindowLong(v->hwnd, GWL_STYLE));
        EXPECT_EQ((style & SB_STYLE_BIT21) != 0, c.crossbar);
        EXPECT_EQ((style & SB_STYLE_BIT22) != 0, c.linebar);
        EXPECT_EQ((v->barflags & SBF_FIXED2) != 0, c.fixed2);
        EXPECT_EQ(changed, c.crossbar || c.linebar ? 1 : 0);
        EXPECT_EQ(view_scrollbar_from_settings(v), 0);  // nothing changes the second time
        v->setoverride = nullptr;
        text_free(o);
    }
}

// The bars walk the text's lines once: later updates (each idle tick makes one) take the kept
// count, which every insertion and deletion moves by its line ends.
TEST_F(ScrollBarTest, TheLineCountIsKeptAcrossUpdatesAndEdits) {
    HVIEW v = lines(100);
    HTEXT t = v->text;
    view_update_scrollbars(v, 1);
    uint64_t scans = text_linecount_scans.load();
    for (int i = 0; i < 5; i++) view_update_scrollbars(v, 1);
    EXPECT_EQ(text_linecount_scans.load(), scans);

    struct Edit {
        const char* name;
        int64_t at;            // logical position
        const char* insert;    // null: delete
        int64_t count;         // bytes to delete
    };
    const Edit edits[] = {
        {"two lines inserted inside", 40, "a\nb\n", 0},
        {"a CR LF pair at the start", 0, "\r\n", 0},
        {"no line end", 8, "yyy", 0},
        {"three line ends deleted", 20, nullptr, 12},
        {"lines added at the end", -1, "\nz\nz", 0},
        {"a deletion across many lines", 4, nullptr, 200},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        text_setcur(t, e.at < 0 ? text_len(t) : e.at);
        if (e.insert) text_insert(t, e.insert, TI_BYTES | uint32_t(strlen(e.insert)));
        else text_delete(t, e.count);
        view_update_scrollbars(v, 1);
        uint64_t before = text_linecount_scans.load();
        int64_t n = text_linecount(t);
        ASSERT_EQ(text_linecount_scans.load(), before + 1);  // the fresh count is a real walk
        EXPECT_EQ(view_text_lines(v), n);
        int64_t f = draw_paint(v, PAINT_COUNT_FULL);
        if (f < n) {
            EXPECT_EQ(bar(v, 1).page, std::max<int64_t>(1, f * 100 / n));
        }
    }
}

