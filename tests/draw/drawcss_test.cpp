// Lines of a Markdown view drawn with a sheet: the fills and borders of their elements in the
// band, the text after the space the elements take, and the caret's measure of that text.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "draw/draw.h"
#include "draw/drawline.h"
#include "draw/drawcss.h"
#include "markdown/css.h"
#include "markup/mdroads.h"
#include "markup/textstyle.h"
#include "platform/headless.h"
#include "tests/draw/drawfixture.h"
#include "tests/draw/paintfixture.h"
#include "text/linetab.h"
#include "view/displine.h"
#include "view/font.h"

namespace {

using layouttest::kHalf;

class DrawCss : public painttest::PaintTest {
protected:
    void TearDown() override {
        for (HVIEW v : owned) view_css_free(v, 1);
        PaintTest::TearDown();
    }
    HVIEW md(const std::string& bytes, const char* sheet, bool vertical = false, uint8_t kind = 14) {
        HVIEW v = make(bytes, 400, 200, vertical);
        v->text->dockind = kind;
        v->text->mddialect = 2;
        v->text->notypeauto = 1;
        text_linetabinit(v->text);
        v->csslayout = 2;
        v->cssdraw = CSSD_ON;
        v->csssheet = css_normalize(sheet);
        view_layout_reset(v);
        while (layout_extend(v, 0) > 0) {
        }
        return v;
    }
    // The view laid out again in a proportional face of the platform's, whose bold advances are
    // not its regular ones.
    HVIEW proportional(HVIEW v) {
        v->measurefont = font_select(v, "MS UI Gothic", 120, 0, FS_CURRENT);
        v->linepitch = v->lineheight;
        view_layout_reset(v);
        while (layout_extend(v, 0) > 0) {
        }
        return v;
    }
    // The view painted with its text's inline marks read as Markdown.
    std::vector<pf::DrawRecord> paint_marks(HVIEW v) {
        TEXTSTYLE st{};
        st.notation = NOTATION_MARKDOWN;
        st.flags = 2u << STYLEF_MDDIALECT_SHIFT;
        v->text->style = style_copy(&st);
        win = v->hwnd;
        return paintWith([&](HWND) { draw_paint(v, PAINT_ALL); });
    }
    static int64_t offset_x(HVIEW v, int64_t n, int64_t off) {
        const DISPLINE* r = view_line(v, n, 0);
        draw_get_dc(v);
        const int64_t q = text_physpos(v->text, int64_t(r->pos));
        const int64_t x = draw_line(v, q, text_linestart(v->text, q), DRAWOP_OFFSET_X, n, r, intptr_t(off));
        draw_release_dc(v);
        return x;
    }
};

TEST_F(DrawCss, QuoteBorderAndInsetText) {
    // In vertical writing the sheet's top is the side where the column's lines begin.
    const char* sheets[] = {"blockquote { margin-left: 10px; border-left: 3px solid #ff0000; padding-left: 4px; }\n",
                            "blockquote { margin-top: 10px; border-top: 3px solid #ff0000; padding-top: 4px; }\n"};
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        HVIEW v = md("> quoted\n\nplain\n", sheets[vertical], vertical);
        win = v->hwnd;
        const auto recs = paintWith([&](HWND) { draw_paint(v, PAINT_ALL); });
        int red = 0;
        for (const pf::DrawRecord& r : recs)
            if (r.kind == pf::DrawRecord::FillRect && r.color.r > 0.99 && r.color.g < 0.01 && r.color.b < 0.01) {
                ++red;
                // Three pixels across the line, down the quote's row only.
                EXPECT_NEAR(std::min(r.device.w, r.device.h), 3, 0.5);
                EXPECT_NEAR(std::max(r.device.w, r.device.h), layouttest::kPitch, 1);
            }
        EXPECT_EQ(red, 1);
        // The caret measures the quote's text (after "> ") 17 px further in than the plain line's.
        EXPECT_EQ(offset_x(v, 1, 2) - offset_x(v, 3, 0), 17 + 2 * kHalf);
    }
}

// The space above and below a paragraph makes its first row lower and its last taller; a top
// or bottom border is drawn in that space, and the text stands below the space above.
TEST_F(DrawCss, SpaceAboveAndBelowParagraphs) {
    HVIEW v = md("# H\n\npara\n", "h1 { margin-top: 10px; border-bottom: 2px solid #00ff00; }\n");
    const DISPLINE* r1 = view_line(v, 1, 0);
    ASSERT_TRUE(r1);
    EXPECT_EQ(int(r1->height), layouttest::kPitch + 12);
    EXPECT_EQ(int(view_line(v, 3, 0)->height), layouttest::kPitch) << "a plain paragraph takes no space";
    win = v->hwnd;
    const auto recs = paintWith([&](HWND) { draw_paint(v, PAINT_ALL); });
    int green = 0;
    double texty = -1, greeny = -1;
    for (const pf::DrawRecord& r : recs) {
        if (r.kind == pf::DrawRecord::FillRect && r.color.g > 0.99 && r.color.r < 0.01 && r.color.b < 0.01) {
            ++green;
            greeny = r.device.y;
            EXPECT_NEAR(r.device.h, 2, 0.5);
            EXPECT_GT(r.device.w, 100) << "across the column";
        }
        if (r.kind == pf::DrawRecord::TextLine && r.text == u"# H") texty = r.device.y;
    }
    EXPECT_EQ(green, 1);
    // The border closes the row's band, ten pixels and the text's height below its top.
    EXPECT_NEAR(greeny, layouttest::kPitch + 10, 1.5);
    EXPECT_GE(texty, 10 - 0.5);
}

TEST_F(DrawCss, ThematicBreaksDrawARuleAcrossTheColumn) {
    // A dash line under a paragraph line underlines a heading instead.
    const struct {
        const char* text;
        int rules;
    } cases[] = {{"a\n\n---\n\nb\n", 1}, {"a\n\n***\n", 1}, {"a\n---\n", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        HVIEW v = md(c.text, "p { color: #000000; }\n");
        win = v->hwnd;
        const auto recs = paintWith([&](HWND) { draw_paint(v, PAINT_ALL); });
        int rules = 0;
        for (const pf::DrawRecord& r : recs)
            if (r.kind == pf::DrawRecord::FillRect && r.device.h <= 1.5 && r.device.w > 100) ++rules;
        EXPECT_EQ(rules, c.rules);
    }
}

TEST_F(DrawCss, InlineSpansTakeTheirElementsColour) {
    HVIEW v = md("a **bold** c\n", "strong { color: #ff0000; }\n");
    const auto recs = paint_marks(v);
    std::u16string red, other;
    for (const pf::DrawRecord& r : recs) {
        if (r.kind != pf::DrawRecord::TextLine) continue;
        for (const auto& run : r.foregroundRuns) {
            const bool isred = run.color.r > 0.99 && run.color.g < 0.01 && run.color.b < 0.01;
            (isred ? red : other) += std::u16string(r.text.begin() + run.start, r.text.begin() + run.start + run.length);
        }
    }
    // The span from its opening mark in the element's colour, the rest in the paragraph's.
    EXPECT_EQ(red, u"**bold");
    EXPECT_EQ(other, u"a ** c");
}

// A code span's background goes behind its text; the text after it stands on the paper.
TEST_F(DrawCss, CodeSpansTakeTheirBackground) {
    HVIEW v = md("a `code` c\n", "code { background-color: #00ff00; }\n");
    const auto recs = paint_marks(v);
    std::u16string green;
    for (const pf::DrawRecord& r : recs) {
        if (r.kind != pf::DrawRecord::TextLine) continue;
        for (const auto& run : r.backgroundRuns)
            if (run.color.g > 0.99 && run.color.r < 0.01 && run.color.b < 0.01)
                green += std::u16string(r.text.begin() + run.start, r.text.begin() + run.start + run.length);
    }
    EXPECT_EQ(green, u"`code");
}

// Bold and italic spans are drawn in fonts of their own, nested ones in both, each character at
// the place the row measured for it; the rest of the row stays in the row's font, drawn once.
TEST_F(DrawCss, BoldAndItalicSpansTakeTheirFonts) {
    const std::u16string src = u"a **b _i_ b** *i* c";
    HVIEW v = proportional(md("a **b _i_ b** *i* c\n", "strong { font-weight: bold; }\nem { font-style: italic; }\n"));
    const auto recs = paint_marks(v);
    std::u16string plain, bold, italic, both;
    double x0 = -1;
    size_t from = 0;
    for (const pf::DrawRecord& r : recs) {
        if (r.kind != pf::DrawRecord::TextLine) continue;
        const bool b = r.font.find(" Bold") != std::string::npos;
        const bool i = r.font.find(" Italic") != std::string::npos || r.font.find(" Oblique") != std::string::npos;
        (b && i ? both : b ? bold : i ? italic : plain) += r.text;
        const size_t at = src.find(r.text, from);
        ASSERT_NE(at, std::string::npos);
        from = at + r.text.size();
        if (x0 < 0) x0 = r.position.x;
        if (b || i) {
            EXPECT_EQ(r.text.size(), 1u);
            EXPECT_NEAR(r.position.x - x0, double(offset_x(v, 1, int64_t(at)) - offset_x(v, 1, 0)), 1.0) << at;
        }
    }
    EXPECT_EQ(bold, u"**b _ b") << "the inner close mark back in the outer span";
    EXPECT_EQ(both, u"_i");
    EXPECT_EQ(italic, u"*i");
    EXPECT_EQ(plain, u"a ** * c") << "closing marks and the text between drawn once, upright";
    EXPECT_FALSE(v->rd.overdraw) << "the view's own request stays as it was";
}

// A span's own face and size: code in a fixed-width face, a sheet's font-family and font-size,
// each character drawn where the row measured it; the rest of the row keeps the row's font.
TEST_F(DrawCss, SpansTakeTheirOwnFaceAndSize) {
    const std::u16string src = u"a `c` *e* z";
    HVIEW v = proportional(md("a `c` *e* z\n", "em { font-family: \"Times-Roman\"; font-size: 200%; }\n"));
    const auto recs = paint_marks(v);
    std::string plainfont;  // the row's face
    double x0 = -1, plainsize = 0;
    size_t from = 0;
    std::u16string code, em;
    for (const pf::DrawRecord& r : recs) {
        if (r.kind != pf::DrawRecord::TextLine) continue;
        const size_t at = src.find(r.text, from);
        ASSERT_NE(at, std::string::npos);
        from = at + r.text.size();
        if (x0 < 0) x0 = r.position.x;
        if (r.text == u"a ") plainfont = r.face, plainsize = r.size;
        if (plainfont.empty() || (r.face == plainfont && r.size == plainsize)) continue;
        if (r.face == "Andale Mono") code += r.text;
        else if (r.size > plainsize * 1.5) em += r.text;
        EXPECT_NEAR(r.position.x - x0, double(offset_x(v, 1, int64_t(at)) - offset_x(v, 1, 0)), 1.0) << at;
    }
    EXPECT_NE(code.find(u"c"), std::u16string::npos) << "code in a fixed-width face";
    EXPECT_NE(em.find(u"e"), std::u16string::npos) << "the span's own family at twice the size";
}

// A span that a row break cuts goes on in the next row of its line.
TEST_F(DrawCss, SpansCarryIntoTheNextRowOfTheirLine) {
    HVIEW v = md("**aaaa bbbb cccc**\n", "strong { font-weight: bold; }\n");
    v->measurefont = font_select(v, "MS UI Gothic", 120, 0, FS_CURRENT);
    v->linepitch = v->lineheight;
    v->wrapwidth = 60;
    view_layout_reset(v);
    while (layout_extend(v, 0) > 0) {
    }
    ASSERT_TRUE(view_line(v, 2, 0));
    std::u16string bold, plain;
    for (const pf::DrawRecord& r : paint_marks(v))
        if (r.kind == pf::DrawRecord::TextLine) (r.font.find(" Bold") != std::string::npos ? bold : plain) += r.text;
    EXPECT_EQ(plain, u"**");
    EXPECT_EQ(bold, u"**aaaa bbbb cccc");
}

// A Markdown table in the sheet display: its bars are no text, every row's cells of a column start
// at one x (the widest content decides), the rule row shows no dashes, and the frame's vertical
// lines stand at the same x down the table. A line of bars with no rule row is no table.
TEST_F(DrawCss, MarkdownTableLinesItsCellsUpInFramedColumns) {
    HVIEW v = proportional(md("| a | bbbbbb |\n|---|---|\n| cccccc | d |\n\nx | y\n", "p { color: #000000; }\n"));
    v->rulecolor = 0x0000FF;
    // Column 1 starts after the lead bar, column 2 after the second bar: byte 5 of row 1, 10 of row 3.
    EXPECT_EQ(offset_x(v, 1, 1), offset_x(v, 3, 1));
    EXPECT_EQ(offset_x(v, 1, 5), offset_x(v, 3, 10));
    EXPECT_EQ(offset_x(v, 2, 5), offset_x(v, 3, 10)) << "the rule row's cells too";
    EXPECT_GT(offset_x(v, 1, 5), offset_x(v, 3, 9)) << "column 1 is as wide as its widest cell";
    win = v->hwnd;
    std::vector<double> xs;
    std::u16string shown;
    for (const pf::DrawRecord& r : paintWith([&](HWND) { draw_paint(v, PAINT_ALL); })) {
        if (r.kind == pf::DrawRecord::TextLine) shown += r.text + u"/";
        if (r.kind == pf::DrawRecord::FillRect && r.device.w <= 1.5 && r.device.h > 4 && r.color.r > 0.9 && r.color.b < 0.1)
            xs.push_back(r.device.x);
    }
    EXPECT_EQ(shown.find(u"-"), std::u16string::npos) << std::string(shown.begin(), shown.end());
    EXPECT_NE(shown.find(u"x | y"), std::u16string::npos) << "a lone line of bars is text";
    EXPECT_EQ(std::count(shown.begin(), shown.end(), u'|'), 1);
    ASSERT_EQ(xs.size(), 9u) << "three frame lines in each of the three rows";
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs[0], xs[2]);
    EXPECT_EQ(xs[3], xs[5]);
    EXPECT_EQ(xs[6], xs[8]);
    EXPECT_LT(xs[2], xs[3]);
    EXPECT_LT(xs[5], xs[6]);
}

// Without the feature's answers (a build that leaves Markdown out) a view that draws with a sheet
// draws its lines as plain text: no element's fill, border, inset or table frame.
TEST_F(DrawCss, WithoutTheFeatureASheetedViewDrawsPlainText) {
    HVIEW quote = md("> quoted\n\nplain\n", "blockquote { margin-left: 10px; border-left: 3px solid #ff0000; }\n");
    HVIEW table = md("| a | bbbbbb |\n|---|---|\n| cccccc | d |\n", "p { color: #000000; }\n");
    table->rulecolor = 0x0000FF;  // red, as the quote's border
    const MDROADS kept = md_roads;
    md_roads = MDROADS{};
    for (HVIEW v : {quote, table}) {
        draw_css_forget(v);
        view_layout_reset(v);
        while (layout_extend(v, 0) > 0) {
        }
        win = v->hwnd;
        std::u16string shown;
        int red = 0;
        for (const pf::DrawRecord& r : paintWith([&](HWND) { draw_paint(v, PAINT_ALL); })) {
            if (r.kind == pf::DrawRecord::TextLine) shown += r.text;
            if (r.kind == pf::DrawRecord::FillRect && r.color.r > 0.99 && r.color.g < 0.01 && r.color.b < 0.01) ++red;
        }
        EXPECT_EQ(red, 0);
        EXPECT_NE(shown.find(v == quote ? u"> quoted" : u"|---|---|"), std::u16string::npos);
    }
    EXPECT_EQ(offset_x(quote, 1, 0), offset_x(quote, 3, 0)) << "no inset";
    EXPECT_NE(offset_x(table, 1, 5), offset_x(table, 3, 10)) << "bars are characters, not columns";
    md_roads = kept;
}

// Rows without their closing bar: the open last cell is a cell of its column, framed on its right
// like the others, the frame standing at one x down the table.
TEST_F(DrawCss, MarkdownRowsWithoutAClosingBarGetTheirRightFrame) {
    HVIEW v = proportional(md("| a | b\n|---|---\n| ccc | dddddd\n", "p { color: #000000; }\n"));
    v->rulecolor = 0x0000FF;
    win = v->hwnd;
    std::vector<double> xs;
    for (const pf::DrawRecord& r : paintWith([&](HWND) { draw_paint(v, PAINT_ALL); }))
        if (r.kind == pf::DrawRecord::FillRect && r.device.w <= 1.5 && r.device.h > 4 && r.color.r > 0.9 && r.color.b < 0.1)
            xs.push_back(r.device.x);
    ASSERT_EQ(xs.size(), 9u) << "three frame lines in each of the three rows";
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs[6], xs[8]) << "the right frame at one x";
    EXPECT_GT(xs[6], double(offset_x(v, 3, 15) - offset_x(v, 3, 0))) << "right of the widest last cell";
}

// A table row too wide for the window wraps in its cell: the rows after the first start where
// that cell starts, show no bars, and carry the frame's lines down at the x of every column.
// (A column is as wide as its widest cell, so the other rows' closing bars wrap too.)
TEST_F(DrawCss, WrappedTableRowsStayInTheirCells) {
    HVIEW v = md("| a | bbbb cccc dddd eeee ffff |\n|---|---|\n| x | y |\n", "p { color: #000000; }\n");
    v->wrapwidth = 100;
    view_layout_reset(v);
    while (layout_extend(v, 0) > 0) {
    }
    v->rulecolor = 0x0000FF;
    int64_t rows = 1;  // the display rows of text line 1
    while (view_line(v, rows + 1, 0) && !(view_line(v, rows + 1, 0)->flags & DLF_HEAD)) rows++;
    ASSERT_GE(rows, 3) << "the first row wraps";
    for (int64_t r = 2; r <= rows; r++) EXPECT_EQ(offset_x(v, r, 0), offset_x(v, 1, 5)) << "row " << r;
    int64_t table_rows = 0;
    while (view_line(v, table_rows + 1, 0) && view_line(v, table_rows + 1, 0)->len) table_rows++;
    win = v->hwnd;
    std::vector<double> xs;
    std::u16string shown;
    for (const pf::DrawRecord& r : paintWith([&](HWND) { draw_paint(v, PAINT_ALL); })) {
        if (r.kind == pf::DrawRecord::TextLine) shown += r.text;
        if (r.kind == pf::DrawRecord::FillRect && r.device.w <= 1.5 && r.device.h > 4 && r.color.r > 0.9 && r.color.b < 0.1)
            xs.push_back(r.device.x);
    }
    EXPECT_EQ(shown.find(u'|'), std::u16string::npos) << std::string(shown.begin(), shown.end());
    EXPECT_EQ(xs.size(), size_t(3 * table_rows)) << "three frame lines in every row";
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    EXPECT_EQ(xs.size(), 3u) << "each column's line at one x";
}

// Typing into a cell widens its column in every row; a right-aligned column ends its cells at one x.
TEST_F(DrawCss, MarkdownTableColumnsFollowEditsAndAlignment) {
    HVIEW v = proportional(md("| a | b |\n|---|--:|\n| c | ddd |\n", "p { color: #000000; }\n"));
    const int64_t before = offset_x(v, 3, 5);
    EXPECT_EQ(offset_x(v, 1, 8), offset_x(v, 3, 10)) << "right-aligned: the cells end alike";
    text_setcur(v->text, 2);
    text_insert(v->text, "wwww", TI_BYTES | 4);
    view_layout_reset(v);
    while (layout_extend(v, 0) > 0) {
    }
    EXPECT_GT(offset_x(v, 3, 5), before) << "the cell below moved with the wider column";
    EXPECT_EQ(offset_x(v, 1, 12), offset_x(v, 3, 10));
}

// An HTML table in the sheet display of a Markdown text and of an HTML file: its tags are not
// shown, a cell's opening tag is its boundary, and the cells line up in framed columns, the "<th"
// row in bold.
TEST_F(DrawCss, HtmlTableIsDrawnAsATable) {
    for (const uint8_t kind : {uint8_t(14), uint8_t(1)}) {
        SCOPED_TRACE(kind == 1 ? "HTML file" : "Markdown");
        HVIEW v = proportional(md("<table>\n<tr><th>name</th><th>n</th></tr>\n<tr><td>apple</td><td>1</td></tr>\n</table>\n\n"
                                  "<p>x</p>\n",
                                  "p { color: #000000; }\n", false, kind));
        v->rulecolor = 0x0000FF;
        EXPECT_EQ(offset_x(v, 2, 8), offset_x(v, 3, 8));
        EXPECT_EQ(offset_x(v, 2, 21), offset_x(v, 3, 22));
        EXPECT_EQ(offset_x(v, 1, 7), offset_x(v, 1, 0)) << "a table's tags take no room";
        win = v->hwnd;
        int frames = 0;
        std::u16string shown;
        for (const pf::DrawRecord& r : paintWith([&](HWND) { draw_paint(v, PAINT_ALL); })) {
            if (r.kind == pf::DrawRecord::TextLine) shown += r.text + u"/";
            if (r.kind == pf::DrawRecord::FillRect && r.device.w <= 1.5 && r.device.h > 4 && r.color.r > 0.9 &&
                r.color.b < 0.1)
                frames++;
        }
        EXPECT_NE(shown.find(u"<p>x</p>"), std::u16string::npos) << "tags outside a table are text";
        EXPECT_EQ(std::count(shown.begin(), shown.end(), u'<'), 2) << std::string(shown.begin(), shown.end());
        // Bold is drawn twice, the second time shifted.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), u'm'), 2) << std::string(shown.begin(), shown.end());
        EXPECT_EQ(shown.find(u"apple/1/apple/"), std::u16string::npos);
        EXPECT_EQ(frames, 6) << "three frame lines in each of the two rows";
    }
}

}  // namespace
