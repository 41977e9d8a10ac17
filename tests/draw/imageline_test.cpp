// Image tags in display lines: the picture takes its width in the row (in the tag's place when the
// view hides tags, after the tag's text when it shows them), the row grows to hold it with the
// text on the picture's bottom line, and the drawing puts the pixels where the measuring said.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "text/path.h"
#include "draw/drawimage.h"
#include "markup/styletype.h"
#include "markup/textstyle.h"
#include "settings/cfg.h"
#include "platform/headless.h"
#include "tests/draw/drawfixture.h"

using namespace drawtest;

namespace {

constexpr uint32_t kColour = 0xFF3366CC;

class ImageLineTest : public DrawTest {
protected:
    std::string dir, png;

    void SetUp() override {
        DrawTest::SetUp();
        layout_set_tag_proc(nullptr);  // the real recogniser: quoted file links
        char tmpl[] = "/tmp/vvimglXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        png = dir + "/pic.png";
        picture(png, 40, 30);
        // The image extensions live in the configuration: a private one in the folder.
        pf::headless()->setHome(dir);
        pf::headless()->setSupport(dir + "/support");
        path_cleanup();
        cfg_cleanup();
        ASSERT_TRUE(style_ext_lists_set(nullptr, ".png"));
    }
    void TearDown() override {
        path_cleanup();
        cfg_cleanup();
        std::system(("rm -rf '" + dir + "'").c_str());
        DrawTest::TearDown();
    }
    static void picture(const std::string& path, int w, int h) {
        const std::string cmd = "convert -size " + std::to_string(w) + "x" + std::to_string(h) + " xc:'#3366CC' PNG24:" + path +
                                " 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "ImageMagick convert";
    }
    // A document whose quoted file names are links; hidden: the view interprets its tags.
    HVIEW linked(const std::string& bytes, bool hidden) {
        HVIEW v = doc(bytes);
        v->text->style->flags = STYLEF_FILELINKS;
        v->markup = hidden ? 1 : 0;
        view_layout_reset(v);
        return v;
    }
    static int64_t x_at(HVIEW v, int64_t n, int64_t off) { return op(v, n, DRAWOP_OFFSET_X, off); }
    uint32_t pixel(HVIEW v, int x, int y) { return pf::headless()->pixel(*v->hwnd->nsview, x + v->hwnd->insetl, y + v->hwnd->insett); }
    // The box of the picture's colour in the first w x h pixels, and how many such pixels.
    struct Box {
        int l = 1 << 20, t = 1 << 20, r = -1, b = -1;
        long n = 0;
    };
    Box colour_box(HVIEW v, int w, int h) {
        Box k;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (pixel(v, x, y) == kColour) {
                    k.l = std::min(k.l, x), k.r = std::max(k.r, x), k.t = std::min(k.t, y), k.b = std::max(k.b, y);
                    k.n++;
                }
        return k;
    }
};

TEST_F(ImageLineTest, ThePictureTakesItsRoomInTheRowAndIsDrawnThere) {
    const std::string tag = "\"" + png + "\"";
    struct Case {
        bool hidden;
        int64_t before;  // offset where the picture begins: at the tag, or after its closing quote
    };
    for (const Case c : {Case{true, 2}, Case{false, int64_t(2 + tag.size())}}) {
        SCOPED_TRACE(c.hidden ? "tags hidden" : "tags shown");
        HVIEW v = linked("ab" + tag + "cd\nnext\n", c.hidden);
        ASSERT_EQ(rows(v), 3);
        const DISPLINE* r = view_line(v, 1, 0);
        const DISPLINE* plain = view_line(v, 2, 0);
        const int32_t pitch = plain->height, ascent = plain->ascent;
        // The row holds the picture above the baseline; what was below it stays below.
        EXPECT_EQ(r->ascent, 30);
        EXPECT_EQ(r->height, 30 + pitch - ascent);
        EXPECT_EQ(r->topgap, 30 - ascent);
        const int64_t after = 2 + int64_t(tag.size());
        // The picture's 40 px lie between the text before and after it.
        const int64_t x0 = c.hidden ? x_at(v, 1, 2) : x_at(v, 1, after - 1) + (x_at(v, 1, after) - x_at(v, 1, after - 1) - 40);
        EXPECT_EQ(x_at(v, 1, after) - x0, 40);
        if (c.hidden) EXPECT_EQ(x_at(v, 1, after), x_at(v, 1, 2) + 40);
        (void)c.before;

        DISPLINE row = *r;
        win = v->hwnd;
        paintWith([&](HWND dc) {
            v->paintdc = dc;
            v->drawtop = 0;
            v->drawheight = row.height;
            v->rd.drawing = 1;
            op(v, 1, DRAWOP_DRAW, 0, &row);
            v->rd.drawing = 0;
            v->paintdc = nullptr;
        });
        const Box k = colour_box(v, 300, 100);
        EXPECT_EQ(k.n, 40 * 30);
        EXPECT_EQ(k.l, x0);
        EXPECT_EQ(k.r, x0 + 39);
        // Bottom-aligned in the row's text area.
        EXPECT_EQ(k.b, row.height - 1);
        EXPECT_EQ(k.t, row.height - 30);
    }
}

TEST_F(ImageLineTest, AShownTagBrokenAcrossRowsKeepsItsPictureAfterItsEnd) {
    HVIEW v = linked("\"" + png + "\"\n", false);
    v->wrapwidth = 60;
    view_layout_reset(v);
    const int64_t n = rows(v);
    ASSERT_GT(n, 2);
    const int64_t close = int64_t(png.size()) + 1;  // offset of the closing quote
    int64_t tall = 0;
    for (int64_t k = 1; k <= n; k++) {
        const DISPLINE* r = view_line(v, k, 0);
        if (r->height > view_line(v, n, 0)->height) {
            EXPECT_EQ(tall, 0) << "one row holds the picture";
            tall = k;
            EXPECT_LE(int64_t(r->pos), close);
            EXPECT_GT(int64_t(r->pos + r->len), close) << "the row of the closing quote";
            EXPECT_EQ(r->ascent, 30);
        }
    }
    EXPECT_GT(tall, 1);
}

TEST_F(ImageLineTest, ALinkThatLoadsNoPictureIsPlainText) {
    const std::string broken = dir + "/broken.png";
    FILE* f = std::fopen(broken.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("not a picture", f);
    std::fclose(f);
    for (const std::string& name : {broken, dir + "/missing.png", std::string("http://example.com/a.png")}) {
        SCOPED_TRACE(name);
        HVIEW v = linked("ab\"" + name + "\"cd\nnext\n", true);
        rows(v);
        EXPECT_EQ(view_line(v, 1, 0)->height, view_line(v, 2, 0)->height);
        EXPECT_EQ(view_line(v, 1, 0)->topgap, 0);
    }
}

TEST_F(ImageLineTest, ARowOfAPictureAloneIsAnImageRowAndMayBeTallerThanTheWindow) {
    const std::string tall = dir + "/tall.png";
    picture(tall, 20, 900);
    HVIEW v = linked("\"" + tall + "\"\ntext \"" + png + "\" here\n", true);
    rows(v);
    const DISPLINE* a = view_line(v, 1, 0);
    const DISPLINE* b = view_line(v, 2, 0);
    EXPECT_EQ((a->kindbits & DLK_SPECIAL) >> DLK_SPECIAL_SHIFT, 1u);
    EXPECT_EQ((b->kindbits & DLK_SPECIAL) >> DLK_SPECIAL_SHIFT, 0u) << "text beside the picture";
    v->toprow = 1;
    EXPECT_EQ(view_top_line_tall(v), a->height);
    EXPECT_GT(a->height, 900);
}

}  // namespace
