// Device contexts and GDI objects on the headless platform.
#include <cairo.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "settings/cfg.h"
#include "tests/host/gdifixture.h"

using namespace gditest;

namespace {

// Two fonts of one face differ only by what their requests say; the platform font is the same size.
TEST_F(GdiTest, FontsAreCachedByFaceAndHeight) {
    LOGFONT a = request(u"HiraKakuProN-W6", 12), b = request(u"HiraKakuProN-W6", -12);
    HFONT f1 = CreateFontIndirect(&a);
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(CreateFontIndirect(&a), f1);
    HFONT f2 = CreateFontIndirect(&b);
    EXPECT_NE(f2, f1);
    ASSERT_TRUE(f1->font && f2->font);
    EXPECT_EQ(f1->font->pointSize(), 12);
    EXPECT_EQ(f2->font->pointSize(), 12);
    EXPECT_EQ(mac_font_list, f2);  // newest first
    EXPECT_EQ(f1->tag, GDI_FONT);

    // Stock fonts go through the same cache; deleting a font keeps it.
    HGDIOBJ s = GetStockObject(1021);
    EXPECT_EQ(GetStockObject(1023), s);
    int n = mac_font_count();
    EXPECT_EQ(DeleteObject(f1), 1);
    EXPECT_EQ(mac_font_count(), n);
    EXPECT_EQ(CreateFontIndirect(&a), f1);
    EXPECT_EQ(CreateFontIndirect(nullptr), nullptr);
}

TEST_F(GdiTest, FaceSubstitutionAndFallback) {
    struct Case {
        const char16_t* face;
        uint32_t flags;
        const char* expect;
    } cases[] = {
        {u"\u660E\u671D", 1, "YuMincho"},      // contains U+660E
        {u"MS Mincho", 1, "YuMincho"},
        {u"Gothic", 0x11, "YuGothic"},         // vertical writing
        {u"Gothic", 1, "Andale Mono"},
        {u"No Such Face Anywhere", 0, "ＭＳ ゴシック"},  // the views' default face
        {u"@No Such Face", 0, "@ＭＳ ゴシック"},
        {u"", 0, "ＭＳ ゴシック"},
    };
    for (const Case& c : cases) {
        std::optional<pf::Font> f = mac_nsfont_for_face(W(c.face), 10, c.flags);
        ASSERT_TRUE(f) << c.expect;
        EXPECT_EQ(f->faceName(), c.expect);
    }
    // Sizes: 0 becomes 1, negative sizes count positive.
    EXPECT_EQ(mac_nsfont_for_face(W(u"YuGothic"), 0, 0)->pointSize(), 1);
    EXPECT_EQ(mac_nsfont_for_face(W(u"YuGothic"), -14, 0)->pointSize(), 14);
    // The line height is the sample's height plus one, whole pixels.
    pf::Font f = *pf::Font::named("YuGothic", 12);
    EXPECT_EQ(mac_font_height(f), int32_t(f.measure(u"\u25A1gM").h + 1));
}

// Weight, slant and escapement each give a font of their own, and the font has them.
TEST_F(GdiTest, BoldItalicAndVerticalRequestsGiveTheirOwnFonts) {
    LOGFONT plain = request(u"YuGothic", 14), bold = plain, italic = plain, both = plain;
    bold.lfWeight = 700;
    italic.lfItalic = 1;
    both.lfWeight = 700;
    both.lfItalic = 1;
    HFONT fp = CreateFontIndirect(&plain), fb = CreateFontIndirect(&bold), fi = CreateFontIndirect(&italic),
          fbi = CreateFontIndirect(&both);
    ASSERT_TRUE(fp && fb && fi && fbi && fp->font && fb->font && fi->font && fbi->font);
    EXPECT_NE(fb, fp);
    EXPECT_NE(fi, fp);
    EXPECT_NE(fbi, fb);
    EXPECT_EQ(CreateFontIndirect(&bold), fb);
    EXPECT_EQ(fp->font->displayName(), "Noto Sans CJK JP");
    EXPECT_EQ(fb->font->displayName(), "Noto Sans CJK JP Bold");
    EXPECT_EQ(fi->font->displayName(), "Noto Sans CJK JP Italic");
    EXPECT_EQ(fbi->font->displayName(), "Noto Sans CJK JP Bold Italic");
    EXPECT_GT(fb->font->measure(u"MMMM").w, fp->font->measure(u"MMMM").w);

    // A vertical request with a substitute face takes the vertical substitute.
    LOGFONT sub = request(u"Gothic", 12, LF_SUBSTITUTE), vert = sub;
    vert.lfEscapement = 2700;
    HFONT fs = CreateFontIndirect(&sub), fv = CreateFontIndirect(&vert);
    ASSERT_TRUE(fs && fv && fs->font && fv->font);
    EXPECT_NE(fs, fv);
    EXPECT_EQ(fs->font->faceName(), "Andale Mono");
    EXPECT_EQ(fv->font->faceName(), "YuGothic");

    // An unknown face is the views' default face, not a bold one.
    LOGFONT unknown = request(u"NoSuchFace", 12);
    HFONT fu = CreateFontIndirect(&unknown);
    ASSERT_TRUE(fu && fu->font);
    EXPECT_EQ(fu->font->displayName(), "Noto Sans Mono CJK JP");
}

TEST_F(GdiTest, SelectingIntoAZoomedVerticalWindowMakesTheZoomedFont) {
    HWND w = makeView(0, 0, 200, 100);
    mac_set_window_option(w, 841829, 1500);  // zoom 150 %
    mac_set_window_option(w, 1033580, 1);    // vertical writing
    LOGFONT rq = request(u"Gothic", 12, LF_SUBSTITUTE);
    HFONT f = CreateFontIndirect(&rq);
    EXPECT_EQ(f->font->faceName(), "Andale Mono");
    EXPECT_EQ(SelectObject(w, f), nullptr);
    ASSERT_NE(w->zoomedfont, nullptr);
    EXPECT_EQ(w->zoomedfont->faceName(), "YuGothic");
    EXPECT_EQ(w->zoomedfont->pointSize(), 18);
    EXPECT_EQ(w->zoomedlineheight, mac_font_height(*w->zoomedfont));
    // Without a zoom the zoomed font goes.
    mac_reset_view_scale(w);
    EXPECT_EQ(SelectObject(w, f), f);
    EXPECT_EQ(w->zoomedfont, nullptr);
}

TEST_F(GdiTest, ObjectsSelectByKind) {
    HWND w = makeView(0, 0, 50, 50);
    HPEN p1 = CreatePen(0, 3, 0x123456), p2 = static_cast<HPEN>(GetStockObject(1001));
    HBRUSH b = static_cast<HBRUSH>(GetStockObject(1012));
    ASSERT_TRUE(p1 && p2 && b);
    EXPECT_EQ(p1->width, 3);
    EXPECT_EQ(p2->width, 0);
    EXPECT_TRUE(b->flags & BRUSH_HOLLOW);
    HBRUSH grey = static_cast<HBRUSH>(GetStockObject(1013));
    EXPECT_EQ(grey->color, 0x808080u);
    EXPECT_EQ(GetStockObject(4711), nullptr);

    EXPECT_EQ(SelectObject(w, p1), nullptr);
    EXPECT_EQ(SelectObject(w, b), nullptr);
    EXPECT_EQ(SelectObject(w, p2), p1);
    EXPECT_EQ(w->selbrush, b);
    uint32_t bogus[4] = {77, 0, 0, 0};
    EXPECT_EQ(SelectObject(w, bogus), nullptr);
    EXPECT_EQ(SelectObject(nullptr, p1), nullptr);
    EXPECT_EQ(SelectObject(w, nullptr), nullptr);

    // GetObject describes bitmaps only and leaves anything else's out record alone.
    unsigned char out[32];
    std::memset(out, 0xAB, sizeof out);
    EXPECT_EQ(GetObject(p1, 32, out), 0);
    EXPECT_EQ(out[0], 0xAB);
    SelectObject(w, CreatePen(0, 1, 0));
    for (HGDIOBJ o : {(HGDIOBJ)p1, (HGDIOBJ)p2, (HGDIOBJ)b, (HGDIOBJ)grey, (HGDIOBJ)w->selpen}) EXPECT_EQ(DeleteObject(o), 1);
    w->selpen = nullptr;
    w->selbrush = nullptr;
    EXPECT_EQ(DeleteObject(nullptr), 0);
}

// Stock objects are shared and outlive DeleteObject; deleting an object that is still selected
// deselects it, so nothing draws with freed memory afterwards (ASan reads would catch it).
TEST_F(GdiTest, StockObjectsAreSharedAndDeletingASelectedObjectDeselectsIt) {
    HWND w = makeView(0, 0, 50, 50);
    HGDIOBJ pen = GetStockObject(1001);
    EXPECT_EQ(GetStockObject(1001), pen);
    EXPECT_EQ(DeleteObject(pen), 1);
    EXPECT_EQ(static_cast<HPEN>(GetStockObject(1001))->width, 0);  // still alive
    HBRUSH b = CreateSolidBrush(0x0000FF);
    HPEN p = CreatePen(0, 2, 0x00FF00);
    SelectObject(w, b);
    SelectObject(w, p);
    EXPECT_EQ(DeleteObject(b), 1);
    EXPECT_EQ(DeleteObject(p), 1);
    EXPECT_EQ(w->selbrush, nullptr);
    EXPECT_EQ(w->selpen, nullptr);
    SelectObject(w, GetStockObject(1011));
    EXPECT_EQ(w->selbrush->color, 0xFFFFFFu);
}

TEST_F(GdiTest, ColoursModesAndViewport) {
    HWND w = makeView(0, 0, 50, 50);
    EXPECT_EQ(SetTextColor(w, 0xFF), 0u);
    EXPECT_EQ(SetTextColor(w, 0xFF00), 0xFFu);
    EXPECT_EQ(GetTextColor(w), 0xFF00u);
    EXPECT_EQ(SetBkColor(w, 7), 0u);
    EXPECT_EQ(GetBkColor(w), 7u);
    EXPECT_EQ(SetTextColor(nullptr, 5), 0u);
    for (int mode : {1, 0, 3, 2, 7}) {
        EXPECT_EQ(SetBkMode(w, mode), mode);
        EXPECT_EQ(GetBkMode(w), mode == 2 ? 2 : 1) << mode;
    }

    cfg_prefs.syscolor[0] = 11, cfg_prefs.syscolor[1] = 22, cfg_prefs.syscolor[2] = 44, cfg_prefs.syscolor[3] = 99;
    int idx[] = {1, 2, 4, 9, 5, 8, 10, 7, 11, 0, 3, 12};
    uint32_t want[] = {11, 22, 44, 99, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x00DCAA5A, 0x00DCAA5A, 0, 0, 0};
    for (int i = 0; i < 12; i++) EXPECT_EQ(GetSysColor(idx[i]), want[i]) << idx[i];
    std::memset(cfg_prefs.syscolor, 0, sizeof cfg_prefs.syscolor);


    // The window is its own device context: what is set through it is the window's, and releasing
    // it ends nothing.
    HDC dc = GetDC(w);
    EXPECT_EQ(GetDC(nullptr), nullptr);
    SetTextColor(dc, 0x123456);
    EXPECT_EQ(ReleaseDC(w, dc), 1);
    EXPECT_EQ(GetTextColor(w), 0x123456u);

    // Drawing is at 72 dots per inch both ways, so a point is a pixel: a full-width ideograph of a
    // 15-point face is 15 pixels wide.
    EXPECT_EQ(GetDeviceCaps(dc, 90), GetDeviceCaps(dc, 88));
    LOGFONT rq = request(u"HiraKakuProN-W6", 15);
    SelectObject(dc, CreateFontIndirect(&rq));
    SIZE sz{};
    GetTextExtentPoint(dc, "\x93\xfa", 2, &sz);  // U+65E5
    EXPECT_EQ(sz.cx, 15 * GetDeviceCaps(dc, 88) / 72 * 1000);
    for (int other : {0, 8, 89, 91}) EXPECT_EQ(GetDeviceCaps(dc, other), 0) << other;

    // The viewport origin moves all drawing and answers the one before; resetting the view scale
    // takes both the origin and the zoom back.
    POINT prev{-1, -1}, prev2{-1, -1};
    auto recs = paintWith([&](HWND d) {
        SelectObject(d, CreateSolidBrush(0xFF));
        Rectangle(d, 10, 10, 20, 20);
        SetViewportOrgEx(d, 5, 6, &prev);
        Rectangle(d, 10, 10, 20, 20);
        SetViewportOrgEx(d, 7, 8, &prev2);
        d->zoom = 1200;
        MoveToEx(d, 10, 10, nullptr);
        LineTo(d, 20, 10);
        EXPECT_EQ(mac_reset_view_scale(d), 1);
        Rectangle(d, 10, 10, 20, 20);
        MoveToEx(d, 10, 10, nullptr);
        LineTo(d, 20, 10);
        DeleteObject(d->selbrush);
        d->selbrush = nullptr;
    });
    EXPECT_EQ(prev.x, 0);
    EXPECT_EQ(prev.y, 0);
    EXPECT_EQ(prev2.x, 5);
    EXPECT_EQ(prev2.y, 6);
    ASSERT_EQ(recs.size(), 5u);
    pf::Rect r0 = recs[0].rect;
    EXPECT_EQ(recs[1].rect, (pf::Rect{r0.x + 5, r0.y - 6, r0.w, r0.h}));  // the view's y runs upward
    EXPECT_EQ(recs[2].rect.x, 12 + 7);  // zoomed, then moved
    EXPECT_EQ(recs[2].rect.w, 12);
    EXPECT_EQ(recs[3].rect, r0);
    EXPECT_EQ(recs[4].rect.x, 10);
    EXPECT_EQ(recs[4].rect.w, 10);
    EXPECT_EQ(w->zoom, 0);
}

TEST_F(GdiTest, BeginPaintHandsOutThePaintRectangle) {
    HWND w = makeView(0, 0, 120, 80);
    PAINTSTRUCT ps;
    RECT painted{};
    int erase = -1;
    paintWith([&](HWND dc) {
        EXPECT_EQ(BeginPaint(dc, &ps), dc);
        painted = ps.rcPaint;
        erase = ps.fErase;
        EXPECT_EQ(EndPaint(dc, &ps), 0);
    });
    EXPECT_EQ(ps.hdc, w);
    EXPECT_EQ(painted, (RECT{0, 0, 120, 80}));
    EXPECT_EQ(erase, 1);

    // The update rectangle: taken when empty in x, else the whole window.
    w->update = {};
    RECT a{1, 1, 5, 5}, b{10, 10, 20, 20};
    EXPECT_EQ(mac_set_update_rect(w, &a), 1);
    EXPECT_EQ(w->update, a);
    EXPECT_EQ(mac_set_update_rect(w, &b), 1);
    EXPECT_EQ(w->update, w->full);
    EXPECT_EQ(mac_set_update_rect(frame, &a), 0);  // no native view
    EXPECT_EQ(mac_has_view(w), 1);
    EXPECT_EQ(mac_has_view(frame), 0);
}

TEST_F(GdiTest, BitmapsFromFilesAndBitBlt) {
    char dir[] = "/tmp/gditestXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string png = std::string(dir) + "/p.png";
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);  // bottom row blue
    cairo_rectangle(cr, 0, 1, 3, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(s, png.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);

    HBITMAP bm = mac_load_image_file(png.c_str());
    ASSERT_TRUE(bm && bm->image);
    EXPECT_EQ(bm->width, 3);
    EXPECT_EQ(bm->height, 2);
    uint32_t out[8];
    std::memset(out, 0xFF, sizeof out);
    ASSERT_EQ(GetObject(bm, 32, out), 1);
    EXPECT_EQ(out[0], 0x082A7004u);
    EXPECT_EQ(out[1], 0u);
    EXPECT_EQ(out[2], 3u);
    EXPECT_EQ(out[3], 2u);
    uint16_t f11;
    std::memcpy(&f11, reinterpret_cast<unsigned char*>(out) + 20, 2);
    EXPECT_EQ(f11, 4);
    EXPECT_EQ(GetObject(bm, 16, out), 0);

    // An unreadable file still gives a bitmap, empty.
    HBITMAP none = mac_load_image_file((std::string(dir) + "/missing.png").c_str());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->image, nullptr);
    EXPECT_EQ(none->width, 0);

    HWND w = makeView(0, 0, 100, 60, WND_STYLE_BORDER);
    HWND src = makeView(0, 0, 10, 10);
    win = w;
    HDC mem = mac_identity(src);  // the compatible context a bitmap is selected into
    SelectObject(mem, bm);
    EXPECT_EQ(BitBlt(w, 0, 0, 3, 2, mem, 0, 0, 0), 0);
    EXPECT_TRUE(h().drawCalls().empty() || h().drawCalls().back().kind != pf::DrawRecord::DrawImage);
    auto recs = paintWith([&](HWND dc) {
        SetViewportOrgEx(dc, 2, 3, nullptr);
        BitBlt(dc, 10, 20, 3, 2, mem, 0, 0, 3);
        mac_draw_bitmap_alpha(dc, 30, 20, 6, 4, mem, 0, 0, 0, 0, 4);
        SelectObject(src, none);
        BitBlt(dc, 10, 20, 3, 2, src, 0, 0, 0);  // no image: nothing
        SetViewportOrgEx(dc, 0, 0, nullptr);
    });
    ASSERT_EQ(recs.size(), 2u);
    double H = w->height;
    EXPECT_EQ(recs[0].kind, pf::DrawRecord::DrawImage);
    EXPECT_EQ(recs[0].position, (pf::Point{10 + 1 + 2, H - (20 + 2) - w->insett - 3}));
    EXPECT_DOUBLE_EQ(recs[0].color.a, 0.3);
    EXPECT_EQ(recs[1].position, (pf::Point{30 + 1 + 2, H - (20 + 4) - w->insett - 3}));
    EXPECT_DOUBLE_EQ(recs[1].color.a, 0.8);
    EXPECT_EQ(recs[1].rect.w, 6);

    // Pixels: the image stands upright with its top row at the client y asked for.
    HWND plain = makeView(0, 0, 60, 40);
    SelectObject(src, bm);
    ASSERT_EQ(paintWith([&](HWND dc) { BitBlt(dc, 10, 20, 3, 2, src, 0, 0, 0); }).size(), 1u);
    EXPECT_EQ(h().pixel(*plain->nsview, 11, 20), 0xFFFF0000u);
    EXPECT_EQ(h().pixel(*plain->nsview, 11, 21), 0xFF0000FFu);
    src->selbitmap = nullptr;
    DeleteObject(bm);
    DeleteObject(none);
    unlink(png.c_str());
    rmdir(dir);
}

}  // namespace
