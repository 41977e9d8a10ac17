// The renderer's small measures and the view's display-line and line queries.
#include <gtest/gtest.h>

#include <climits>

#include "draw/draw.h"
#include "draw/drawline.h"
#include "draw/drawstate.h"
#include "markup/tagrec.h"
#include "tests/view/layoutfixture.h"
#include "view/fold.h"
#include "view/geom.h"

using namespace layouttest;

using PrimTest = LayoutTest;

TEST_F(PrimTest, WesternUnitsAndMarginWidths) {
    struct {
        uint32_t unit;
        int flag, want;
    } units[] = {{127, 0, 0}, {128, 0, 1}, {191, 1, 0}, {192, 1, 1}, {8191, 1, 1}, {8192, 0, 0}, {0x10080, 0, 1}};
    for (auto& u : units) EXPECT_EQ(chr_is_western(u.unit, u.flag), u.want) << u.unit << " " << u.flag;

    HVIEW v = view("x", 100);
    v->digitwidth = 8;
    v->halfwidth = 8;
    EXPECT_EQ(draw_number_width(v), 0);
    v->numbers = 1;
    v->numdigits = 4;
    EXPECT_EQ(draw_number_width(v), 5 * 8 * 1000);  // the digits and the separator's digit
    EXPECT_EQ(draw_wrap_width(v), 100 * 1000);
    v->wrapwidth = 0;
    EXPECT_EQ(draw_wrap_width(v), INT32_MAX);
    EXPECT_EQ(draw_left_gap(v), 0);
    v->gapmode = 1;
    EXPECT_EQ(draw_left_gap(v), 4);
    v->gapmode = 2;
    v->gapwidth = 11;
    EXPECT_EQ(draw_left_gap(v), 11);
    v->wrapwidth = 100;
    v->columns = 3;
    v->columngap = 5;
    EXPECT_EQ(view_column_width(v), 30);
}

TEST_F(PrimTest, ListHeadsAndMenuMarkers) {
    struct {
        const char* line;
        bool tex;
        uint32_t kind;
        int64_t len;
        bool numbers = false;  // the view recognises numbers instead of bullets
    } cases[] = {
        {"・ item", false, LISTHEAD_BULLET, 3},    {"●　item", false, LISTHEAD_BULLET, 4}, {"- item", false, LISTHEAD_BULLET, 2},
        {"-item", false, 0, 0},                    {"・\titem", false, 0, 0},              {"\\item x", true, LISTHEAD_ITEM, 6},
        {"\\item", true, LISTHEAD_ITEM, 5},        {"\\item x", false, 0, 0},              {"\\items", true, 0, 0},
        {"1. item", false, 0, 0},
        {"1. item", false, LISTHEAD_NUMBER, 3, true},  {"12.　item", false, LISTHEAD_NUMBER, 5, true},
        {"1.item", false, 0, 0, true},                 {"1 item", false, 0, 0, true},
        {"1234567890. item", false, 0, 0, true},       {"- item", false, 0, 0, true},
    };
    for (auto& c : cases) {
        HVIEW v = view(sjis(c.line));
        v->dispword = c.tex ? 0x10 : 0;
        v->listheadrec = c.numbers ? LHR_NUMBERS : LHR_BULLETS;
        int64_t len = -1;
        DRAWSTATE ds{};
        EXPECT_EQ(draw_list_head(v, text_physpos(v->text, 0), &len, &ds), c.kind) << c.line;
        EXPECT_EQ(len, c.len) << c.line;
        EXPECT_EQ(ds.listhead, c.kind) << c.line;
    }
    struct {
        const char* line;
        int want;
    } markers[] = {{".&(NULL)", 1}, {"...&(NULL", 1}, {"&(NULL)", 0}, {".&(NULLX)", 0}, {". &(NULL)", 0}, {".&(", 0}};
    for (auto& m : markers) {
        HVIEW v = view(m.line);
        EXPECT_EQ(view_is_submenu_marker(v->text, text_physpos(v->text, 0)), m.want) << m.line;
    }
    HVIEW v = view("ab\r\ncd\n");
    EXPECT_EQ(view_is_submenu_marker(v->text, -1), 0);
    int want[] = {0, 0, 1, 1, 0, 0, 1, 0};
    for (int64_t i = 0; i < 8; i++) EXPECT_EQ(view_text_linebreak_at(v->text, i), want[i]) << i;
}

TEST_F(PrimTest, RubyGroupsTellHowMuchWiderTheirReadingIs) {
    layout_set_tag_proc([](HTEXT, const char* p, int64_t* len, uint8_t*) -> uint32_t {
        if (p[0] != '\x81') return 0;
        if (uint8_t(p[1]) == 0x62) return *len = 2, TAG_RUBYBASE;
        if (uint8_t(p[1]) == 0x73) return *len = 2, TAG_RUBY;
        if (uint8_t(p[1]) == 0x74) return *len = 2, tag_close(TAG_RUBY);
        return 0;
    });
    // "｜ab《あいうえ》": a base of 16 px under a reading of 64 px.
    HVIEW v = view(sjis("｜ab《あいうえ》"));
    styled(v);
    v->markup = 1;
    WRAPSEG seg{WSEG_RUBY, 0, 6, 6, 10};
    DRAWSTATE ds{};
    ds.segs = &seg;
    ds.nsegs = 1;
    int64_t base = text_physpos(v->text, 0), wider = -1;
    struct {
        uint8_t bits;
        int64_t wider;
    } sizes[] = {{0, 16000}, {1 << 2, 32000}, {2 << 2, 6400}, {3 << 2, 0}};
    for (auto& s : sizes) {
        v->readings = s.bits;
        EXPECT_EQ(draw_ruby_group(v, base, base, 6, &ds, &wider), &seg);
        EXPECT_EQ(wider, s.wider) << int(s.bits);
    }
    EXPECT_EQ(draw_ruby_group(v, base, base, 4, &ds, &wider), nullptr);
    int64_t len = 0;
    EXPECT_EQ(draw_tag_at(v, base + 4, &len, nullptr, &ds, 0), uint32_t(TAG_RUBY));
    EXPECT_EQ(len, 2);
    v->largedoc = 1;
    EXPECT_EQ(draw_tag_at(v, base + 4, &len, nullptr, &ds, 0), 0u);
}

TEST_F(PrimTest, DisplayLineQueries) {
    HVIEW v = view("one\ntwo\nthree\n");
    EXPECT_EQ(view_caret_valid(v), 0);
    EXPECT_EQ(view_line_count(v), 4);
    EXPECT_TRUE(v->layoutstate & LS_END);
    v->caretdisp = 2;
    EXPECT_EQ(view_caret_valid(v), 1);
    view_line(v, 2, 0)->flags |= DLF_INFOLD;
    EXPECT_EQ(view_prev_visible_line(v, 3), 1);
    EXPECT_EQ(view_prev_visible_line(v, 1), 0);
    EXPECT_EQ(view_prev_visible_line(v, 99), 4);
}
