// Marker cells, text runs and inline tags on the headless host: the pen x each cell leaves (the
// same measured and drawn), what the backing surface and the recorded text lines show, and what a
// capture text receives.
#include <cairo.h>

#include <functional>

#include "draw/drawfold.h"
#include "draw/drawrule.h"
#include "draw/drawrun.h"
#include "draw/drawtag.h"
#include "edit/viewutil.h"
#include "platform/headless.h"
#include "tests/draw/drawfixture.h"
#include "view/viewkind.h"

using namespace drawtest;

namespace {

constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

// Any 0x1F tag up to its 0x1E (or the line's end), besides the fixture's tags.
uint32_t control_tags(HTEXT t, const char* p, int64_t* len, uint8_t* params) {
    if (p[0] != 0x1F) return fixture_tags(t, p, len, params);
    const char* e = p + 1;
    while (*e && *e != 0x1E && *e != '\r' && *e != '\n') e++;
    *len = (*e == 0x1E ? e + 1 : e) - p;
    return 4104;  // a kind no style reads
}

class RunTest : public DrawTest {
protected:
    HVIEW v = nullptr;
    HBRUSH white = nullptr;
    int32_t S = 1000;

    void SetUp() override {
        DrawTest::SetUp();
        v = doc("x");
        S = v->unitscale;
        v->drawtop = 10;
        v->drawheight = v->linepitch;
        v->rd.colright = 250 * S;
        v->rd.markcolor = 0x0000FF;
        v->rd.foldcolor = 0x008000;
        v->rd.auxcolor = 0xFF0000;
        white = CreateSolidBrush(0xFFFFFF);
    }
    void TearDown() override {
        DeleteObject(white);
        DrawTest::TearDown();
    }
    // Draws inside a paint of the view's window, on white, with the drawing flag set; the text
    // lines drawn.
    std::vector<pf::DrawRecord> draw(const std::function<void()>& fn) {
        win = v->hwnd;
        return texts(paintWith([&](HWND dc) {
            v->paintdc = dc;
            SelectObject(dc, white);
            Rectangle(dc, -5, -5, 400, 300);
            SetTextColor(dc, 0);
            SetBkColor(dc, 0xFFFFFF);
            v->rd.drawing = 1;
            fn();
            v->rd.drawing = 0;
            v->paintdc = nullptr;
        }));
    }
    uint32_t pixel(int x, int y) { return pf::headless()->pixel(*v->hwnd->nsview, x + v->hwnd->insetl, y + v->hwnd->insett); }
    bool ink(int x, int y) { return pixel(x, y) != kWhite; }
    // Columns and rows of the ink inside a box of the surface.
    struct Box {
        int l = 1 << 20, t = 1 << 20, r = -1, b = -1, n = 0;
    };
    Box ink_box(int x0, int y0, int x1, int y1) {
        Box k;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                if (ink(x, y)) {
                    k.l = std::min(k.l, x), k.r = std::max(k.r, x), k.t = std::min(k.t, y), k.b = std::max(k.b, y);
                    k.n++;
                }
        return k;
    }
    std::string capture(const std::function<void()>& fn) {
        v->rd.capture = text_new();
        fn();
        std::string s(text_cstr(v->rd.capture), size_t(text_len(v->rd.capture)));
        text_free(v->rd.capture);
        v->rd.capture = nullptr;
        return s;
    }
    static std::string joined(const std::vector<pf::DrawRecord>& recs) {
        std::string s;
        for (const auto& r : recs) {
            if (!s.empty()) s += '|';
            for (char16_t c : r.text) s += c < 0x80 ? char(c) : '?';
        }
        return s;
    }
};

}  // namespace

TEST_F(RunTest, EveryCellAdvancesByItsWidthMeasuredOrDrawn) {
    v->lineheight = 15;
    v->halfwidth = 7;
    const int32_t x = 20 * S;
    struct Case {
        const char* what;
        int64_t code, arg;
        int32_t width;  // x units
    } cases[] = {
        {"fold", CELL_FOLD, -1, (draw_fold_box_size(v) + 4) * S},
        {"box", CELL_BOX, -1, 17 * S},
        {"checked box", CELL_BOX_CHECKED, -1, 17 * S},
        {"diamond", CELL_DIAMOND, -1, 17 * S},
        {"checked diamond", CELL_DIAMOND_CHECKED, -1, 17 * S},
        {"ellipsis", CELL_ELLIPSIS, -1, 8 * S},
        {"open", CELL_OPEN, -1, 5 * S},
        {"close", CELL_CLOSE, 0, 4 * S},
        {"close with extra", CELL_CLOSE, 2500, 4 * S + 2500},
        {"quarter", CELL_QUARTER, -1, 7 * S / 4},
        {"half", CELL_HALF, -1, 7 * S / 2},
        {"full", CELL_FULL, -1, 7 * S},
        {"gap", CELL_GAP, -1, 8 * S},
        {"drop-down", CELL_DROPDOWN, -1, 15 * S},
        {"skip", CELL_SKIP, 90 * S, 70 * S},
        {"unknown code", 100, -1, 0},
    };
    for (const Case& c : cases) {
        v->drawcurx = 0;
        EXPECT_EQ(draw_run(v, x, nullptr, c.code, c.arg), x + c.width) << c.what << " measured";
        EXPECT_EQ(v->drawcurx, x + c.width) << c.what;
        int32_t drawn = 0;
        draw([&] { drawn = draw_run(v, x, nullptr, c.code, c.arg); });
        EXPECT_EQ(drawn, x + c.width) << c.what << " drawn";
    }
    // Cells chain: a half gap, the drop-down mark and a closing bracket with its extra width.
    int32_t end = draw_run(v, x, nullptr, CELL_HALF);
    end = draw_run(v, end, nullptr, CELL_DROPDOWN);
    EXPECT_EQ(draw_run(v, end, nullptr, CELL_CLOSE, 3 * S), x + 7 * S / 2 + 15 * S + 4 * S + 3 * S);
    // A cell of a hidden column neither draws nor moves the pen.
    v->drawcurx = 1234;
    v->rd.cellclip = CELLCLIP_HIDDEN;
    EXPECT_EQ(draw_run(v, x, nullptr, CELL_GAP), 1234);
    EXPECT_TRUE(draw([&] { draw_run(v, x, "abc", CELL_TEXT); }).empty());
    v->rd.cellclip = CELLCLIP_NONE;
}

TEST_F(RunTest, SquaresDiamondsAndBracketsInPixels) {
    v->lineheight = 15;  // an odd base: the square's side is 13, the diamond's 14
    v->drawheight = 20;
    v->rd.textofs = 2;
    draw([&] {
        draw_run(v, 10 * S, nullptr, CELL_BOX);
        draw_run(v, 40 * S, nullptr, CELL_DIAMOND);
        draw_run(v, 70 * S, nullptr, CELL_BOX_CHECKED);
        draw_run(v, 100 * S, nullptr, CELL_OPEN);
        draw_run(v, 120 * S, nullptr, CELL_CLOSE, 0);
    });
    const int top = 10 + 2 + 1;
    Box sq = ink_box(5, 0, 35, 40), di = ink_box(35, 0, 65, 40);
    EXPECT_EQ(sq.l, 11);
    EXPECT_EQ(sq.t, top);
    EXPECT_EQ(sq.r - sq.l, 13);
    EXPECT_EQ(sq.b - sq.t, 13);
    EXPECT_EQ(di.r - di.l, 14);  // one pixel larger than the square of the same line
    EXPECT_EQ(di.b - di.t, 14);
    EXPECT_TRUE(ink(41 + 7, top));  // the diamond's top corner at the middle of its square
    EXPECT_FALSE(ink(41, top));
    Box ck = ink_box(65, 0, 95, 40);
    EXPECT_GT(ck.n, sq.n + 10);  // the three strokes of the check mark
    // The brackets: 91's stem one pixel in, 92's two pixels before its right end (x + 4 px).
    const int btop = 10 + 1, bbottom = 10 + 20 - 1;
    for (int y = btop; y <= bbottom; y++) {
        EXPECT_TRUE(ink(101, y)) << y;
        EXPECT_TRUE(ink(122, y)) << y;
    }
    EXPECT_TRUE(ink(102, btop));
    EXPECT_TRUE(ink(105, btop));
    EXPECT_FALSE(ink(100, btop + 3));
    EXPECT_TRUE(ink(120, bbottom));
    EXPECT_FALSE(ink(123, btop + 3));
    EXPECT_EQ(pixel(101, btop + 3), 0xFFFF0000u);  // the mark colour
}

TEST_F(RunTest, TextRunsAlignInTheRestOfTheColumnAndAreCutUnderClipOne) {
    const int32_t x = 20 * S;
    int32_t tw = 0;
    const uint16_t ab[] = {'a', 'b', 'c', 'd'};
    draw([&] { tw = draw_wtext_width(v, nullptr, ab, 4, nullptr, 0); });
    ASSERT_GT(tw, 0);
    v->rd.colright = x + 100 * S;
    struct Case {
        int64_t code;
        double at;  // x (px) of the drawn text
        int32_t pen;
    } cases[] = {
        {CELL_TEXT, 20, x + tw},
        {CELL_TEXT_CENTRE, (x + (100 * S - tw) / 2) / 1000.0, x + 100 * S},
        {CELL_TEXT_RIGHT, (x + 100 * S - tw) / 1000.0, x + 100 * S},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(draw_run(v, x, "abcd", c.code, -1), c.pen) << c.code;
        int32_t pen = 0;
        auto recs = draw([&] { pen = draw_run(v, x, "abcdXYZ", c.code, 4); });
        ASSERT_EQ(recs.size(), 1u) << c.code;
        EXPECT_EQ(recs[0].text, u"abcd");
        EXPECT_NEAR(recs[0].position.x - v->hwnd->insetl, c.at, 0.01) << c.code;
        EXPECT_EQ(pen, c.pen) << c.code;
        EXPECT_EQ(capture([&] { draw_run(v, x, "abcd", c.code, -1); }), "abcd");
    }
    // Centred in a column narrower than the text, under clip state 1: left-aligned and cut with
    // the ellipsis.
    v->rd.cellclip = CELLCLIP_TEXT;
    v->rd.colright = v->rd.clipright = x + 3 * tw / 2;
    int32_t pen = 0;
    auto recs = draw([&] { pen = draw_run(v, x, "abcdabcdabcd", CELL_TEXT_CENTRE); });
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_NEAR(recs[0].position.x - v->hwnd->insetl, 20, 0.01);
    EXPECT_GT(recs[0].text.size(), 1u);
    EXPECT_LT(recs[0].text.size(), 6u);
    EXPECT_EQ(recs[1].text, u"\u2026");
    EXPECT_EQ(pen, x + 3 * tw / 2);
    v->rd.cellclip = CELLCLIP_NONE;

    // A bold run on screen goes out twice, the second a pixel to the left.
    v->rd.colright = x + 100 * S;
    v->rd.bold = 1;
    recs = draw([&] { draw_run(v, x, "abcd", CELL_TEXT); });
    v->rd.bold = 0;
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_NEAR(recs[0].position.x - recs[1].position.x, 1.0, 0.01);
    EXPECT_EQ(capture([&] {
                  v->rd.bold = 1;
                  draw_run(v, x, "abcd", CELL_TEXT);
                  v->rd.bold = 0;
              }),
              "abcd");
    // Underlined in a list view: a line at the text's top + ascent + 1 under the whole run.
    v->kind = VIEWKIND_MENUBAR;
    v->rd.ascent = 12;
    v->rd.underl = 1;
    draw([&] { draw_run(v, x, "abcd", CELL_TEXT); });
    v->rd.underl = 0;
    const int uy = 10 + 12 + 1;
    EXPECT_TRUE(ink(21, uy));
    EXPECT_TRUE(ink((x + tw) / S - 1, uy));
    EXPECT_FALSE(ink((x + tw) / S + 1, uy));
    v->kind = 0;
}

// The fills of the cells paint the context's background, whatever brush the caller left selected.
TEST_F(RunTest, CellsFillWithTheBackgroundWhateverBrushIsSelected) {
    HBRUSH black = CreateSolidBrush(0);
    const int32_t x = 20 * S;
    int32_t open = 0, skip = 0, fold = 0;
    draw([&] {
        SelectObject(v->paintdc, black);
        SetBkColor(v->paintdc, 0xFFFFFF);
        open = draw_run(v, x, nullptr, CELL_OPEN);
        const int32_t text = draw_text(v, open, "ab", 2);
        const int32_t close = draw_run(v, text, nullptr, CELL_CLOSE, 0);
        skip = draw_run(v, close, nullptr, CELL_SKIP, close + 30 * S);
        fold = draw_run(v, skip, nullptr, CELL_FOLD);
        SelectObject(v->paintdc, white);
    });
    DeleteObject(black);
    const int top = v->drawtop, bottom = v->drawtop + v->drawheight;
    int blacks = 0;
    for (int y = top; y < bottom; y++) {
        blacks += pixel(x / S, y) == kBlack;                   // left of the opening stem
        for (int px = (skip - 30 * S) / S; px < skip / S; px++) blacks += pixel(px, y) == kBlack;
        blacks += pixel(skip / S, y) == kBlack;                // the fold cell's left edge
    }
    EXPECT_EQ(blacks, 0);
    EXPECT_GT(fold, skip);
}

TEST_F(RunTest, TheEndOfFileMarkOnlyInItsTwoKindsAndNeverCaptured) {
    v->rd.eofmode = 2;
    int32_t w[2];
    draw_text_width(v, "[EOF]", 5, w);
    struct Case {
        int32_t kind;
        bool shown;
    } cases[] = {{0, true}, {257044003, true}, {VIEWKIND_MENU, false}, {VIEWKIND_MENUBAR, false}, {VIEWKIND_FIELD, false}};
    for (const Case& c : cases) {
        v->kind = c.kind;
        v->drawcurx = 30 * S;
        auto recs = draw([&] { draw_run(v, 0, nullptr, CELL_EOF); });  // starts at the pen, not at 0
        EXPECT_EQ(joined(recs), c.shown ? "[EOF]" : "") << c.kind;
        if (c.shown) {
            EXPECT_NEAR(recs[0].position.x - v->hwnd->insetl, 30, 0.01);
        }
        EXPECT_EQ(v->drawcurx, 30 * S + (c.shown ? w[0] : 0)) << c.kind;
        v->drawcurx = 30 * S;
        EXPECT_EQ(capture([&] { draw_run(v, 0, nullptr, CELL_EOF); }), "") << c.kind;
        EXPECT_EQ(v->drawcurx, 30 * S) << c.kind;
    }
    v->kind = 0;
    v->rd.eofmode = 0;
    v->drawcurx = 30 * S;
    EXPECT_TRUE(draw([&] { draw_run(v, 0, nullptr, CELL_EOF); }).empty());
    EXPECT_EQ(v->drawcurx, 30 * S);
    // The symbol form: the host's symbol, as wide as the view says.
    v->rd.eofmode = 1;
    v->rd.eofsymbolw = 12;
    auto recs = draw([&] { draw_run(v, 0, nullptr, CELL_EOF); });
    EXPECT_EQ(recs.size(), 1u);
    EXPECT_EQ(v->drawcurx, 42 * S);
}

TEST_F(RunTest, TaggedStringsAsTheyDraw) {
    const int32_t x = 20 * S;
    auto tagged = [&](const std::string& s, int sel = 0, int escapes = 0) {
        v->rd.bold = 0;
        return draw([&] { draw_tagged_text(v, x, s.data(), int64_t(s.size()), 0, sel, escapes); });
    };
    struct Case {
        const char* what;
        std::string text;
        std::string drawn;
    } cases[] = {
        {"bold between its tags, drawn twice", "x\x1F" "b\x1Ey\x1F/b\x1Ez", "x|y|y|z"},
        {"a tag without its end hides the rest", "a\x1F" "b\x1D=1 rest", "a"},
        {"a replacing tag draws its value and hides the rest", "a\x1FSWHIDE\x1D=1\x1D" "d=link\x1Ehidden", "a|link"},
        {"a replacing tag with 0 stands for nothing", "a\x1FSWHIDE\x1D=0\x1D" "d=link\x1Eshown", "a|shown"},
        {"parentheses", "\x1FRT\x1E" "a\x1F/RT\x1E", "(|a|)"},
        {"a link text", "\x1F" "A\x1D" "d=go\x1E!", "go|!"},
        {"a command value", "\x1F" "cmd\x1D" "d=run\x1E", "run"},
        {"an unknown tag", "a\x1Fzzz\x1E" "b", "a|b"},
    };
    for (const Case& c : cases) EXPECT_EQ(joined(tagged(c.text)), c.drawn) << c.what;
    // The bold lock keeps the run as it was.
    v->rd.boldlock = 1;
    EXPECT_EQ(joined(tagged("x\x1F" "b\x1Ey\x1F/b\x1Ez")), "x|y|z");
    v->rd.boldlock = 0;
    // Only the tags act while measuring: the state changes, nothing is drawn.
    EXPECT_TRUE(tagged("x\x1F" "b\x1Ey", 0, 1).empty());
    EXPECT_EQ(v->rd.bold, 1u);
    v->rd.bold = 0;

    // "c" with 0 sets black, changes nothing while selected; "/c" goes back to the colour state.
    auto colour_of_y = [&](int sel) {
        auto recs = draw([&] {
            draw_set_text_color(v, 0x00FF00);
            std::string s = "\x1F" "c\x1D=0\x1Ey";
            draw_tagged_text(v, x, s.data(), int64_t(s.size()), 0, sel, 0);
        });
        return recs.empty() ? pf::Color{} : recs[0].color;
    };
    EXPECT_EQ(colour_of_y(0), gditest::rgb(0));
    EXPECT_EQ(colour_of_y(1), gditest::rgb(0x00FF00));
    auto recs = tagged("\x1F" "c\x1D=ff\x1E" "a\x1F/c\x1E" "b");
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].color, gditest::rgb(15 * 36 + 15));  // base 36
    EXPECT_NE(recs[0].color, recs[1].color);

    // Icons of the strips made from the icon theme: one picture each, the pen past the icon size.
    v->iconsize = 16;
    int32_t aw[2];
    draw_text_width(v, "a", 1, aw);
    int32_t pen = 0;
    auto all = [&](const std::string& s) {
        win = v->hwnd;
        return paintWith([&](HWND dc) {
            v->paintdc = dc;
            v->rd.drawing = 1;
            pen = draw_tagged_text(v, x, s.data(), int64_t(s.size()), 0, 0, 0);
            v->rd.drawing = 0;
            v->paintdc = nullptr;
        });
    };
    for (std::string s : {"\x1Fg\x1D=5\x1E" "a", "\x1Fgp\x1D=2\x1E" "a", "\x1F" "cmd\x1D" "d=&(icon.3\x1E" "a"}) {
        auto drawn = all(s);
        EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(), [](auto& r) { return r.kind == pf::DrawRecord::DrawImage; }), 1) << s;
        ASSERT_EQ(texts(drawn).size(), 1u) << s;
        EXPECT_EQ(texts(drawn)[0].text, u"a");
        EXPECT_NEAR(texts(drawn)[0].position.x - v->hwnd->insetl, 20 + 16, 0.01) << s;
        EXPECT_EQ(pen, x + 16 * S + aw[0]) << s;
    }
    // A box around a value: the opening bracket, the value, the closing one a pixel off.
    const std::string box = "\x1F" "BOX\x1E" "a\x1F/BOX\x1E";
    pen = draw_tagged_text(v, x, box.data(), int64_t(box.size()), 0, 0, 0);
    EXPECT_EQ(pen, x + 5 * S + aw[0] + 4 * S + S);
    EXPECT_EQ(v->rd.boxlines, 0u);
    // Break requests.
    for (auto [tag, req] : {std::pair{"CFZ", 2u}, {"FFZ", 1u}, {"TFZ", 3u}}) {
        std::string s = std::string("\x1F") + tag + "\x1E";
        draw_tagged_text(v, x, s.data(), int64_t(s.size()), 0, 0, 0);
        EXPECT_EQ(v->rd.breakreq, req) << tag;
    }
    // A capture takes the text without its tags, bold once.
    EXPECT_EQ(capture([&] { draw_tagged_text(v, x, "x\x1F" "b\x1Ey\x1F/b\x1E", 9, 0, 0, 0); }), "xy");
}

TEST_F(RunTest, AFoldTagInAListCellDrawsAClosedFoldMark) {
    v->kind = VIEWKIND_MENUBAR;
    const int32_t x = 20 * S;
    int32_t pen = 0, nw[2];
    draw_text_width(v, "name", 4, nw);
    auto recs = draw([&] { pen = draw_tagged_text(v, x, "\x1Ftplus\x1Ename", 11, 0, 0, 0); });
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].text, u"\u25B6");
    EXPECT_EQ(recs[0].color, gditest::rgb(0x008000));  // the fold-mark colour
    EXPECT_EQ(recs[1].text, u"name");
    EXPECT_EQ(pen, x + draw_fold_column_width(v) * S + nw[0]);
    // Measuring skips it; a capture keeps the folded state as its sign.
    EXPECT_EQ(draw_tagged_text(v, x, "\x1Ftplus\x1E", 7, 0, 0, 1), x);
    v->capsign = 0;
    capture([&] { draw_tagged_text(v, x, "\x1Ftplus\x1E", 7, 0, 0, 0); });
    EXPECT_EQ(v->capsign, 2u);
    v->kind = 0;
}

TEST_F(RunTest, AStripDrawsOnlyTheIconsItHas) {
    char dir[] = "/tmp/drawrunXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string png = std::string(dir) + "/strip.png";
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 16);  // two icons
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(s, png.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
    ICONENTRY e{};
    e.bitmap = mac_load_image_file(png.c_str());
    ASSERT_TRUE(e.bitmap && e.bitmap->image);
    e.flags = ICF_STRIP;
    for (int index : {0, 1, 2, 3, -1}) {
        win = v->hwnd;
        v->drawcurx = 10 * S;
        auto recs = paintWith([&](HWND dc) {
            v->paintdc = dc;
            v->rd.drawing = 1;
            draw_icon(v, &e, 16, 16, 0, 16, index);
            v->rd.drawing = 0;
            v->paintdc = nullptr;
        });
        const bool inside = index == 1 || index == 2;  // icons count from 1
        EXPECT_EQ(std::count_if(recs.begin(), recs.end(), [](auto& r) { return r.kind == pf::DrawRecord::DrawImage; }),
                  inside ? 1 : 0)
            << index;
        EXPECT_EQ(v->drawcurx, 26 * S) << index;
    }
    // Measuring and capturing advance without drawing.
    v->drawcurx = 0;
    EXPECT_EQ(draw_icon(v, &e, 16, 16, 0, 16, 1), 16 * S);
    DeleteObject(e.bitmap);
    std::remove(png.c_str());
    rmdir(dir);
}

TEST_F(RunTest, UnderlineStylesUnderARun) {
    v->drawheight = 20;
    const int y = draw_underline_y(v);
    ASSERT_GT(y, 10);
    auto row = [&](int yy) {
        std::string s;
        for (int x = 20; x < 44; x++) s += ink(x, yy) ? '#' : '.';
        return s;
    };
    struct Case {
        uint32_t style;
        std::vector<int> rows;  // offsets from the underline row that carry a line
        std::string pattern;
    } cases[] = {
        {1, {0}, "########################"},
        {3, {0}, "###...###...###...###..."},  // dashed
        {5, {0}, "#.#.#.#.#.#.#.#.#.#.#.#."},  // dotted
        {4, {0, 2}, "#.#.#.#.#.#.#.#.#.#.#.#."},  // two dotted lines, two points apart
        {2, {0, 2}, "########################"},
    };
    for (const Case& c : cases) {
        v->rd.ulstyle = c.style;
        draw([&] { draw_run_rules(v, 20 * S, 44 * S); });
        for (int d = -3; d <= 4; d++) {
            const bool want = std::find(c.rows.begin(), c.rows.end(), d) != c.rows.end();
            EXPECT_EQ(row(y + d), want ? c.pattern : std::string(24, '.')) << "style " << c.style << " row " << d;
        }
    }
    v->rd.ulstyle = 0;
    // Box lines: the box's top and bottom rows in the mark colour.
    v->rd.boxlines = 1;
    draw([&] { draw_run_rules(v, 20 * S, 44 * S); });
    v->rd.boxlines = 0;
    EXPECT_EQ(pixel(30, draw_box_row_y(v, 0)), 0xFFFF0000u);
    EXPECT_EQ(pixel(30, draw_box_row_y(v, 1)), 0xFFFF0000u);
}

TEST_F(DrawTest, TagsInARowColourTheTextAfterThemAndTakeNoRoom) {
    layout_set_tag_proc(control_tags);
    HVIEW v = doc("a\x1F" "c\x1D=ff\x1E" "b\x1F/c\x1E" "c\n");
    ASSERT_EQ(rows(v), 2);
    const int64_t plain = op(v, 1, DRAWOP_LAYOUT_X);
    int32_t w[2];
    draw_text_width(v, "abc", 3, w);
    EXPECT_NEAR(double(plain * v->unitscale), w[0], 1000);  // whole pixels
    auto recs = texts(draw_rows(v, 1, 1));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].text, u"abc");
    ASSERT_EQ(recs[0].foregroundRuns.size(), 3u);
    EXPECT_EQ(recs[0].foregroundRuns[0].color, gditest::rgb(0));
    EXPECT_EQ(recs[0].foregroundRuns[1].color, gditest::rgb(15 * 36 + 15));
    EXPECT_EQ(recs[0].foregroundRuns[2].color, gditest::rgb(0));
    EXPECT_EQ(v->drawcurx, w[0]);
}
