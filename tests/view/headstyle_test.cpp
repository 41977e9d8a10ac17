// Heading styles from a view's settings: the six styles read from the heading keys, the row of a
// heading line (its font's height and the space above), and what the headless surface shows of
// it: half a line of space above glyphs twice as tall as the body's.
#include <algorithm>

#include "draw/draw.h"
#include "draw/drawhead.h"
#include "draw/drawline.h"
#include "draw/drawhelp.h"
#include "draw/headstyle.h"
#include "frame/AppDelegate.h"
#include "platform/headless.h"
#include "tests/view/viewwndfixture.h"
#include "view/font.h"
#include "view/headstyles.h"
#include "view/redraw.h"
#include "view/viewkind.h"

using namespace viewwndtest;

namespace {

class HeadStyle : public ShownViewWndTest {
protected:
    // The view's own heading-1 values, then its settings applied again.
    static void heading1(HVIEW v, const char* size, int attrs, const char* above, const char* below = nullptr) {
        rec_settext(v->stylechoice, HEADKEY_SIZE, size);
        rec_setint(v->stylechoice, HEADKEY_ATTRS, attrs);
        rec_settext(v->stylechoice, HEADKEY_ABOVE, above);
        if (below) rec_settext(v->stylechoice, HEADKEY_BELOW, below);
        view_reload(v);
    }
    static uint32_t pixel(HVIEW v, int x, int y) {
        return pf::headless()->pixel(*v->hwnd->nsview, x + v->hwnd->insetl, y + v->hwnd->insett);
    }
    // Rows [top, bottom) of the window that hold ink: anything darker than the background.
    struct Ink {
        int top = -1, bottom = -1;
    };
    static Ink ink(HVIEW v, int x0, int x1, int y0, int y1) {
        Ink k;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                const uint32_t p = pixel(v, x, y);
                const int g = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
                if (g < 3 * 160) {
                    if (k.top < 0) k.top = y;
                    k.bottom = y + 1;
                    break;
                }
            }
        return k;
    }
};

TEST_F(HeadStyle, SettingsMakeTheSixStyles) {
    HVIEW v = make(doc(".a\nb\n"), 400, 300);
    ASSERT_TRUE(v);
    rec_settext(v->stylechoice, HEADKEY_FACE + 1, "FixedSys");
    rec_settext(v->stylechoice, HEADKEY_SIZE + 1, "12.5");
    rec_setint(v->stylechoice, HEADKEY_ATTRS + 1, HSF_ITALIC | HSF_UNDERLINE);
    rec_settext(v->stylechoice, HEADKEY_ABOVE + 1, "0");
    rec_settext(v->stylechoice, HEADKEY_BELOW + 1, "0.4L frame=1 int=0.2L");
    heading1(v, "200%", 1, "0.5L");
    const int32_t L = v->lineheight;
    ASSERT_GT(L, 0);
    const HEADSTYLE* h1 = draw_head_style(v, 1);
    ASSERT_TRUE(h1);
    EXPECT_EQ(h1->size, 200);
    EXPECT_EQ(h1->flags, HSF_BOLD | HSF_PERCENT);
    EXPECT_EQ(h1->side[HSIDE_TOP].margin, L / 2);
    const HEADSTYLE* h2 = draw_head_style(v, 2);
    ASSERT_TRUE(h2);
    EXPECT_STREQ(h2->face, "FixedSys");
    EXPECT_EQ(h2->size, 125);
    EXPECT_EQ(h2->flags, HSF_ITALIC | HSF_UNDERLINE);
    EXPECT_EQ(h2->side[HSIDE_BOTTOM].margin, L * 4 / 10);
    EXPECT_EQ(h2->side[HSIDE_BOTTOM].frame, 1);
    EXPECT_EQ(h2->side[HSIDE_BOTTOM].inset, L * 2 / 10);
    int32_t above = -1, below = -1;
    EXPECT_EQ(draw_head_spacing(h2, &above, &below), 1);
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, L * 4 / 10 + 1);
    // A FixedSys face draws in ＭＳ ゴシック, at the fixed size, italic and underlined.
    VIEWFONT* f2 = draw_head_font(v, 2, h2);
    ASSERT_TRUE(f2);
    EXPECT_STREQ(f2->face, "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E");
    EXPECT_EQ(f2->size, 125);
    EXPECT_EQ(f2->flags & (VF_BOLD | VF_ITALIC | VF_UNDERLINE), VF_ITALIC | VF_UNDERLINE);
    VIEWFONT* f1 = draw_head_font(v, 1, h1);
    ASSERT_TRUE(f1);
    EXPECT_EQ(f1->size, 2 * v->curfont->size);
    EXPECT_TRUE(f1->flags & VF_BOLD);
    // The ".a" line is a heading of level 1, but no row of a hex dump is.
    EXPECT_EQ(draw_head_level(v, text_physpos(v->text, 0)), 1);
    EXPECT_EQ(draw_head_level(v, text_physpos(v->text, 3)), 0);
    v->hexbytes = 1;
    EXPECT_EQ(draw_head_level(v, text_physpos(v->text, 0)), 0);
    v->hexbytes = 0;
    // Levels above 6 take the sixth style; the view's switch turns them all off.
    EXPECT_EQ(draw_head_style(v, 9), draw_head_style(v, 6));
    v->noheadstyles = 1;
    EXPECT_EQ(draw_head_style(v, 1), nullptr);
    v->noheadstyles = 0;
    // Lists, menus and fields take none.
    v->kind = int32_t(VIEWKIND_LIST);
    view_reload(v);
    EXPECT_EQ(v->headstyles, nullptr);
    v->kind = 0;
    view_destroy(v);
    // A dialog's single-line field (its creation style) shows ".pdf" as text, not as a heading.
    HTEXT t = text_newstr(".pdf");
    HVIEW f = view_create(t, frame, 18087937, 2, 0);
    text_free(t);
    ASSERT_TRUE(f);
    EXPECT_EQ(draw_head_level(f, text_physpos(f->text, 0)), 0);
    view_destroy(f);
}

TEST_F(HeadStyle, Heading200PercentBoldWithHalfALineAboveOnTheHeadlessSurface) {
    HVIEW v = make(doc(".HHHH\nHHHH\n"), 400, 300);
    ASSERT_TRUE(v);
    heading1(v, "200%", 1, "0.5L");
    const int32_t L = v->lineheight, P = v->linepitch ? v->linepitch : L;
    while (layout_extend(v, 0) > 0) {
    }
    const DISPLINE* head = view_line(v, 1, 0);
    const DISPLINE* body = view_line(v, 2, 0);
    ASSERT_TRUE(head && body);
    // The heading's row: its font's line, the view's line spacing and half a body line above.
    VIEWFONT* f = draw_head_font(v, 1, draw_head_style(v, 1));
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->lineheight, 2 * L, 2);
    EXPECT_EQ(head->topgap, L / 2);
    EXPECT_EQ(head->height, f->lineheight + (P - L) + L / 2);
    EXPECT_EQ(head->ascent, f->ascent + L / 2);
    EXPECT_EQ(body->height, P);
    EXPECT_EQ(body->topgap, 0);

    InvalidateRect(v->hwnd, nullptr);
    pf::headless()->pump();
    // Ink of the H's (past the heading's dot): the heading's rows begin below half a line and
    // are twice as many as the body's.
    draw_get_dc(v);
    const int32_t dot = int32_t(draw_line(v, text_physpos(v->text, 0), 0, DRAWOP_OFFSET_X, 1, head, 1));
    const Ink h = ink(v, dot + 1, 380, 0, head->height);
    const Ink b = ink(v, 0, 380, head->height, head->height + body->height);
    ASSERT_GE(h.top, 0);
    ASSERT_GE(b.top, 0);
    EXPECT_GE(h.top, L / 2);
    const double ratio = double(h.bottom - h.top) / double(b.bottom - b.top);
    EXPECT_GT(ratio, 1.8) << h.top << ".." << h.bottom << " vs " << b.top << ".." << b.bottom;
    EXPECT_LT(ratio, 2.25);
    // Wider too (the heading's face and weight are its own, so not exactly twice).
    const int32_t hw = int32_t(draw_line(v, text_physpos(v->text, 0), 0, DRAWOP_OFFSET_X, 1, head, 5)) - dot;
    const int64_t bp = text_physpos(v->text, int64_t(body->pos));
    const int32_t bw = int32_t(draw_line(v, bp, text_linestart(v->text, bp), DRAWOP_OFFSET_X, 2, body, 4));
    EXPECT_GT(hw, 3 * bw / 2) << hw << " " << bw;
    // A click on the heading's third H puts the caret before it.
    v->hitx = int64_t(dot + hw / 2 + hw / 8) * v->unitscale;
    EXPECT_EQ(draw_line(v, text_physpos(v->text, 0), 0, DRAWOP_HIT, 1, head, 0), 3);
    draw_release_dc(v);
    view_destroy(v);
}

TEST_F(HeadStyle, NoFrameFlagReservesNothing) {
    HVIEW v = make(doc(".HH\nHH\n"), 400, 300);
    ASSERT_TRUE(v);
    heading1(v, "100%", HSF_NOFRAME, "0.5L", "1L");
    while (layout_extend(v, 0) > 0) {
    }
    const DISPLINE* head = view_line(v, 1, 0);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->topgap, 0);
    EXPECT_EQ(head->height, v->linepitch ? v->linepitch : v->lineheight);
    view_destroy(v);
}

TEST_F(HeadStyle, AWrappedHeadingHasItsSpaceAboveItsFirstRowAndBelowItsLast) {
    HVIEW v = make(doc(".aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\nb\n"), 400, 300);
    ASSERT_TRUE(v);
    rec_setint(v->stylechoice, VSET_WRAPMODE, 1);
    rec_setint(v->stylechoice, VSET_WRAPCHARS, 20);
    heading1(v, "100%", 0, "1L", "0.5L");
    while (layout_extend(v, 0) > 0) {
    }
    const int32_t L = v->lineheight, P = v->linepitch ? v->linepitch : L;
    std::vector<const DISPLINE*> rows;
    for (int64_t n = 1; n <= view_line_total(v); n++) {
        const DISPLINE* r = view_line(v, n, 0);
        if (r && r->pos < 46) rows.push_back(r);
    }
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows.front()->topgap, L);
    EXPECT_EQ(rows.front()->height, P + L);
    for (size_t i = 1; i + 1 < rows.size(); i++) EXPECT_EQ(rows[i]->height, P) << i;
    EXPECT_EQ(rows.back()->topgap, 0);
    EXPECT_EQ(rows.back()->height, P + L / 2);
    view_destroy(v);
}

}  // namespace
