// Colour values, colour scaling, the icon cache per appearance variant, the display-line record
// macros read and the link switch.
#include <gtest/gtest.h>

#include "edit/viewutil.h"
#include "host/gdi.h"
#include "settings/prefs.h"
#include "tests/edit/editfixture.h"
#include "view/viewkind.h"
#include "view/viewwnd.h"
#include "text/text.h"
#include "text/textadd.h"
#include "view/viewnotify.h"

using namespace edittest;

TEST(ColorValueTest, ParseTable) {
    struct Case {
        const char* s;
        int kind;
        uint32_t want;
        int used;  // bytes read
    } cases[] = {
        {"#abc", 0, 0xCCBBAA, 4},      {"#a1b2c3", 0, 0xC3B2A1, 7},  {"#abcd", 0, 0, 5},
        {"#a1b2c3d4;", 0, 0xC3B2A1, 9}, {"#", 0, 0, 1},               {"#xyz", 0, 0, 4},
        {"23582", COLOR_DECIMAL, 23582, 5}, {"12ab", COLOR_DECIMAL, 12, 2},
        {"Red;", 0, 0x0000FF, 3},       {"navy", 0, 0x800000, 4},     {"nosuch", 0, 0, 6},
        {";", 0, 0xFF000000, 0},        {"", 0, 0xFF000000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        uint32_t out = 0x12345678;
        const char* r = color_value_parse(c.s, c.kind, &out);
        EXPECT_EQ(out, c.want);
        EXPECT_EQ(r - c.s, c.used);
    }
}

TEST(ColorValueTest, ScaleCapsEachByte) {
    EXPECT_EQ(draw_scale_rgb(0x808080, 300), 0xFFFFFFu);
    EXPECT_EQ(draw_scale_rgb(0x204060, 50), 0x102030u);
    EXPECT_EQ(draw_scale_rgb(0xFF102030, 100), 0x102030u);  // the top byte is not kept
}

class ViewUtilTest : public EditTest {};

TEST_F(ViewUtilTest, LineInfoRecord) {
    HVIEW v = edit_view(sjis("あいうえおかき\n"), 80, false);
    VIEWLINEINFO info;
    memset(&info, 0x77, sizeof info);
    ASSERT_EQ(view_line_info(v, 2, &info), 1);
    EXPECT_EQ(info.pos, 10);
    EXPECT_EQ(info.len, 5);
    EXPECT_EQ(info.height, 20);
    EXPECT_EQ(info.flags, VLI_EOL);
    EXPECT_EQ(info.zero1, 0u);
    EXPECT_EQ(info.object, 0u);
    for (uint8_t b : info.zero2) EXPECT_EQ(b, 0);
    ASSERT_EQ(view_line_info(v, 1, &info), 1);
    EXPECT_EQ(info.flags, 0);
    VIEWLINEINFO untouched;
    memset(&untouched, 0x77, sizeof untouched);
    EXPECT_EQ(view_line_info(v, 9, &untouched), 0);
    for (size_t i = 0; i < sizeof untouched; i++) EXPECT_EQ(reinterpret_cast<uint8_t*>(&untouched)[i], 0x77);
}

TEST_F(ViewUtilTest, IconsAreCachedPerAppearanceVariant) {
    HVIEW light = view(false), dark = view(false);
    dark->appearance = 1;
    ICONENTRY* a = icon_cache_get(light, 424346);
    ICONENTRY* b = icon_cache_get(light, 424346);
    ICONENTRY* c = icon_cache_get(dark, 424346);
    ICONENTRY* s = icon_cache_get(light, 21470);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(c->flags & ICF_VARIANT, 1);
    EXPECT_EQ(a->flags & ICF_STRIP, 0);
    EXPECT_EQ(s->flags & ICF_STRIP, ICF_STRIP);
    EXPECT_EQ(icon_cache_get(light, 123456)->id, 123456);  // a file icon that does not exist
    icon_cache_free();
}

TEST_F(ViewUtilTest, LinksOffByKindAndFlags) {
    HVIEW v = view(false);
    EXPECT_EQ(view_links_off(v), 1);  // the program's link option is clear
    v->formkind = 890575;
    EXPECT_EQ(view_links_off(v), 0);
    v->kind = int32_t(VIEWKIND_FIELD);
    EXPECT_EQ(view_links_off(v), 1);
    v->kind = 0;
    v->nolinks = 1;
    EXPECT_EQ(view_links_off(v), 1);
}

TEST_F(ViewUtilTest, GreySegmentsFollowTheWindowColour) {
    HVIEW v = view();
    v->hwnd->bkcolor = 0xFFFFFF;
    draw_grey_segment(v->hwnd, 0, 0, 10, 0);
    EXPECT_EQ(v->hwnd->linecolor, 0xC8C8C8u);
    v->hwnd->bkcolor = 0x202020;
    draw_grey_segment(v->hwnd, 0, 0, 10, 0);
    EXPECT_EQ(v->hwnd->linecolor, 0x3C3C3Cu);
}

// A tree line is zoomed in print preview and left out while printing a view that prints none.
TEST_F(ViewUtilTest, TreeLinesZoomInPreviewAndStayOutOfPrint) {
    struct Case {
        const char* what;
        uint8_t preview, zoom, noprint;
        bool printing;
        double left, width;  // the segment drawn, width 0 none
    } const cases[] = {
        {"plain", 0, 100, 0, false, 10, 20},
        {"preview at 200 %", 1, 200, 0, false, 20, 40},
        {"zoom outside a preview", 0, 200, 0, false, 10, 20},
        {"printing", 0, 100, 0, true, 10, 20},
        {"printing without tree lines", 0, 100, 1, true, 0, 0},
        {"the bit alone", 0, 100, 1, false, 10, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW v = view();
        v->previewbits = c.preview;
        v->zoom = c.zoom;
        v->tr.noprint = c.noprint;
        if (c.printing) v->printdc = reinterpret_cast<HDC>(v->hwnd);
        win = v->hwnd;
        const auto& drawn = paintWith([&](HWND) { view_tree_line(v, 10, 5, 30, 5); });
        v->printdc = nullptr;
        double left = 0, width = 0;
        for (const auto& d : drawn)
            if (d.kind == pf::DrawRecord::FillRect && d.rect.h <= 1) left = d.rect.x, width = d.rect.w;
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(width, c.width);
    }
}

// The latest edit's place is the first view's record of it, whichever view asks and wherever
// the cursor went since.
TEST_F(ViewUtilTest, TheLastEditIsWhereTheTextChanged) {
    HVIEW v = edit_view("abc\r\ndef\r\n");
    HVIEW w = view_create(v->text, frame, 0, 2, 0);
    ASSERT_NE(w, nullptr);
    windows.push_back(w->hwnd);
    HTEXT t = v->text;
    ASSERT_EQ(t->view, v);
    text_setcur(t, 5);
    text_insert(t, "XY", TI_BYTES | 2);
    text_setcur(t, 0);
    EXPECT_EQ(view_last_edit(v), 5);
    EXPECT_EQ(view_last_edit(w), 5);
    text_setcur(t, 1);
    text_delete(t, 1);
    text_setcur(t, 9);
    EXPECT_EQ(view_last_edit(w), 1);
    EXPECT_EQ(view_last_edit(nullptr), 0);
}

TEST_F(ViewUtilTest, ALinkAtTheCursorCountsOnlyWhereLinksAreFollowed) {
    HVIEW v = edit_view("see http://example.com/x here\n", 0, false);
    text_setcur(v->text, 8);
    EXPECT_EQ(view_link_at_caret(v), 0);  // links are off in a view without the link option
    v->formkind = 890575;                 // a view with an editing mode follows links
    EXPECT_EQ(view_link_at_caret(v), 1);
    text_setcur(v->text, 1);
    EXPECT_EQ(view_link_at_caret(v), 0);
}

TEST_F(ViewUtilTest, FramesDrawTheLightEdgesFirstWhenRaised) {
    makeView(0, 0, 100, 100);
    auto rgb = [](const pf::Color& c) {
        return uint32_t(c.r * 255 + 0.5) | uint32_t(c.g * 255 + 0.5) << 8 | uint32_t(c.b * 255 + 0.5) << 16;
    };
    ENVOPTS keep = cfg_prefs;
    cfg_prefs.syscolor[0] = 0x404040;  // system colour 1: the dark edges
    cfg_prefs.syscolor[1] = 0xE0E0E0;  // system colour 2: the light edges
    const uint32_t light = GetSysColor(2), dark = GetSysColor(1);
    for (int flags : {int(F3D_SYSCOLORS), F3D_SYSCOLORS | F3D_SUNKEN}) {
        SCOPED_TRACE(flags);
        const auto& drawn = paintWith([&](HWND w) { draw_frame_3d(w, 10, 10, 50, 40, 0, flags); });
        std::vector<uint32_t> colours;
        for (const auto& d : drawn) colours.push_back(rgb(d.color));
        uint32_t first = flags & F3D_SUNKEN ? dark : light, second = flags & F3D_SUNKEN ? light : dark;
        EXPECT_EQ(colours, (std::vector<uint32_t>{first, first, second, second}));
    }
    cfg_prefs = keep;
}
