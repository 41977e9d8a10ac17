// The left margin: its number text over the capture of whole rows (logical and display numbering,
// the digit modulo, the cut beside a fold mark, dumps against xxd, records, diary months, the '+'
// of a partly loaded file), and what it draws on the headless surface: the number right-aligned
// in its area, the separator, the text after the margin; fold marks and outline tree lines.
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>

#include "draw/draw.h"
#include "draw/drawfold.h"
#include "draw/drawmargin.h"
#include "edit/viewinfo.h"
#include "platform/headless.h"
#include "ui/olpane.h"
#include "tests/draw/drawfixture.h"
#include "text/linetab.h"
#include "text/load.h"
#include "view/linetext.h"
#include "view/viewkind.h"
#include "view/viewwnd.h"

using namespace drawtest;

namespace {

// The view draws into dc over white paper.
void white_paper(HVIEW v, HWND dc) {
    v->paintdc = dc;
    HBRUSH white = CreateSolidBrush(0xFFFFFF);
    HGDIOBJ old = SelectObject(dc, white);
    Rectangle(dc, -5, -5, 600, 400);
    SelectObject(dc, old);
    DeleteObject(white);
    v->textbg = 0xFFFFFF;
}

constexpr uint32_t kWhite = 0xFFFFFFFF;

class MarginTest : public DrawTest {
protected:
    static std::string bytes(HTEXT t) { return std::string(text_cstr(t), size_t(text_len(t))); }
    static std::string captured(HVIEW v, int64_t n) {
        HTEXT out = text_new();
        draw_line_as_text(v, n, nullptr, out, DLT_MARGIN);
        std::string s = bytes(out);
        text_free(out);
        return s;
    }
    static std::string number(HVIEW v, int64_t n, uint32_t* marks = nullptr) {
        char buf[20];
        int len = draw_margin_text(v, n, view_line(v, n, 1), nullptr, buf, marks);
        return std::string(buf, size_t(len));
    }
    HVIEW numbered(const std::string& s, int digits, int32_t wrap = 0) {
        HVIEW v = doc(s, wrap);
        v->numbers = 1;
        v->numdigits = uint8_t(digits);
        rows(v);
        return v;
    }
    uint32_t pixel(HVIEW v, int x, int y) { return pf::headless()->pixel(*v->hwnd->nsview, x + v->hwnd->insetl, y + v->hwnd->insett); }
    // The columns in [x0, x1) of rows [y0, y1) holding ink.
    std::vector<int> ink_columns(HVIEW v, int x0, int x1, int y0, int y1) {
        std::vector<int> out;
        for (int x = x0; x < x1; x++)
            for (int y = y0; y < y1; y++)
                if (pixel(v, x, y) != kWhite) {
                    out.push_back(x);
                    break;
                }
        return out;
    }
    // Paints rows first..last at column x 0 over a white band, as the painter hands them over.
    void paint(HVIEW v, int64_t first, int64_t last) {
        win = v->hwnd;
        paintWith([&](HWND dc) {
            white_paper(v, dc);
            v->textfg = 0;
            v->colorsok = 1;
            int32_t y = 0;
            for (int64_t n = first; n <= last; n++) {
                v->drawtop = y;
                v->drawheight = v->linepitch;
                op(v, n, DRAWOP_DRAW, 0);
                y += v->linepitch;
            }
            v->paintdc = nullptr;
        });
    }
};

std::string lines(int n) {
    std::string s;
    for (int i = 1; i <= n; i++) s += "x\n";
    return s;
}

}  // namespace

TEST_F(MarginTest, TheNumberTextOfTextRows) {
    HVIEW v = numbered(lines(12345), 4);
    struct Case {
        const char* name;
        int64_t row;
        bool fold;
        int32_t charw;  // px, 0: the font's
        const char* want;
    } cases[] = {
        {"a short number is right-aligned in its digits", 7, false, 0, "   7 x"},
        {"4 digits keep the last four", 12345, false, 0, "2345 x"},
        {"beside a fold column of about two characters, the last three", 12345, true, 8, " 345 x"},
        {"a short number is not cut", 7, true, 8, "   7 x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DISPLINE* r = view_line(v, c.row, 1);
        ASSERT_TRUE(r);
        v->mg.foldmarks = c.fold;
        r->kindbits = c.fold ? (r->kindbits | DLK_FOLDMARK) : (r->kindbits & ~DLK_FOLDMARK);
        int32_t keep = v->halfwidth;
        if (c.charw) v->halfwidth = c.charw;
        EXPECT_EQ(captured(v, c.row), c.want);
        v->halfwidth = keep;
        r->kindbits &= ~DLK_FOLDMARK;
    }
    // Digits 0 and 1 both keep one digit.
    for (int d : {0, 1}) {
        v->numdigits = uint8_t(d);
        EXPECT_EQ(number(v, 12345), "5") << d;
    }
}

TEST_F(MarginTest, ContinuationRowsInBothNumberings) {
    HVIEW v = doc("aaaaaaaaaaaaaaaaaaaa\nb\n", 60);
    v->numbers = 1;
    v->numdigits = 3;
    int64_t n = rows(v);
    ASSERT_GE(n, 4) << "the first line wraps";
    std::vector<std::string> logical, display;
    for (int64_t k = 1; k <= n; k++) logical.push_back(number(v, k));
    v->mg.numbering = 2;
    for (int64_t k = 1; k <= n; k++) display.push_back(number(v, k));
    // Logical numbers only on the rows that start their line.
    for (int64_t k = 1; k <= n; k++) {
        const DISPLINE* r = view_line(v, k, 0);
        SCOPED_TRACE(k);
        if (r->flags & DLF_HEAD) EXPECT_NE(logical[size_t(k - 1)], "");
        else EXPECT_EQ(logical[size_t(k - 1)], "");
        EXPECT_EQ(display[size_t(k - 1)], std::to_string(k));
    }
    EXPECT_EQ(logical.front(), "1");
    EXPECT_EQ(logical[size_t(n - 2)], "2") << "the line after the wrapped one";
    // The bases are subtracted.
    v->mg.dispbase = 1;
    EXPECT_EQ(number(v, 3), "2");
    v->mg.numbering = 0;
    v->mg.logbase = 1;
    EXPECT_EQ(number(v, n - 1), "1");
}

// Section-relative numbers count from the heading the view's heading list shows: the heading's
// own line shows no number and the next line 1, in both numberings; without a heading list, or
// before the first heading, the numbers are the plain ones.
TEST_F(MarginTest, SectionRelativeNumbersCountFromTheHeadingListsHeading) {
    HVIEW v = doc(".A\na\nb\n.B\nc\nd\n", 400);
    v->numbers = 1;
    v->numdigits = 3;
    v->mg.sectionrel = 1;
    const auto all = [&] {
        std::vector<std::string> out;
        for (int64_t k = 1; k <= 6; k++) out.push_back(number(v, k));
        return out;
    };
    const std::vector<std::string> plain{"1", "2", "3", "4", "5", "6"};
    EXPECT_EQ(all(), plain) << "no heading list";
    HVIEW heads = view_create(v->text, GetParent(v->hwnd), 0, 30199, 0);
    ASSERT_TRUE(heads);
    heads->kind = int32_t(OLK_HEADBAR);
    heads->role = OL_ROLE_HEADBAR;
    heads->headbarpos = 0;
    EXPECT_EQ(all(), plain) << "before the first heading";
    heads->headbarpos = 7;  // ".B"
    const std::vector<std::string> fromB{"", "", "", "", "1", "2"};
    EXPECT_EQ(all(), fromB);
    v->mg.numbering = 2;
    EXPECT_EQ(all(), fromB) << "display numbering";
    v->mg.sectionrel = 0;
    EXPECT_EQ(all(), plain) << "the switch off";
    DestroyWindow(heads->hwnd);  // before the fixture's views go
}

TEST_F(MarginTest, PageMarkersAndHeadingNumbers) {
    HVIEW v = numbered(lines(8), 4);
    v->rd.linesperpage = 3;
    struct Case {
        const char* name;
        uint8_t numbering;
        bool pagemode;
        const char* want;  // rows 1 to 7, '|' between
    } cases[] = {
        {"paged text: the page on its first line, then the line in the page", 0, true, "P1|2|3|P2|2|3|P3"},
        {"...which numbering mode 2 leaves out", 2, true, "1|2|3|4|5|6|7"},
        {"page markers of display numbering", 1, false, "P1|2|3|P2|2|3|P3"},
        {"logical numbers ignore the page length", 0, false, "1|2|3|4|5|6|7"},
    };
    for (const Case& c : cases) {
        v->mg.numbering = c.numbering;
        v->mg.pagemode = c.pagemode;
        std::string got;
        for (int n = 1; n <= 7; n++) got += (n > 1 ? "|" : "") + number(v, n);
        EXPECT_EQ(got, c.want) << c.name;
    }
    v->rd.linesperpage = 0;
    v->mg.pagemode = 0;
    v->mg.numbering = 0;
    DRAWSTATE ds{};
    ds.heading_number = 2;
    char buf[20];
    v->mg.headnumbers = 1;
    EXPECT_EQ(std::string(buf, size_t(draw_margin_text(v, 4, view_line(v, 4, 0), &ds, buf, nullptr))), "H2");
    v->mg.headnumbers = 0;
    EXPECT_EQ(std::string(buf, size_t(draw_margin_text(v, 4, view_line(v, 4, 0), &ds, buf, nullptr))), "4");
}

TEST_F(MarginTest, DumpOffsetsAsXxdPrintsThemAndRecordNumbers) {
    std::string bin(1024, '\0');
    std::mt19937 rng(53);
    for (char& c : bin) c = char(rng() & 0xFF);
    const std::string path = std::string(::testing::TempDir()) + "/margin_dump.bin";
    {
        std::ofstream f(path, std::ios::binary);
        f.write(bin.data(), std::streamsize(bin.size()));
    }
    // xxd's offsets, upper-cased.
    std::vector<std::string> want;
    FILE* p = popen(("xxd -c 16 " + path).c_str(), "r");
    ASSERT_TRUE(p);
    char line[256];
    while (fgets(line, sizeof line, p)) {
        std::string s(line, 8);
        for (char& c : s) c = char(toupper(static_cast<unsigned char>(c)));
        want.push_back(s);
    }
    pclose(p);
    ASSERT_EQ(want.size(), 64u);
    HVIEW v = doc(bin);
    v->numbers = 1;
    v->numdigits = 8;
    v->hexbytes = 1;
    for (size_t k = 0; k < want.size(); k++) EXPECT_EQ(number(v, int64_t(k) + 1), want[k]) << k;
    // 100-byte records count from 1.
    v->hexbytes = 100;
    for (int k = 1; k <= 3; k++) EXPECT_EQ(number(v, k), std::to_string(k));
    mem_free(v->hexring);
    v->hexring = nullptr;
    v->hexbytes = 0;
}

TEST_F(MarginTest, DiaryMonthsAndThePlusOfAPartlyLoadedFile) {
    HVIEW v = numbered(lines(14), 4);
    v->mg.diary = 1;
    v->mg.numbering = 2;
    v->toprow = 1;
    for (int m = 1; m <= 14; m++) {
        SCOPED_TRACE(m);
        std::string want;
        if (m <= 9) want = std::string(" \x82") + char(0x4F + m) + " ";
        else if (m <= 12) want = " 1" + std::to_string(m - 10) + " ";
        EXPECT_EQ(number(v, m), want);
    }
    v->mg.diary = 0;
    v->mg.numbering = 0;
    PARTWIN pw{};
    pw.offset = 4096;
    v->text->partwin = &pw;
    EXPECT_EQ(number(v, 3), "+3");
    v->text->partwin = nullptr;
}

TEST_F(MarginTest, MarkedAndFlaggedLines) {
    HVIEW v = numbered("one\ntwo\nthree\n", 3);
    ASSERT_TRUE(text_linetabinit(v->text));
    uint32_t marks = 0;
    v->vc.saved[2] = 4 + 1;  // slot 2 holds offset 4, the start of line 2
    number(v, 2, &marks);
    EXPECT_EQ(marks & MGM_MARKED, MGM_MARKED);
    number(v, 1, &marks);
    EXPECT_EQ(marks & MGM_MARKED, 0u);
    LINEREC* lr = text_linerec(v->text, 3, 1);
    ASSERT_TRUE(lr);
    lr->lenmark |= LINEREC_MARK;
    number(v, 3, &marks);
    EXPECT_EQ(marks & MGM_FLAGGED, MGM_FLAGGED);
    lr->lenmark &= ~LINEREC_MARK;
}

// The margin on the surface: the number's ink right-aligned before the separator, the text after
// the margin, where OFFSET_X says it starts; HIT answers the same offsets from the margin's start.
TEST_F(MarginTest, DrawnMarginAndTheTextAfterIt) {
    HVIEW v = numbered("ab\n", 4);
    const int32_t S = v->unitscale;
    const int32_t dw = draw_number_digit_width(v);
    const int32_t area = draw_number_area_width(v) / S, margin = draw_number_width(v) / S;
    EXPECT_EQ(area, 4 * dw);
    EXPECT_EQ(margin, 5 * dw);
    paint(v, 1, 1);
    const int h = v->linepitch;
    std::vector<int> num = ink_columns(v, 0, area, 1, h - 1);
    ASSERT_FALSE(num.empty()) << "the number 1 is drawn";
    EXPECT_GE(num.front(), area - dw - 1) << "right-aligned";
    // The separator: one column through the whole band.
    const int sx = area + dw / 2;
    for (int y = 0; y < h; y++) EXPECT_NE(pixel(v, sx, y), kWhite) << y;
    std::vector<int> text = ink_columns(v, margin, margin + 40, 0, h);
    ASSERT_FALSE(text.empty());
    EXPECT_GE(text.front(), margin);
    EXPECT_EQ(op(v, 1, DRAWOP_OFFSET_X, 0), margin);
    int64_t bx = op(v, 1, DRAWOP_OFFSET_X, 1);
    EXPECT_GT(bx, margin);
    v->hitx = bx * S;
    EXPECT_EQ(op(v, 1, DRAWOP_HIT), 1);
    v->hitx = (margin / 2) * S;
    EXPECT_EQ(op(v, 1, DRAWOP_HIT), 0) << "in the margin";
    // Numbers in their own font (8 points here) measure with its digits.
    v->mg.ownfont = 1;
    VIEWFONT* nf = draw_number_font(v);
    ASSERT_NE(nf, nullptr);
    EXPECT_EQ(nf->size, 80);
    EXPECT_EQ(draw_number_digit_width(v), nf->digitwidth);
    EXPECT_EQ(draw_number_width(v), 5 * nf->digitwidth * S);
    EXPECT_EQ(op(v, 1, DRAWOP_OFFSET_X, 0), 5 * nf->digitwidth);
    v->mg.ownfont = 0;
    // The capture without the margin flag is the row alone.
    HTEXT out = text_new();
    draw_line_as_text(v, 1, nullptr, out, 0);
    EXPECT_EQ(bytes(out), "ab");
    text_free(out);
}

// Fold marks and tree lines of four outline rows: a heading with two children, then a heading
// without any. Character width 10: an 11 px mark in a 15 px column; level i's stem at
// i x 10 + 5, rounded up to even, its fold column ending at 15 + i x 10.
TEST_F(MarginTest, FoldMarksAndTreeLines) {
    HVIEW v = doc("A\na1\na2\nB\n");
    ASSERT_GE(rows(v), 4);
    v->halfwidth = 10;
    EXPECT_EQ(draw_fold_box_size(v), 11);
    EXPECT_EQ(draw_fold_column_width(v), 15);
    EXPECT_EQ(draw_tree_level_x(v, 2), 0) << "the tree is off";
    v->tr.on = 1;
    EXPECT_EQ(draw_tree_level_x(v, 2), 35);
    v->role = 53;
    EXPECT_EQ(draw_tree_level_x(v, 2), 15) << "outline editing leaves the level step out";
    v->role = 0;
    const int levels[] = {1, 2, 2, 1};
    for (int n = 1; n <= 4; n++) {
        DISPLINE* r = view_line(v, n, 0);
        r->level = uint32_t(levels[n - 1]);
        r->flags |= DLF_HEAD;
    }
    EXPECT_EQ(draw_next_sibling(v, 2, 2), 3);
    EXPECT_EQ(draw_next_sibling(v, 3, 2), 0) << "a shallower row comes first";
    EXPECT_EQ(draw_next_sibling(v, 2, 1), 4);
    v->rd.foldcolor = 0x008000;
    const int H = 20;
    win = v->hwnd;
    paintWith([&](HWND dc) {
        white_paper(v, dc);
        v->rd.drawing = 1;
        for (int n = 1; n <= 4; n++) {
            v->drawtop = (n - 1) * H;
            v->drawheight = H;
            v->drawcurx = 0;
            draw_outline_tree(v, n, view_line(v, n, 0), 1);
            EXPECT_EQ(v->drawcurx, (15 + 10 * levels[n - 1]) * v->unitscale) << n;
        }
        v->rd.drawing = 0;
        v->paintdc = nullptr;
    });
    auto inked = [&](int x, int y) { return pixel(v, x, y) != kWhite; };
    auto green = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                uint32_t c = pixel(v, x, y);
                if (((c >> 8) & 0xFF) > ((c >> 16) & 0xFF) + 40) return true;
            }
        return false;
    };
    const int mid = H / 2;
    struct Case {
        const char* name;
        int row, x, y;  // y within the row
        bool ink;
    } cases[] = {
        {"a first heading's stem starts at its middle", 1, 16, mid + 2, true},
        {"...and not above it", 1, 16, 1, false},
        {"a child with a later sibling: its stem runs through", 2, 26, H - 1, true},
        {"...and its arm to its fold column", 2, 33, mid, true},
        {"...past its parent's stem, which runs on", 2, 16, 1, true},
        {"the last child: an elbow, no stem below the middle", 3, 26, mid + 3, false},
        {"...the stem down to the middle", 3, 26, 2, true},
        {"...the ancestor's stem through the row", 3, 16, H - 2, true},
        {"the last heading: an elbow", 4, 16, 2, true},
        {"...nothing below it", 4, 16, mid + 3, false},
        {"...its arm", 4, 22, mid, true},
    };
    for (const Case& c : cases) EXPECT_EQ(inked(c.x, (c.row - 1) * H + c.y), c.ink) << c.name;
    EXPECT_TRUE(green(11, 0, 23, H)) << "the heading with children has its mark";
    EXPECT_FALSE(green(11, 3 * H, 23, 4 * H)) << "no children, no mark";
    EXPECT_FALSE(green(21, H, 33, 3 * H)) << "childless children have none";

    // Captured, a mark only leaves its state: 2 folded, 1 open.
    HTEXT cap = text_new();
    v->rd.capture = cap;
    for (uint32_t folded : {1u, 0u}) {
        v->capsign = 0;
        EXPECT_EQ(draw_fold_mark(v, 25, folded), 22);
        EXPECT_EQ(v->capsign, folded ? 2u : 1u);
    }
    v->rd.capture = nullptr;
    EXPECT_EQ(text_len(cap), 0);
    text_free(cap);
    // The folded state of a row comes from the row after it.
    view_line(v, 2, 0)->flags |= DLF_INFOLD;
    EXPECT_EQ(draw_next_line_hidden(v, 1), 1);
    EXPECT_EQ(draw_next_line_hidden(v, 2), 0);
    view_line(v, 2, 0)->flags &= ~DLF_INFOLD;
}

// The block-start bit of a row, which a macro sets on the caret line through the view's
// information, draws a tick under the line's number.
TEST_F(MarginTest, BlockStartDrawsATick) {
    HVIEW v = numbered(lines(3), 4);
    v->caretdisp = 1;
    const int area = draw_number_area_width(v) / v->unitscale;
    auto widest_row = [&] {
        paint(v, 1, 1);
        size_t most = 0;
        for (int y = 0; y < v->linepitch; y++) most = std::max(most, ink_columns(v, 0, area, y, y + 1).size());
        return int(most);
    };
    const int plain = widest_row();
    ASSERT_EQ(view_set_info(v, 20826192, 1), 1);
    EXPECT_EQ(view_get_info(v, 20826192), 1);
    EXPECT_GE(widest_row(), plain + 4);  // the tick runs under the number and past it
    ASSERT_EQ(view_set_info(v, 20826192, 0), 1);
    EXPECT_EQ(widest_row(), plain);
}

// Every look of the margin drawn once: each leaves ink in the number area and the text after the
// margin where OFFSET_X puts it.
TEST_F(MarginTest, EachLookOfTheMarginDraws) {
    struct Case {
        const char* name;
        std::function<void(HVIEW, DISPLINE*)> set;
    } cases[] = {
        {"flagged, bold", [](HVIEW v, DISPLINE*) { text_linerec(v->text, 1, 1)->lenmark |= LINEREC_MARK; }},
        {"flagged, on its background",
         [](HVIEW v, DISPLINE*) {
             text_linerec(v->text, 1, 1)->lenmark |= LINEREC_MARK;
             v->mg.flagmode = 1;
             v->mg.flagbg = 0x00FFFF;
         }},
        {"marked", [](HVIEW v, DISPLINE* r) { r->flags |= DLF_MARKED; }},
        {"a diary month",
         [](HVIEW v, DISPLINE*) {
             v->mg.diary = 1;
             v->mg.diarywidth = 30 * v->unitscale;
             v->mg.diarybg = 0xE0E0E0;
         }},
        {"its own font", [](HVIEW v, DISPLINE*) { v->mg.ownfont = 1; }},
        {"a block start and the caret's underline",
         [](HVIEW v, DISPLINE* r) {
             r->flags |= DLF_OPEN;
             v->rd.caretunder = 1;
             v->caretdisp = 1;
         }},
        {"a fold mark",
         [](HVIEW v, DISPLINE* r) {
             v->mg.foldmarks = 1;
             r->kindbits |= DLK_FOLDMARK | DLK_FOLDCHECKED;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = numbered("head\nbody\n", 4);
        ASSERT_TRUE(text_linetabinit(v->text));
        DISPLINE* r = view_line(v, 1, 0);
        c.set(v, r);
        win = v->hwnd;
        paintWith([&](HWND dc) {
            white_paper(v, dc);
            v->textfg = 0;
            v->colorsok = 1;
            v->drawtop = 0;
            v->drawheight = v->linepitch;
            v->rd.underline = v->linepitch - 1;
            int64_t p = text_physpos(v->text, int64_t(r->pos));
            draw_line(v, p, text_linestart(v->text, p), DRAWOP_DRAW, 1, r, 0);
            v->paintdc = nullptr;
        });
        const int area = draw_number_area_width(v) / v->unitscale, margin = int(op(v, 1, DRAWOP_OFFSET_X, 0));
        EXPECT_FALSE(ink_columns(v, 0, area, 0, v->linepitch - 1).empty());
        std::vector<int> text = ink_columns(v, margin, margin + 40, 0, v->linepitch - 2);
        ASSERT_FALSE(text.empty());
        EXPECT_GE(text.front(), margin);
    }
}
