// Decorations of heading styles in page layout (bands, corners, the etched rule, the square
// bullet and the list number), the paint program, the check cell and the menu icon attribute,
// drawn on white on the headless host with the grid font (8 px half-width, 20 px pitch).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>
#include <string>

#include "draw/drawhead.h"
#include "draw/drawhelp.h"
#include "draw/drawline.h"
#include "draw/drawprim.h"
#include "draw/drawlist.h"
#include "draw/headstyle.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "platform/headless.h"
#include "tests/draw/paintfixture.h"
#include "text/textadd.h"
#include "view/font.h"
#include "view/viewkind.h"

using namespace painttest;
using layouttest::kHalf;
using layouttest::kPitch;
using layouttest::sjis;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
// Item colours (0x00BBGGRR) and the pixels they give (0xAARRGGBB).
constexpr uint32_t kRed = 0x0000FF, kRedPx = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000, kBluePx = 0xFF0000FF;
constexpr uint32_t kGreen = 0x00C000, kGreenPx = 0xFF00C000;
constexpr int kTop = 0, kHeight = 40, kAscent = 30;

HEADITEM item(uint32_t side, uint32_t style, int32_t offset, int32_t width, uint32_t color, int32_t start = 0, int32_t end = 0,
              int32_t group = 0, uint32_t flags = 0) {
    HEADITEM it{};
    it.side = side;
    it.style = style;
    it.offset = offset;
    it.width = width;
    it.color = color;
    it.startinset = start;
    it.endinset = end;
    it.group = group;
    it.flags = flags;
    return it;
}

class HeadDraw : public PaintTest {
protected:
    HVIEW v = nullptr;
    int32_t S = 1000;
    HBRUSH white = nullptr;

    void SetUp() override {
        PaintTest::SetUp();
        white = CreateSolidBrush(0xFFFFFF);
        v = make("x\n");
    }
    void TearDown() override {
        DeleteObject(white);
        PaintTest::TearDown();
    }
    HVIEW make(const std::string& bytes, uint32_t kind = 0) {
        HVIEW w = view();
        SetWindowPos(w->hwnd, HWND_TOP, 0, 0, 300, 120, SWP_NOZORDER);
        mac_update_client_area(w->hwnd, 0);
        w->measurefont = &grid.f;
        w->lineheight = w->linepitch = kPitch;
        w->ascent = 15;
        w->halfwidth = kHalf;
        w->fullwidth = layouttest::kFull;
        w->kind = int32_t(kind);
        w->text = text_newbigdoc();
        text_insert(w->text, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
        text_rewind(w->text);
        view_layout_reset(w);
        while (layout_extend(w, 0) > 0) {
        }
        w->toprow = 1;
        owned.push_back(w);
        draw_setup_colors(w);
        S = w->unitscale > 0 ? w->unitscale : 1;
        return w;
    }
    // Runs what draws inside a paint of the view on white paper, over a line band 40 px high.
    template <class F> std::vector<pf::DrawRecord> on_white(HVIEW w, F&& what) {
        win = w->hwnd;
        return paintWith([&](HWND dc) {
            w->paintdc = dc;
            SelectObject(dc, white);
            Rectangle(dc, -5, -5, 1000, 800);
            SetBkColor(dc, 0xFFFFFF);
            w->drawtop = kTop;
            w->drawheight = kHeight;
            w->rd.ascent = kAscent;
            w->rd.textofs = 0;
            w->rd.underline = INT32_MAX;
            w->rd.drawing = 1;
            what();
            w->rd.drawing = 0;
            w->paintdc = nullptr;
        });
    }
    uint32_t pixel(int x, int y) const { return pf::headless()->pixel(*v->hwnd->nsview, x + v->hwnd->insetl, y + v->hwnd->insett); }
    // The pixels of the colour in the window's top part.
    std::vector<bool> mask(uint32_t px) const {
        std::vector<bool> m;
        for (int y = 0; y < kHeight + 10; y++)
            for (int x = 0; x < 300; x++) m.push_back(pixel(x, y) == px);
        return m;
    }
    static long ones(const std::vector<bool>& m) { return long(std::count(m.begin(), m.end(), true)); }
    // What a plain fill of each rectangle [x0, x1) x [y0, y1) (px) in the colour covers: the
    // oracle the decorations are held to.
    struct Box {
        int x0, y0, x1, y1;
    };
    std::vector<bool> filled(HVIEW w, uint32_t color, std::initializer_list<Box> boxes) {
        HBRUSH b = CreateSolidBrush(color);
        on_white(w, [&] {
            HGDIOBJ old = SelectObject(w->hwnd, b);
            for (const Box& k : boxes) draw_view_rect(w, k.x0 * S, k.y0, k.x1 * S, k.y1, 0);
            SelectObject(w->hwnd, old);
        });
        DeleteObject(b);
        return mask((color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF) | 0xFF000000u);
    }
};

// One item at a time, each as the table gives its rectangle; the paragraph's x start 20 px, x end
// (left and right bands count from it) 200 px.
TEST_F(HeadDraw, BandsBulletAndRuleFillTheirRectangles) {
    v->printlayout = 1;
    struct Case {
        const char* what;
        HEADITEM it;
        int first, above, below;
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"top band after its insets", item(HISIDE_TOP, HIS_BAND, 2, 3, kRed, 5, 10), 0, 1, 0, 25, 2, 190, 5},
        {"bottom band", item(HISIDE_BOTTOM, HIS_BAND, 1, 2, kRed, 0, 0), 0, 0, 1, 20, 37, 200, 39},
        {"left band from the x end, inset below the top on the first line", item(HISIDE_LEFT, HIS_BAND, 4, 3, kRed, 6, 5), 1, 0, 0, 204, 6, 207, 40},
        {"left band on a later line, above the bottom with space below", item(0, HIS_BAND, 4, 3, kRed, 6, 5), 0, 0, 1, 204, 0, 207, 35},
        {"right band", item(HISIDE_RIGHT, HIS_BAND, 4, 3, kRed), 0, 0, 0, 193, 0, 196, 40},
        {"square bullet: bottom half its width above the baseline", item(HISIDE_LEFT, HIS_BULLET, -20, 6, kRed), 1, 0, 0, 180, 21, 186, 27},
        {"no bullet on a later line", item(HISIDE_LEFT, HIS_BULLET, -20, 6, kRed), 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HEADSTYLE hs{};
        hs.nitems = 1;
        hs.items[0] = c.it;
        DRAWSTATE ds{};
        ds.space_above = c.above;
        ds.space_below = c.below;
        const uint32_t side = c.it.side ? c.it.side : HISIDE_LEFT;
        const bool lr = side == HISIDE_LEFT || side == HISIDE_RIGHT;
        const std::vector<bool> want = filled(v, kRed, {{c.x0, c.y0, c.x1, c.y1}});
        const int64_t option = mac_get_window_option(v->hwnd, HEAD_DRAW_OPTION);
        on_white(v, [&] { draw_head_bands(v, &hs, lr ? c.first : 20 * S, 200 * S, side, &ds); });
        EXPECT_EQ(ones(mask(kRedPx)), ones(want));
        EXPECT_TRUE(mask(kRedPx) == want);
        EXPECT_EQ(mac_get_window_option(v->hwnd, HEAD_DRAW_OPTION), option);  // put back
    }
    // The etched rule: a dark row three above the baseline, a light one below it.
    HEADSTYLE hs{};
    hs.nitems = 1;
    const std::vector<bool> dark = filled(v, 0x505050, {{20, kAscent - 3, 200, kAscent - 2}});
    const std::vector<bool> light = filled(v, 0xC8C8C8, {{20, kAscent - 2, 200, kAscent - 1}});
    on_white(v, [&] { draw_head_bands(v, &hs, 20 * S, 200 * S, HISIDE_RULE, nullptr); });
    EXPECT_TRUE(mask(0xFF505050) == dark);
    EXPECT_TRUE(mask(0xFFC8C8C8) == light);
    EXPECT_EQ(ones(dark), 180);
    // Outside page layout nothing is drawn.
    v->printlayout = 0;
    hs.items[0] = item(HISIDE_TOP, HIS_BAND, 0, 5, kRed);
    on_white(v, [&] { draw_head_bands(v, &hs, 0, 200 * S, HISIDE_TOP, nullptr); });
    EXPECT_EQ(ones(mask(kRedPx)), 0);
}

// A plain left band that joins corners finds the top and bottom bands of its group: a square of
// its width in the corner colour at each end the paragraph has space at, on its outer side.
TEST_F(HeadDraw, CornerJoinsOnlyWhereTheParagraphHasSpace) {
    v->printlayout = 1;
    HEADSTYLE hs{};
    hs.cornercolor = kBlue;
    hs.nitems = 3;
    hs.items[0] = item(HISIDE_LEFT, HIS_BAND, 10, 4, kRed, 0, 0, 7, HIF_JOIN);
    hs.items[1] = item(HISIDE_TOP, HIS_BAND, 0, 4, kGreen, 0, 0, 7);
    hs.items[2] = item(HISIDE_BOTTOM, HIS_BAND, 0, 4, kGreen, 0, 0, 7);
    EXPECT_EQ(draw_find_join_item(&hs, 7, HISIDE_TOP), &hs.items[1]);
    EXPECT_EQ(draw_find_join_item(&hs, 7, HISIDE_RIGHT), nullptr);
    EXPECT_EQ(draw_find_join_item(&hs, 8, HISIDE_BOTTOM), nullptr);
    // The band [110, 114); its corners [106, 110).
    const std::vector<bool> top = filled(v, kBlue, {{106, 0, 110, 4}});
    const std::vector<bool> bottom = filled(v, kBlue, {{106, 36, 110, 40}});
    const std::vector<bool> both = filled(v, kBlue, {{106, 0, 110, 4}, {106, 36, 110, 40}});
    const std::vector<bool> none(both.size(), false);
    struct Case {
        int above, below;
        const std::vector<bool>& want;
    } cases[] = {{0, 1, bottom}, {1, 0, top}, {1, 1, both}, {0, 0, none}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.above << c.below);
        DRAWSTATE ds{};
        ds.space_above = c.above;
        ds.space_below = c.below;
        on_white(v, [&] { draw_head_bands(v, &hs, 1, 100 * S, HISIDE_LEFT, &ds); });
        EXPECT_TRUE(mask(kBluePx) == c.want);
        EXPECT_GT(ones(mask(kRedPx)), 100);  // the band itself
    }
}

// Hand-set styles on a page-layout view: the renderer draws a heading row's left items beside
// its text on the first row; a style with the no-frame flag draws none and reserves no space.
TEST_F(HeadDraw, TheRendererDrawsAHeadingRowsLeftItems) {
    HEADSTYLE styles[2]{};
    for (HEADSTYLE& s : styles) {
        s.nitems = 1;
        s.items[0] = item(HISIDE_LEFT, HIS_BULLET, -12, 6, kRed);
        s.side[HSIDE_TOP].margin = 10;
    }
    styles[1].flags = HSF_NOFRAME;
    const HEADSTYLE* table[6] = {&styles[0], &styles[1], nullptr, nullptr, nullptr, nullptr};
    struct Case {
        const char* what;
        int level;
        bool drawn;
    } cases[] = {{"level 1: bullet", 0, true}, {"level 2: no frame", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW w = make(c.level ? "..H\nb\n" : ".H\nb\n");
        w->headstyles = table;
        w->printlayout = 1;
        w->curfont = font_select(w, "MS UI Gothic", 120, 0, 0);  // the base a heading font sizes from
        VIEWFONT* f = draw_head_font(w, 1, &styles[c.level]);
        ASSERT_TRUE(f);
        view_layout_reset(w);
        while (layout_extend(w, 0) > 0) {
        }
        const DISPLINE* r = view_line(w, 1, 0);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->topgap, c.drawn ? 10 : 0);
        EXPECT_EQ(r->height, f->lineheight + (c.drawn ? 10 : 0));
        EXPECT_EQ(r->ascent, f->ascent + (c.drawn ? 10 : 0));
        v = w;  // pixel() reads this view
        on_white(w, [&] {
            w->drawheight = r->height;
            w->rd.ascent = r->ascent;
            const int64_t q = text_physpos(w->text, int64_t(r->pos));
            draw_line(w, q, q, DRAWOP_DRAW, 1, r, 40 * S);
        });
        // The bullet: left of the text by 12 px, its bottom 3 px above the row's baseline.
        const int bottom = r->ascent - 3;
        const std::vector<bool> got = mask(kRedPx);
        const std::vector<bool> want = c.drawn ? filled(w, kRed, {{28, bottom - 6, 34, bottom}}) : std::vector<bool>(got.size(), false);
        EXPECT_TRUE(got == want) << ones(got) << " vs " << ones(want);
        w->headstyles = nullptr;
    }
}

// The list number of rendered markup: the marker's digits, ASCII or full-width, "%d." ending at
// the band's x; 1 without a marker.
TEST_F(HeadDraw, ListNumbersFromTheMarker) {
    HVIEW m = make(sjis("12. twelve\n１２．zenkaku\n  7) seven\nplain\n"));
    struct Case {
        int64_t at;
        int32_t n;
    } cases[] = {{0, 12}, {11, 12}, {25, 7}, {36, 1}};
    for (const Case& c : cases) EXPECT_EQ(draw_marker_number(m, c.at), c.n) << c.at;
    EXPECT_EQ(draw_item_number(m, 0, nullptr, nullptr), 0);
    // "\item" entries count from their list's \begin; a nested list's entries are skipped.
    const std::string tex = "\\begin{enumerate}\n\\item a\n\\item b\n\\begin{itemize}\n\\item x\n\\item y\n"
                            "\\end{itemize}\n\\item c\n\\end{enumerate}\n\\item loose\n";
    HVIEW t = make(tex);
    auto at = [&](const char* s) { return int64_t(tex.find(s)); };
    const struct {
        const char* line;
        int32_t n;
    } items[] = {{"\\item a", 1}, {"\\item b", 2}, {"\\item x", 1}, {"\\item y", 2}, {"\\item c", 3},
                 {"\\item loose", 1}, {"\\begin{enumerate}", 0}};
    for (const auto& c : items) EXPECT_EQ(draw_item_number(t, at(c.line), nullptr, nullptr), c.n) << c.line;

    m->printlayout = 1;
    m->markdown = 1;
    HEADSTYLE hs{};
    hs.nitems = 1;
    hs.items[0] = item(HISIDE_LEFT, HIS_NUMBER, 0, 0, kRed);
    DRAWSTATE ds{};
    ds.md_pos[0] = 11;
    auto recs = on_white(m, [&] { draw_head_bands(m, &hs, 1, 100 * S, HISIDE_LEFT, &ds); });
    int texts = 0;
    for (const auto& r : recs) {
        if (r.kind != pf::DrawRecord::TextLine) continue;
        texts++;
        EXPECT_EQ(r.text, u"12.");
        EXPECT_EQ(r.color, gditest::rgb(kRed));
        EXPECT_NEAR(r.rect.x + r.rect.w, 100, 1);
    }
    EXPECT_EQ(texts, 1);
    m->markdown = 0;  // other texts: 1
    recs = on_white(m, [&] { draw_head_bands(m, &hs, 1, 100 * S, HISIDE_LEFT, &ds); });
    for (const auto& r : recs)
        if (r.kind == pf::DrawRecord::TextLine) EXPECT_EQ(r.text, u"1.");
    recs = on_white(m, [&] { draw_head_bands(m, &hs, 0, 100 * S, HISIDE_LEFT, &ds); });  // not the first line
    for (const auto& r : recs) EXPECT_NE(r.kind, pf::DrawRecord::TextLine);
}

// Paint programs over the line band: left at the text's left edge, right at the column's right
// end, values in points (1 px on a 72 dpi screen).
TEST_F(HeadDraw, PaintProgramsFillWhatTheySay) {
    v->rulecolor = kGreen;
    v->logpixels = 72;
    const int R = draw_text_column_right(v);
    ASSERT_GT(R, 50);
    struct Case {
        const char* prog;
        uint32_t color;
        Box box;
    };
    const Case cases[] = {
        {"C(255,0,0) F(2, 3, R(2), B(1))", kRed, {2, 3, R - 2, kHeight - 1}},
        {"/* grey */ C(128) F(10,10,4,4)", 0x808080, {4, 4, 10, 10}},
        {"F(0,0,5,5)", kGreen, {0, 0, 5, 5}},                  // the rule colour first
        {"C(300,-5,0) F(0,0,3,3)", kRed, {0, 0, 3, 3}},        // clamped to 0-255
        {"/* only a comment */", kRed, {0, 0, 0, 0}},
        {"C(255,0,0) F(1,2,3", kRed, {0, 0, 0, 0}},            // unfinished: nothing
        {"C(255,0,0) ? F(0,0,9,9)", kRed, {0, 0, 0, 0}},       // stops at a non-word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prog);
        HEADSTYLE hs{};
        std::snprintf(hs.paint, sizeof hs.paint, "%s", c.prog);
        const std::vector<bool> want = filled(v, c.color, {c.box});
        const uint32_t px = (c.color & 0xFF) << 16 | (c.color & 0xFF00) | (c.color >> 16 & 0xFF) | 0xFF000000u;
        on_white(v, [&] {
            void* before = v->hwnd->selbrush;
            draw_head_paint(v, &hs);
            EXPECT_EQ(v->hwnd->selbrush, before);  // the brush as it was
        });
        EXPECT_TRUE(mask(px) == want) << ones(mask(px)) << " vs " << ones(want);
    }
    // A program without its end is read within its field.
    HEADSTYLE hs{};
    std::memset(hs.paint, 'C', sizeof hs.paint);
    on_white(v, [&] { draw_head_paint(v, &hs); });
}

TEST_F(HeadDraw, CheckCellsDrawTheirGlyphAndCaptureTheirState) {
    v->rd.markcolor = 0x808080;
    struct Case {
        int checked, kind;
        char16_t glyph;
        uint32_t color;
        const char* captured;
    } cases[] = {
        {1, CHECK_MARK, u'\u2713', CHECK_COLOR, " \x83\x60\x83\x46\x83\x62\x83\x4E "},
        {0, CHECK_MARK, 0, 0, ""},
        {1, CHECK_RADIO, u'\u25CF', CHECK_COLOR, " \x83\x60\x83\x46\x83\x62\x83\x4E "},
        {0, CHECK_RADIO, u'\u25CB', 0x808080, " \x83\x6D\x81\x5B\x83\x60\x83\x46\x83\x62\x83\x4E "},
        {1, CHECK_BOX, u'\u25A0', CHECK_COLOR, " \x83\x60\x83\x46\x83\x62\x83\x4E "},
        {0, 2, u'\u25A1', 0x808080, " \x83\x6D\x81\x5B\x83\x60\x83\x46\x83\x62\x83\x4E "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.checked << " " << c.kind);
        int32_t end = 0;
        auto recs = on_white(v, [&] {
            v->drawcurx = 10 * S;
            end = draw_check_cell(v, c.checked, c.kind, 1);
        });
        EXPECT_EQ(end, 10 * S + draw_check_width(v));
        EXPECT_EQ(v->drawcurx, end);
        int texts = 0;
        for (const auto& r : recs) {
            if (r.kind != pf::DrawRecord::TextLine) continue;
            texts++;
            EXPECT_EQ(r.text, std::u16string(1, c.glyph));
            EXPECT_EQ(r.color, gditest::rgb(c.color));
            EXPECT_EQ(r.rect.x, 10);
        }
        EXPECT_EQ(texts, c.glyph ? 1 : 0);
        v->rd.capture = text_new();
        v->drawcurx = 0;
        draw_check_cell(v, c.checked, c.kind, 1);
        EXPECT_EQ(std::string(text_cstr(v->rd.capture)), c.captured);
        text_free(v->rd.capture);
        v->rd.capture = nullptr;
    }
}

// A check cell fills what its glyph leaves of it with the row's background, whatever brush an
// earlier run of the row left selected (a black one gave every box a bar after it and a stroke
// under it).
TEST_F(HeadDraw, ACheckCellFillsItsRestWithTheBackground) {
    v->rd.markcolor = 0x808080;
    HBRUSH black = CreateSolidBrush(0x000000);
    for (int checked : {0, 1}) {
        SCOPED_TRACE(checked);
        on_white(v, [&] {
            v->rd.textofs = 10;  // a band taller than the text: space above and below it
            HGDIOBJ old = SelectObject(v->hwnd, black);
            v->drawcurx = 10 * S;
            draw_check_cell(v, checked, CHECK_BOX, 1);
            EXPECT_EQ(static_cast<void*>(v->hwnd->selbrush), static_cast<void*>(black));  // the caller's brush again
            SelectObject(v->hwnd, old);
        });
        EXPECT_EQ(ones(mask(0xFF000000u)), 0);
    }
    DeleteObject(black);
}

TEST_F(HeadDraw, IconAttributes) {
    struct Case {
        const char* text;
        uint32_t set;
        int32_t icon;
        uint32_t setafter;
    } cases[] = {
        {"12", 424346, 12, 424346},
        {"7 i=3", 21470, 7, 21470},
        {"i=5", 424346, 5, 424346},
        {"f=ptn i=4", 424346, 4, 21470},
        {"x=1 i=9 y", 424346, 9, 424346},
        {"i=2 ) i=8", 424346, 2, 424346},  // a ")" ends the words
        {"", 424346, 0, 424346},
        {"i=3", ICONSET_ADMIN, 1, ICONSET_ADMIN},
        {"i=99999999999", 424346, INT32_MAX, 424346},
    };
    for (const Case& c : cases) {
        uint32_t set = c.set;
        EXPECT_EQ(draw_parse_bullet(c.text, &set), c.icon) << c.text;
        EXPECT_EQ(set, c.setafter) << c.text;
    }
    EXPECT_EQ(draw_parse_bullet(nullptr, nullptr), 0);
}

// A menu entry with "icon=" (state bit 128) or "ptn=" (bit 256) keeps the check column for every
// entry; its icon (from the strips made of the icon theme) is drawn there.
TEST_F(HeadDraw, AMenuIconKeepsTheCheckColumn) {
    HVIEW m = make("ED(icon=2)\tEdit\nPT(ptn=f=ptn i=3)\tPattern\nOK\tOk\n", uint32_t(VIEWKIND_MENU));
    ASSERT_TRUE(m->menucheckcol);
    EXPECT_EQ(draw_menu_line_state(m, 0, 1) & 0x180, 0x80u);
    EXPECT_EQ(draw_menu_line_state(m, 16, 2) & 0x180, 0x100u);
    win = m->hwnd;
    auto recs = paintWith([&](HWND) { draw_paint(m, PAINT_ALL); });
    int captions = 0, icons = 0;
    for (const auto& r : recs) {
        if (r.kind == pf::DrawRecord::DrawImage && r.rect.x < kPitch) icons++;
        if (r.kind == pf::DrawRecord::TextLine && (r.text == u"Edit" || r.text == u"Pattern" || r.text == u"Ok")) {
            EXPECT_GE(r.rect.x, kPitch);
            captions++;
        }
    }
    EXPECT_EQ(captions, 3);
    EXPECT_EQ(icons, 2);
    struct Case {
        const char* line;
        uint32_t state;
        int has;
    } cases[] = {
        {"ED(icon=2)\tEdit", 0x80, 1},
        {"PT(ptn=f=ptn i=3)\tPattern", 0x100, 1},
        {"PT(ptn=f=ptn i=3)\tPattern", 0x80, 0},  // the first strip's word is "icon"
        {"OK\tOk", 0x80, 0},
        {"ED(icon=2)\tEdit", 0, 0},
        {"ED\t(icon=2)", 0x80, 0},  // a caption is no prefix
    };
    win = m->hwnd;
    paintWith([&](HWND) {
        for (const Case& c : cases)
            EXPECT_EQ(draw_menu_icon(m, c.line, int64_t(std::strlen(c.line)), c.state, 0, kPitch), c.has) << c.line;
    });
}

}  // namespace
