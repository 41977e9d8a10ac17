// The small drawing helpers: heading styles, fills that spare the underline row, label prefixes,
// neighbour comparison of grouped lists and the predicates over list lines.
#include <gtest/gtest.h>

#include "base/id.h"
#include "draw/draw.h"
#include "draw/drawhelp.h"
#include "draw/drawprim.h"
#include "draw/headstyle.h"
#include "edit/sel.h"
#include "view/viewkind.h"
#include "platform/headless.h"
#include "view/font.h"
#include "tests/draw/paintfixture.h"

using namespace painttest;

TEST(HeadStyle, LevelsAndSwitches) {
    int styles[6] = {};
    const void* table[6];
    for (int i = 0; i < 6; i++) table[i] = &styles[i];
    tagDIZARO v{};
    EXPECT_EQ(draw_head_style(&v, 1), nullptr);  // no style table
    v.headstyles = table;
    struct {
        int level, want;  // index of the style, -1 none
    } cases[] = {{0, -1}, {-2, -1}, {1, 0}, {5, 4}, {6, 5}, {7, 5}, {99, 5}};
    for (auto& c : cases)
        EXPECT_EQ(static_cast<const void*>(draw_head_style(&v, c.level)), c.want < 0 ? nullptr : table[c.want]) << c.level;
    v.noheadstyles = 1;
    EXPECT_EQ(draw_head_style(&v, 2), nullptr);
    EXPECT_EQ(draw_head_style(nullptr, 2), nullptr);
}

TEST(LabelPrefix, LengthsAndIds) {
    struct {
        const char* s;
        int flag;
        int64_t want;
    } cases[] = {
        {"1234:x", 0, 5},  {"abcdef:", 0, 7},  {"abcdefg:", 0, 0},         {"12ab:", 0, 0},
        {"ab cd:", 0, 0},  {":", 0, 0},        {"", 0, 0},                 {"\x93\xfa\x96\x7b:", 0, 5},
        {"42 x", 1, 42},   {"7:", 1, 7},       {"abc def", 1, id_pack("abc")}, {"item:3", 1, id_pack("item")},
    };
    for (auto& c : cases) EXPECT_EQ(draw_label_prefix_len(c.s, c.flag), c.want) << c.s << " " << c.flag;
    EXPECT_EQ(draw_label_prefix_len(nullptr, 0), 0);
}

TEST_F(PaintTest, NeighboursOfGroupedLines) {
    HVIEW v = make("a\tx\tp\na\tx\tq\nb\tx\tq\n", 300, 100);
    struct {
        int group;
        int64_t line;
        int which, want;
    } cases[] = {
        {2, 0, 0, 1},    // the next line differs only after the group column
        {255, 0, 0, 0},  // whole lines differ
        {1, 6, 0, 0},    // "a" and "b"
        {1, 6, 1, 1},    // "a" and "a" above
        {3, 12, 1, 1},   // "q" and "q"
        {1, 0, 1, 0},    // no line above the first
        {1, 12, 0, 0},   // the line after the last is the empty end
    };
    for (auto& c : cases) {
        v->rd.groupcol = c.group;
        EXPECT_EQ(draw_same_as_neighbour(v, c.line, c.which), c.want) << c.group << " " << c.line << " " << c.which;
    }
    HVIEW w = make("same\nsame\n", 300, 100);
    w->rd.groupcol = 255;
    EXPECT_EQ(draw_same_as_neighbour(w, 0, 0), 1);
}

TEST_F(PaintTest, LinePredicates) {
    char name[16];
    std::string text = std::string(id_name(1154272904, name)) + " entry\nother line\n\tcell\n";
    HVIEW v = make(text, 300, 100);
    int64_t second = int64_t(text.find("other")), third = int64_t(text.find('\t'));
    EXPECT_EQ(draw_is_short_entry(v, 0), 0);  // only in role 33
    v->role = 33;
    EXPECT_EQ(draw_is_short_entry(v, 0), 1);
    EXPECT_EQ(draw_is_short_entry(v, second), 0);
    EXPECT_EQ(draw_line_has_cells(v->text, third), 1);
    EXPECT_EQ(draw_line_has_cells(v->text, second), 0);
    EXPECT_EQ(draw_count_tabs(v->text, 0, text_len(v->text)), 1);
    EXPECT_EQ(draw_count_tabs(v->text, 0, third), 0);
    // The display line that starts at a position, searched upwards.
    EXPECT_EQ(draw_find_displine(v, 3, second), view_line(v, 2, 0));
    EXPECT_EQ(draw_find_displine(v, 3, 1), nullptr);  // no row starts inside the first line
    EXPECT_EQ(draw_find_displine(v, 1, second), nullptr);
    // Menu lines: bit 30 follows the caret line in a view that marks it, except in role 23.
    constexpr uint32_t kCaret = 0x40000000;
    uint32_t base = draw_menu_line_state(v, second, 2);
    v->rd.markcaret = 1;
    v->caretdisp = 2;
    EXPECT_EQ(draw_menu_line_state(v, second, 2), base | kCaret);
    EXPECT_EQ(draw_menu_line_state(v, second, 3), base & ~kCaret);
    v->role = 23;
    EXPECT_EQ(draw_menu_line_state(v, second, 2), base);
    // The right end of the text column: the column's, or the window's less the scroll.
    v->wrapwidth = 200;
    EXPECT_EQ(draw_text_column_right(v), 200);
    v->role = 40;
    v->rd.hshift = 30;
    EXPECT_EQ(draw_text_column_right(v), 270);
    EXPECT_EQ(draw_edge_bar_width(v), 0);
    v->bars[0].shown = 1;
    EXPECT_EQ(draw_edge_bar_width(v), draw_bar_width(v));
    EXPECT_EQ(draw_line_buffer_available(v), 0);
    EXPECT_EQ(draw_line_buffer_create(v, v->hwnd, 10, 10), nullptr);
}

TEST_F(PaintTest, SizeStepsFromTheBaseSize) {
    HVIEW v = make("x\n", 100, 60);
    v->basesize = 120;
    v->curfont = font_select(v, "MS UI Gothic", 120, 0, FS_CURRENT);
    ASSERT_TRUE(v->curfont);
    EXPECT_EQ(draw_size_step(v, 2), 1);
    EXPECT_EQ(v->measurefont->size, 140);
    EXPECT_EQ(draw_size_step(v, -20), 1);  // below zero: a tenth of the base
    EXPECT_EQ(v->measurefont->size, 12);
}

TEST_F(PaintTest, FillSparesTheUnderlineRow) {
    HVIEW v = make("x\n", 100, 60);
    auto fill = [&](int32_t row) {
        win = v->hwnd;
        paintWith([&](HWND w) {
            paint_color(w, -5, -5, 105, 65, 0xFFFFFF);
            paint_color(w, 0, 0, 0, 0, 0x0000FF);  // selects red
            draw_fill_sparing_underline(v, 0, 10, 50000, 20, row, 0);
        });
        std::vector<int> ys;
        for (int y = 0; y < 60; y++)
            if (pf::headless()->pixel(*v->hwnd->nsview, 20, y) == 0xFFFF0000) ys.push_back(y);
        return ys;
    };
    // The rows of the whole rectangle, as the device has them; the spared row is the one of
    // the same index.
    std::vector<int> whole = fill(20);
    ASSERT_EQ(whole.size(), 10u);
    auto without = [&](size_t i) {
        std::vector<int> r = whole;
        r.erase(r.begin() + long(i));
        return r;
    };
    EXPECT_EQ(fill(19), without(9));  // the row at y2 - 1: one fill of [y1, y2 - 1)
    EXPECT_EQ(fill(14), without(4));
    EXPECT_EQ(fill(10), without(0));
    EXPECT_EQ(fill(9), whole);  // outside: the whole rectangle
}

TEST_F(PaintTest, FormFieldColourStates) {
    HVIEW v = make("abc def\n", 100, 60);
    FORMFIELD plain{0, 0xFFFFFF, 0x000000, 0, 0};
    FORMFIELD same{0, 0x808080, 0x808080, 1, 2};
    FORMFIELD same5370{5370, 0x808080, 0x808080, 1, 2};
    FORMFIELD bothsame{5370, 0x808080, 0x808080, 3, 3};
    v->rd.drawing = 0;
    EXPECT_EQ(draw_field_color_mode(v, &plain, 7, FFC_DRAW), 7);  // measuring: unchanged
    v->rd.drawing = 1;
    EXPECT_EQ(draw_field_color_mode(v, nullptr, 7, FFC_DRAW), 7);
    EXPECT_EQ(draw_field_color_mode(v, &same, 7, FFC_DRAW), 7);
    EXPECT_EQ(draw_field_color_mode(v, &bothsame, 7, FFC_DRAW), 7);
    EXPECT_EQ(draw_field_color_mode(v, &same5370, 7, FFC_DRAW), CS_NORMAL);
    EXPECT_EQ(v->rd.colorstate, CS_NORMAL);
    EXPECT_EQ(draw_field_color_mode(v, &plain, 7, FFC_DRAW), CS_FIELD);
    EXPECT_EQ(v->rd.colorstate, CS_FIELD);
    EXPECT_EQ(v->rd.fieldbg, 0xFFFFFFu);
    EXPECT_EQ(v->rd.fieldfg, 0x000000u);
    // The caret line of a focused view draws as selected, unless a selection or a composition
    // is there.
    v->focusmark = 1;
    EXPECT_EQ(draw_field_color_mode(v, &plain, 7, FFC_DRAW), CS_FIELD);
    EXPECT_EQ(draw_field_color_mode(v, &plain, 7, FFC_DRAW | FFC_CARET), CS_SELECTED);
    v->sysimelen = 2;
    EXPECT_EQ(draw_field_color_mode(v, &plain, 7, FFC_DRAW | FFC_CARET), CS_FIELD);
    v->sysimelen = 0;
    sel_set_range(v, 3, 0);
    EXPECT_EQ(draw_field_color_mode(v, &plain, 7, FFC_DRAW | FFC_CARET), CS_FIELD);
}

TEST_F(PaintTest, SelectionAsTheRendererSeesIt) {
    HVIEW v = make("abc def\n", 100, 60);
    EXPECT_EQ(draw_in_selection(v, 0), 0);
    sel_set_range(v, 5, 2);
    struct {
        int64_t pos;
        int want;
    } cases[] = {{1, 0}, {2, 1}, {4, 1}, {5, 0}, {7, 0}};
    for (auto& c : cases) EXPECT_EQ(draw_in_selection(v, c.pos), c.want) << c.pos;
    v->selhidden = 1;
    EXPECT_EQ(draw_in_selection(v, 3), 0);
    EXPECT_EQ(draw_in_selection(nullptr, 3), 0);
}

TEST_F(PaintTest, HeadBrushSelectsTheBandAndGivesTheKeptOneBack) {
    HVIEW v = make("x\n", 100, 60);
    HEADSTYLE hs{};
    hs.bandcolor = 0x00FF00;  // green
    auto fill_at = [&](int how) {
        win = v->hwnd;
        paintWith([&](HWND w) {
            paint_color(w, -5, -5, 105, 65, 0xFFFFFF);
            paint_color(w, 0, 0, 0, 0, 0x0000FF);  // selects red
            v->textbg = 0xFF0000;                  // blue background
            v->colorsok = 1;
            draw_head_brush(v, &hs, how);
            draw_view_rect(v, 0, 10, 50000, 20, 0);
            uint32_t inside = pf::headless()->pixel(*v->hwnd->nsview, 20, 15);
            draw_head_brush(v, &hs, 0);
            draw_view_rect(v, 0, 30, 50000, 40, 0);
            EXPECT_EQ(hs.bandbrush, nullptr);
            EXPECT_EQ(pf::headless()->pixel(*v->hwnd->nsview, 20, 35), 0xFFFF0000u) << "the kept red brush is back";
            return inside;
        });
        return pf::headless()->pixel(*v->hwnd->nsview, 20, 15);
    };
    EXPECT_EQ(fill_at(1), 0xFF00FF00u);
    EXPECT_EQ(fill_at(2), 0xFF0000FFu);
    draw_head_brush(v, &hs, 0);  // nothing made: nothing happens
    draw_head_brush(v, nullptr, 1);
}

TEST(PickList, MenusAndListsByKindAndRole) {
    struct {
        int32_t kind;
        int role, nopick, want;
    } cases[] = {
        {int32_t(VIEWKIND_MENU), 0, 0, 1}, {int32_t(VIEWKIND_MENU), 23, 0, 1}, {int32_t(VIEWKIND_MENU), 0, 1, 0},
        {int32_t(VIEWKIND_MENUBAR), 0, 0, 1}, {int32_t(VIEWKIND_MENUBAR), 23, 0, 0}, {0, 0, 0, 0},
    };
    for (auto& c : cases) {
        tagDIZARO v{};
        v.kind = c.kind;
        v.role = c.role;
        v.menunopick = c.nopick;
        EXPECT_EQ(view_is_pick_list(&v), c.want) << c.kind << " " << c.role;
    }
    EXPECT_EQ(view_is_pick_list(nullptr), 0);
}
