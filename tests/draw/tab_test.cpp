// Tab cells and column stops: the stop rules, the stops the rows measure, draw and hit-test alike,
// and the columns of tab-expanded text against the system's own expand.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

#include "draw/draw.h"
#include "draw/drawtab.h"
#include "tests/draw/drawfixture.h"
#include "view/geom.h"
#include "view/layout.h"

namespace {

using namespace drawtest;

class TabTest : public DrawTest {
protected:
    // A document view in a fixed-pitch face.
    HVIEW mono(const std::string& bytes) {
        HVIEW v = doc(bytes);
        v->measurefont = font_select(v, "Andale Mono", 120, 0, FS_CURRENT);
        v->linepitch = v->lineheight;
        view_layout_reset(v);
        return v;
    }
    // The space advance of the view's measuring font (px).
    static int64_t space_px(HVIEW v) {
        draw_get_dc(v);
        int32_t w[2] = {0, 0};
        draw_text_width(v, " ", 1, w);
        draw_release_dc(v);
        return w[0] / v->unitscale;
    }
};

// The stop rules on their own: a view with an 8 px space (x units of 1000 per px).
TEST_F(TabTest, TheFirstMatchingRuleGivesTheStop) {
    struct Case {
        const char* name;
        std::function<void(HVIEW, DRAWSTATE&)> set;
        int32_t x;       // px from the text start
        uint32_t flags;
        int32_t stop;    // px
    };
    const Case cases[] = {
        {"tab width 4, symbol 1 px", [](HVIEW v, DRAWSTATE&) { v->tabs.symbolwidth = 1; }, 31, 0, 32},
        {"gap below 90 % of a 12 px symbol", [](HVIEW v, DRAWSTATE&) { v->tabs.symbolwidth = 12; }, 31, 0, 64},
        {"gap of 11 px is not below 90 % of 12 px", [](HVIEW v, DRAWSTATE&) { v->tabs.symbolwidth = 12; }, 21, 0, 32},
        {"printing: any gap below the symbol", [](HVIEW v, DRAWSTATE&) { v->tabs.symbolwidth = 12; v->printdc = v->hwnd; }, 21, 0, 64},
        {"on a stop", [](HVIEW, DRAWSTATE&) {}, 32, 0, 64},
        {"one-space tabs", [](HVIEW v, DRAWSTATE&) { v->tabs.onespace = 1; }, 31, 0, 32},
        {"one-space tabs on a stop", [](HVIEW v, DRAWSTATE&) { v->tabs.onespace = 1; }, 32, 0, 40},
        {"syntax kind 7, first tab", [](HVIEW v, DRAWSTATE&) { v->text->dockind = 7; }, 5, 0, 17 * 8},
        {"syntax kind 7, later tab", [](HVIEW v, DRAWSTATE& d) { v->text->dockind = 7; d.cell_index = 1; }, 150, 0, 37 * 8},
        {"syntax kind 7 keeps the minimum", [](HVIEW v, DRAWSTATE&) { v->text->dockind = 7; }, 200, 0, 208},
        {"syntax kind 103, first tab", [](HVIEW v, DRAWSTATE&) { v->text->dockind = 103; }, 5, 0, 26 * 8},
        {"syntax kind 103, later tab", [](HVIEW v, DRAWSTATE& d) { v->text->dockind = 103; d.cell_index = 1; }, 300, 0, 308},
        {"minimum tabs", [](HVIEW, DRAWSTATE& d) { d.line_bits = 0x100; }, 31, 0, 39},
        {"a limit cuts the stop 3 spaces short", [](HVIEW, DRAWSTATE& d) { d.tab_limit = 100 * 1000; }, 90, 0, 76},
        {"aligned: the minimum without widths", [](HVIEW v, DRAWSTATE&) { v->alignmode = 1; }, 31, 0, 39},
        {"comma mode: a TAB takes a plain stop", [](HVIEW v, DRAWSTATE&) { v->alignmode = 2; }, 31, 0, 32},
        {"comma mode: a comma is aligned", [](HVIEW v, DRAWSTATE&) { v->alignmode = 2; }, 31, NC_CSV, 39},
        {"bar mode: a TAB takes a plain stop", [](HVIEW v, DRAWSTATE&) { v->alignmode = 4; }, 31, 0, 32},
        {"the column-x table", [](HVIEW v, DRAWSTATE& d) {
             static const int32_t colx[] = {2, 100 * 1000, 50 * 1000};
             v->alignmode = 1;
             v->tabs.colx = colx;
             d.cellx = 10 * 1000;
         }, 31, 0, 110},
        {"only the first tab aligned", [](HVIEW v, DRAWSTATE& d) {
             static const int32_t colx[] = {2, 100 * 1000, 50 * 1000};
             v->alignmode = 1;
             v->tabs.colx = colx;
             v->tabs.alignfirst = 1;
             d.tab_count = 1;
         }, 31, 0, 32},
        {"a virtual boundary is aligned", [](HVIEW, DRAWSTATE&) {}, 31, NC_VIRTUAL, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = doc("x\n");
        v->tabwidth = 4;
        v->halfwidth = 8;  // the character width of the fixed stops
        DRAWSTATE ds{};
        ds.space_width = 8000;
        c.set(v, ds);
        const int64_t p = text_physpos(v->text, 0);
        EXPECT_EQ(draw_next_column(v, p, p, nullptr, 0, c.x * 1000, INT32_MAX, &ds, c.flags), c.stop * 1000);
        EXPECT_EQ(v->drawcurx, c.stop * 1000);
        EXPECT_GE(ds.tab_count, 1);
        EXPECT_EQ(ds.overflow, 0);
    }
}

// Ruled-table mode puts the aligned cells of a drawn row in a grid: a rule at each aligned boundary
// and one under the cell; without the mode, or at a plain tab stop, the row draws no rule.
TEST_F(TabTest, RuledTableModeDrawsTheAlignedCellsBorders) {
    const struct {
        bool mode;
        uint32_t align;  // the view's alignment mode
        bool borders;
    } cases[] = {{true, 1, true}, {true, 0, false}, {false, 1, false}};
    for (const auto& c : cases) {
        HVIEW v = doc("ab\tc\tdef\n");
        v->alignmode = c.align;
        v->ruledtable = c.mode;
        v->rulecolor = 0x0000FF;
        rows(v);
        int rules = 0;
        for (const auto& r : draw_rows(v, 1, 1))
            if (r.kind == pf::DrawRecord::FillRect && (r.rect.w <= 1 || r.rect.h <= 1) &&
                r.color.r > 0.9 && r.color.b < 0.1)
                rules++;
        EXPECT_EQ(rules >= 3, c.borders) << c.mode << " " << c.align << ": " << rules;
        if (!c.borders) EXPECT_EQ(rules, 0);
    }
}

TEST_F(TabTest, SpreadColumnsAndTheLimit) {
    HVIEW v = doc("a\tb\tc\td\n");
    v->tabs.spread = 1;
    v->wrapwidth = 400;
    DRAWSTATE ds{};
    ds.space_width = 8000;
    ds.line_tab_count = 3;
    const int64_t p = text_physpos(v->text, 0);
    int32_t x = 8000;
    for (int k = 1; k <= 3; k++) {
        x = draw_next_column(v, p, p, nullptr, 2 * k - 1, x, INT32_MAX, &ds, 0);
        EXPECT_EQ(x, k * 100 * 1000) << "tab " << k;
        x += 8000;
    }
    // A stop at the limit: the line breaks after that tab.
    HVIEW w = doc("abc\tdef\n");
    w->tabwidth = 4;
    DRAWSTATE d2{};
    d2.space_width = 8000;
    const int64_t q = text_physpos(w->text, 0);
    EXPECT_EQ(draw_next_column(w, q, q, nullptr, 3, 24000, 32000, &d2, 0), 32000);
    EXPECT_EQ(d2.overflow, 1);
    EXPECT_EQ(d2.overflow_index, 4);
    // An aligned boundary records its cell and its natural width.
    w->alignmode = 1;
    DRAWSTATE d3{};
    d3.space_width = 8000;
    d3.cell_widths = text_new();
    EXPECT_EQ(draw_next_column(w, q, q, nullptr, 3, 24000, INT32_MAX, &d3, 0), 32000);
    EXPECT_EQ(d3.cell_index, 1);
    EXPECT_EQ(d3.cellx, 32000);
    ASSERT_EQ(text_len(d3.cell_widths), 4);
    int32_t rec = 0;
    memcpy(&rec, text_cstr(d3.cell_widths), 4);
    EXPECT_EQ(rec, 32000);
    text_free(d3.cell_widths);
}

// Every stop of the rows, in spaces of a fixed-pitch face: OFFSET_X there, the x where DRAW puts
// the cell's first character, HIT there, and the layout's cells of aligned rows all agree.
TEST_F(TabTest, MeasuringEqualsDrawing) {
    struct Row {
        const char* name;
        std::string text;
        std::function<void(HVIEW)> set;
        std::vector<int64_t> after;   // byte offsets of the characters after each boundary
        std::vector<double> stops;    // their x in spaces (or px when px is set)
        bool px;
        int cell;                     // the boundary that is an aligned cell, -1 none
    };
    const Row table[] = {
        {"tab width 4", "a\tb\n", [](HVIEW v) { v->tabwidth = 4; }, {2}, {4}, false, -1},
        {"symbol 1 px", "abc\tx\n", [](HVIEW v) { v->tabwidth = 4; v->tabs.symbolwidth = 1; }, {4}, {4}, false, -1},
        {"symbol wider than the gap", "abc\tx\n", [](HVIEW v) { v->tabwidth = 4; v->tabs.symbolwidth = 40; }, {4}, {8}, false, -1},
        {"on a stop", "abcd\tx\n", [](HVIEW v) { v->tabwidth = 4; }, {5}, {8}, false, -1},
        {"one-space tabs", "ab\tc\td\n", [](HVIEW v) { v->tabs.onespace = 1; }, {3, 5}, {3, 5}, false, -1},
        {"spread evenly", "a\tb\tc\td\n", [](HVIEW v) { v->tabs.spread = 1; v->wrapwidth = 400; }, {2, 4, 6}, {100, 200, 300}, true, -1},
        {"syntax kind 7", "a\tb\tc\n", [](HVIEW v) { v->text->dockind = 7; }, {2, 4}, {17, 37}, false, -1},
        {"first tab aligned", "a\tb\tc\n", [](HVIEW v) { v->alignmode = 1; v->tabs.alignfirst = 1; v->tabwidth = 4; }, {2, 4}, {2, 4}, false, 0},
        {"comma mode", "a\tb,c\n", [](HVIEW v) { v->alignmode = 2; v->tabwidth = 4; }, {2, 4}, {4, 6}, false, 1},
        {"tab marks", "ab\tc\td\n", [](HVIEW v) { v->tabwidth = 4; v->tabs.markmode = 1; v->tabs.symbolwidth = 2; }, {3, 5}, {4, 8}, false, -1},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.name);
        HVIEW v = mono(r.text);
        r.set(v);
        view_layout_reset(v);
        ASSERT_EQ(rows(v), 2);
        const int64_t sp = space_px(v);
        ASSERT_GT(sp, 0);
        const int32_t x0 = 4000;
        auto recs = texts(draw_rows(v, 1, 1, x0));
        for (size_t i = 0; i < r.after.size(); i++) {
            const int64_t want = r.px ? int64_t(r.stops[i]) : int64_t(r.stops[i] * double(sp));
            const int64_t at = op(v, 1, DRAWOP_OFFSET_X, r.after[i]);
            EXPECT_EQ(at, want) << "boundary " << i;
            // The piece that starts with the character after the boundary.
            const char16_t ch = char16_t(uint8_t(r.text[size_t(r.after[i])]));
            bool drawn = false;
            for (const auto& t : recs)
                if (!t.text.empty() && t.text[0] == ch && int64_t(t.position.x - v->hwnd->insetl) == x0 / 1000 + at) drawn = true;
            EXPECT_TRUE(drawn) << "a piece drawn at the stop of boundary " << i;
            v->hitx = at * v->unitscale;
            EXPECT_EQ(op(v, 1, DRAWOP_HIT), r.after[i]);
        }
        if (r.cell >= 0) {
            HTEXT cells = layout_new_cell_list();
            op(v, 1, DRAWOP_CELLS, reinterpret_cast<intptr_t>(cells));
            const int32_t* c = reinterpret_cast<const int32_t*>(text_cstr(cells));
            std::vector<int64_t> got(c, c + text_len(cells) / 4);
            text_free(cells);
            ASSERT_EQ(got.size(), 3u) << "the row's start, the cell and the row's end";
            EXPECT_EQ(got[1] / v->unitscale, int64_t(r.stops[size_t(r.cell)] * double(sp)));
        }
        if (v->tabs.markmode == 1) {
            size_t marks = 0;
            for (const auto& t : recs) marks += t.text == u"\u25B6";
            EXPECT_EQ(marks, r.after.size()) << "a tab mark at every TAB";
        }
    }
}

// Random lines of printable ASCII and TABs in a fixed-pitch face with no symbol width: every
// character's x over the advance is its column in the output of `expand -t N`.
TEST_F(TabTest, ColumnsMatchTheSystemExpand) {
    std::mt19937 rng(52);
    std::uniform_int_distribution<int> len(0, 40), pick(0, 9), ch(0x21, 0x7E);
    for (int n : {1, 4, 8}) {
        std::string input;
        std::vector<std::string> lines;
        for (int i = 0; i < 40; i++) {
            std::string l;
            for (int k = len(rng); k > 0; k--) l += pick(rng) < 3 ? '\t' : char(ch(rng));
            lines.push_back(l);
            input += l + "\n";
        }
        char path[] = "/tmp/vvexpandXXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, input.data(), input.size()), ssize_t(input.size()));
        close(fd);
        std::string cmd = "expand -t " + std::to_string(n) + " " + path;
        FILE* f = popen(cmd.c_str(), "r");
        ASSERT_NE(f, nullptr);
        std::string out;
        char buf[4096];
        for (size_t k; (k = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, k);
        pclose(f);
        unlink(path);
        std::vector<std::string> expanded;
        for (size_t s = 0, e; (e = out.find('\n', s)) != std::string::npos; s = e + 1) expanded.push_back(out.substr(s, e - s));
        ASSERT_EQ(expanded.size(), lines.size());

        HVIEW v = mono(input);
        v->tabwidth = uint8_t(n);
        view_layout_reset(v);
        const int64_t sp = space_px(v);
        ASSERT_GT(sp, 0);
        ASSERT_EQ(rows(v), int64_t(lines.size()) + 1);
        for (size_t i = 0; i < lines.size(); i++) {
            const std::string& l = lines[i];
            const std::string& e = expanded[i];
            // Walk the expanded line beside the input: the input's characters stand in it in order.
            size_t col = 0;
            for (size_t k = 0; k < l.size(); k++) {
                if (l[k] == '\t') continue;
                while (col < e.size() && e[col] == ' ') col++;
                ASSERT_LT(col, e.size());
                ASSERT_EQ(e[col], l[k]);
                EXPECT_EQ(op(v, int64_t(i) + 1, DRAWOP_OFFSET_X, int64_t(k)), int64_t(col) * sp)
                    << "tab width " << n << " line " << i << " byte " << k;
                col++;
            }
            EXPECT_EQ(op(v, int64_t(i) + 1, DRAWOP_OFFSET_X, int64_t(l.size())), int64_t(e.size()) * sp)
                << "tab width " << n << " line " << i << " end";
        }
    }
}

}  // namespace
