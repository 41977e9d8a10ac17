// The line-number margin from a view's settings: the numbers setting turns the margin on in
// display-line or text-line numbering, and rows wrapped at the window's edge leave its width out,
// so that margin and row together fill the window.
#include "tests/view/viewwndfixture.h"

#include "base/id.h"

#include "draw/draw.h"
#include "draw/drawline.h"
#include "view/viewapply.h"

using namespace viewwndtest;

using ViewMargin = ViewWndTest;

TEST_F(ViewMargin, TheNumbersSettingShowsTheMarginAndTheEdgeWrapLeavesItOut) {
    std::string s;
    for (int i = 0; i < 6; i++) s += "the quick brown fox jumps over the lazy dog and far away, again and again\n";
    HTEXT t = doc(s);
    HVIEW v = make(t, 500, 300);
    rec_setint(v->stylechoice, VSET_WRAPMODE, 2);
    own(v, VSET_WRAPMODE, 2);
    const int32_t plain = v->wrapwidth;
    EXPECT_EQ(v->numbers, 0);
    struct Case {
        int32_t setting;
        uint8_t numbers, numbering;
    } cases[] = {{1, 1, 2}, {2, 1, 0}, {4, 0, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        own(v, id_pack("PRHEAD"), c.setting);
        EXPECT_EQ(v->numbers, c.numbers);
        if (!c.numbers) {
            EXPECT_EQ(v->wrapwidth, plain);
            continue;
        }
        EXPECT_EQ(v->mg.numbering, c.numbering);
        const int32_t margin = draw_number_width(v) / v->unitscale;
        ASSERT_GT(margin, 0);
        EXPECT_EQ(v->wrapwidth, plain - margin);
        // Margin and row together stay inside the window.
        draw_get_dc(v);
        for (int64_t n = 1; n <= view_line_total(v) || layout_extend(v, 0) > 0; n++) {
            const DISPLINE* r = view_line(v, n, 0);
            if (!r) break;
            int64_t q = text_physpos(v->text, int64_t(r->pos));
            EXPECT_LE(draw_line(v, q, text_linestart(v->text, q), DRAWOP_OFFSET_X, n, r, int64_t(r->len)), 500) << n;
        }
        draw_release_dc(v);
    }
    view_destroy(v);
    text_free(t);
}
