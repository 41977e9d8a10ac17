// Embedded images on the headless host: solid pictures made by ImageMagick, drawn into a line band
// and measured; the percentage rules; the tall top line.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "text/recfield.h"
#include "draw/drawimage.h"
#include "draw/drawstate.h"
#include "draw/drawtag.h"
#include "edit/viewutil.h"
#include "host/gdi.h"
#include "platform/headless.h"
#include "tests/draw/drawfixture.h"
#include "view/geom.h"

using namespace drawtest;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF, kColour = 0xFF3366CC;

class ImageTest : public DrawTest {
protected:
    HVIEW v = nullptr;
    HBRUSH white = nullptr;
    int32_t S = 1000;
    std::string dir, png;

    void SetUp() override {
        DrawTest::SetUp();
        char tmpl[] = "/tmp/vvimgXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        png = dir + "/solid.png";
        const std::string cmd = "convert -size 400x300 xc:'#3366CC' PNG24:" + png + " 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "ImageMagick convert";
        v = doc("x");
        S = v->unitscale;
        resize(900, 700);
        band(200);
        white = CreateSolidBrush(0xFFFFFF);
    }
    void TearDown() override {
        DeleteObject(white);
        std::string rm = "rm -rf '" + dir + "'";
        std::system(rm.c_str());
        DrawTest::TearDown();
    }
    void resize(int w, int h) {
        SetWindowPos(v->hwnd, HWND_TOP, 0, 0, w, h, SWP_NOZORDER);
        mac_update_client_area(v->hwnd, 0);
    }
    // A line band from y 0 of height h: no gap, no heading spacing.
    void band(int32_t h) {
        v->drawtop = 0;
        v->drawheight = h;
        v->drawgap = 0;
        v->rd.textofs = 0;
        v->rd.spaceabove = v->rd.spacebelow = 0;
    }
    HTEXT record(const std::string& file) {
        HTEXT r = rec_new();
        rec_settext(r, IMGATTR_FILE, file.c_str());
        return r;
    }
    // Draws the record's image at pen x px inside a paint on white; the pen x after (px).
    int32_t draw(HTEXT rec, int32_t x, DRAWSTATE* st = nullptr) {
        DRAWSTATE local{};
        if (!st) st = &local;
        v->drawcurx = x * S;
        on_white([&] { draw_image_record(v, st, rec); });
        return v->drawcurx / S;
    }
    // Runs what draws inside a paint of the view on white paper.
    template <class F> void on_white(F&& what) {
        win = v->hwnd;
        paintWith([&](HWND dc) {
            v->paintdc = dc;
            SelectObject(dc, white);
            Rectangle(dc, -5, -5, 1000, 800);
            SetBkColor(dc, 0xFFFFFF);
            v->rd.drawing = 1;
            what();
            v->rd.drawing = 0;
            v->paintdc = nullptr;
        });
    }
    uint32_t pixel(int x, int y) { return pf::headless()->pixel(*v->hwnd->nsview, x + v->hwnd->insetl, y + v->hwnd->insett); }
    struct Box {
        int l = 1 << 20, t = 1 << 20, r = -1, b = -1;
        long n = 0, other = 0;  // pixels of the colour; neither white nor the colour
    };
    Box colour_box(int w, int h) {
        Box k;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const uint32_t p = pixel(x, y);
                if (p == kColour) {
                    k.l = std::min(k.l, x), k.r = std::max(k.r, x), k.t = std::min(k.t, y), k.b = std::max(k.b, y);
                    k.n++;
                } else if (p != kWhite) {
                    k.other++;
                }
            }
        return k;
    }
};

TEST_F(ImageTest, PercentDrawsExactPixelsBottomAlignedAndAdvancesThePen) {
    HTEXT rec = record(png);
    rec_setint(rec, IMGATTR_PERCENT, 50);
    EXPECT_EQ(draw(rec, 20), 220);
    const Box k = colour_box(900, 700);
    EXPECT_EQ(k.n, 200 * 150);
    EXPECT_EQ(k.other, 0);
    EXPECT_EQ(k.l, 20);
    EXPECT_EQ(k.r, 219);
    // Bottom of the band's text area.
    EXPECT_EQ(k.t, 50);
    EXPECT_EQ(k.b, 199);
}

TEST_F(ImageTest, SizesFromAttributesPercentDpiAndThumb) {
    struct Case {
        const char* what;
        int32_t percent, dpi, thumb;
        const char *w, *h;
        int32_t colwidth;
        int dw, dh;
    };
    const Case cases[] = {
        {"width 50% of a 600 px column", 0, 0, 0, "50%", nullptr, 600, 300, 225},
        {"width in px, height follows", 0, 0, 0, "100", nullptr, 600, 100, 75},
        {"height in px, width follows", 0, 0, 0, nullptr, "60", 600, 80, 60},
        {"both attributes", 0, 0, 0, "120", "40", 600, 120, 40},
        {"no size: its own", 0, 0, 0, nullptr, nullptr, 600, 400, 300},
        {"thumb: half", 0, 0, 1, nullptr, nullptr, 600, 200, 150},
        {"a dpi of 0 counts as none", 0, 0, 1, nullptr, nullptr, 600, 200, 150},
        {"a negative dpi counts as none", 0, -72, 1, nullptr, nullptr, 600, 200, 150},
        {"with a dpi on screen only the percentage", 0, 96, 1, nullptr, nullptr, 600, 400, 300},
        {"huge percentages are clamped", 100000, 0, 0, nullptr, nullptr, 600, IMG_MAX_PX, IMG_MAX_PX},
    };
    for (const Case& c : cases) {
        HTEXT rec = record(png);
        if (c.percent) rec_setint(rec, IMGATTR_PERCENT, c.percent);
        if (c.dpi) rec_setint(rec, IMGATTR_DPI, c.dpi);
        if (c.thumb) rec_setint(rec, IMGATTR_THUMB, 1);
        if (c.w) rec_settext(rec, IMGATTR_W, c.w);
        if (c.h) rec_settext(rec, IMGATTR_H, c.h);
        DRAWSTATE st{};
        st.colwidth = c.colwidth;
        // Measured: the pen gives the width, the grown ascent the height.
        v->drawcurx = 0;
        v->rd.ascent = 10;
        v->rd.descent = 3;
        band(16);
        v->rd.drawing = 0;
        draw_image_record(v, &st, rec);
        EXPECT_EQ(v->drawcurx / S, c.dw) << c.what;
        EXPECT_EQ(v->rd.ascent, c.dh) << c.what;
        EXPECT_EQ(v->drawheight, c.dh + 3) << c.what;
    }
    // Drawn: the attribute case as pixels.
    band(300);
    HTEXT rec = record(png);
    rec_settext(rec, IMGATTR_W, "50%");
    DRAWSTATE st{};
    st.colwidth = 600;
    EXPECT_EQ(draw(rec, 0, &st), 300);
    const Box k = colour_box(900, 700);
    EXPECT_EQ(k.n, 300 * 225);
    EXPECT_EQ(k.r - k.l + 1, 300);
    EXPECT_EQ(k.b - k.t + 1, 225);
}

TEST_F(ImageTest, MeasuringGrowsTheAscentAroundHeadingSpacing) {
    HTEXT rec = record(png);
    rec_setint(rec, IMGATTR_PERCENT, 10);  // 40 x 30
    v->drawcurx = 0;
    band(26);
    v->drawgap = 2;
    v->rd.spaceabove = 4;
    v->rd.spacebelow = 2;
    v->rd.ascent = 4 + 12;
    v->rd.descent = 4;
    DRAWSTATE st{};
    draw_image_record(v, &st, rec);
    EXPECT_EQ(v->rd.ascent, 4 + 30);
    EXPECT_EQ(v->drawheight, 30 + 4 + 2 + 4 + 2);
    // A picture lower than the ascent leaves the line.
    rec = record(png);
    rec_setint(rec, IMGATTR_PERCENT, 1);  // 4 x 3
    draw_image_record(v, &st, rec);
    EXPECT_EQ(v->rd.ascent, 34);
    EXPECT_EQ(v->drawheight, 42);
    EXPECT_EQ(v->drawcurx / S, 44);
}

TEST_F(ImageTest, WhatDoesNotLoadLeavesThePenAndDrawsNothing) {
    const std::string broken = dir + "/broken.png";
    FILE* f = fopen(broken.c_str(), "wb");
    ASSERT_TRUE(f);
    fputs("\x89PNG\r\n\x1a\nnot really", f);
    fclose(f);
    for (const std::string& name : {broken, dir + "/missing.png", std::string("http://example.com/a.png"),
                                    "https://" + png, std::string("")}) {
        HTEXT rec = record(name);
        rec_setint(rec, IMGATTR_PERCENT, 50);
        EXPECT_EQ(draw(rec, 30), 30) << name;
        EXPECT_EQ(colour_box(900, 700).n, 0) << name;
    }
    EXPECT_TRUE(draw_image_is_url("ftp://host/x.png"));
    EXPECT_FALSE(draw_image_is_url("qk://icons/x.png"));
    EXPECT_FALSE(draw_image_is_url("/tmp/a://b.png"));
    EXPECT_FALSE(draw_image_is_url("C:\\x.png"));
    // The renderer's own image name goes the same way, and the state's image fields are cleared.
    DRAWSTATE st{};
    st.image_name = png.c_str();
    st.image_at = st.image_tag = "x";
    v->imagezoom = 1;
    v->drawcurx = 0;
    v->rd.drawing = 0;
    draw_image(v, &st);
    EXPECT_EQ(v->drawcurx / S, 200);
    EXPECT_EQ(st.image_at, nullptr);
    EXPECT_EQ(st.image_tag, nullptr);
}

TEST_F(ImageTest, FitAndDefaultPercentages) {
    resize(800, 300);
    RECT r{};
    view_text_area(v, &r);
    ASSERT_EQ(r.right - r.left, 800);
    ASSERT_EQ(r.bottom - r.top, 300);
    const int32_t size[2] = {400, 300}, zero[2] = {0, 300};
    for (auto [mode, want] : {std::pair{4, 100}, {2, 200}, {3, 100}, {0, 100}, {1, 100}}) {
        v->imagefit = mode;
        EXPECT_EQ(draw_image_fit_percent(v, size), want) << mode;
        EXPECT_EQ(draw_image_fit_percent(v, zero), 100) << mode;
    }
    struct Case {
        int setting, zoom, stored, want;
    };
    for (const Case& c : {Case{3, 0, 0, 33}, Case{3, 50, 0, 16}, Case{1, 0, 0, 50}, Case{4, 0, 0, 25}, Case{0, 0, 0, 0},
                          Case{0, 50, 0, 50}, Case{1, 100, 0, 50}, Case{3, 0, 80, 80}, Case{4, 50, 80, 40}}) {
        v->imagezoom = c.setting;
        v->zoom = uint8_t(c.zoom);
        HTEXT rec = rec_new();
        if (c.stored) rec_setint(rec, IMGATTR_PERCENT, c.stored);
        draw_image_default_percent(v, rec);
        EXPECT_EQ(rec_getint(rec, IMGATTR_PERCENT), c.want) << c.setting << " " << c.zoom << " " << c.stored;
        EXPECT_EQ(draw_image_scaling(v), c.setting || (c.zoom && c.zoom < 100));
        text_free(rec);
    }
    v->zoom = 0;
    v->imagezoom = 0;
}

TEST_F(ImageTest, GreyedStripIconsShowFaint) {
    const std::string strip = dir + "/strip.png";
    ASSERT_EQ(std::system(("convert -size 32x16 xc:'#3366CC' PNG24:" + strip).c_str()), 0);
    ICONENTRY e{};
    e.bitmap = mac_load_image_file(strip.c_str());
    ASSERT_TRUE(e.bitmap && e.bitmap->image);
    e.flags = ICF_STRIP;
    band(16);
    for (bool greyed : {false, true}) {
        v->drawcurx = 10 * S;
        on_white([&] { draw_icon(v, &e, 16, 16, 0, greyed ? uint32_t(IMGBLIT_GREYED) : 0u, 1); });
        EXPECT_EQ(v->drawcurx, 26 * S);
        const uint32_t p = pixel(18, 8);
        if (greyed) {
            EXPECT_NE(p, kColour);
            EXPECT_NE(p, kWhite);
        } else {
            EXPECT_EQ(p, kColour);
        }
    }
    DeleteObject(e.bitmap);
}

TEST_F(ImageTest, TallTopImageLine) {
    HVIEW t = doc("picture\nnext\n");
    SetWindowPos(t->hwnd, HWND_TOP, 0, 0, 800, 600, SWP_NOZORDER);
    mac_update_client_area(t->hwnd, 0);
    while (layout_extend(t, 0) > 0) {
    }
    t->toprow = 1;
    DISPLINE* row = view_line(t, 1, 1);
    ASSERT_TRUE(row);
    struct Case {
        uint32_t special;
        uint16_t height;
        int32_t want;
    };
    for (const Case& c : {Case{1, 900, 900}, Case{1, 500, 0}, Case{1, 600, 0}, Case{0, 900, 0}, Case{2, 900, 0}}) {
        row->kindbits = (row->kindbits & ~DLK_SPECIAL) | (c.special << DLK_SPECIAL_SHIFT);
        row->height = c.height;
        EXPECT_EQ(view_top_line_tall(t), c.want) << c.special << " " << c.height;
    }
    // Only the top line counts.
    t->toprow = 2;
    row = view_line(t, 2, 1);
    ASSERT_TRUE(row);
    EXPECT_EQ(view_top_line_tall(t), 0);
}

}  // namespace
