// View fonts: how font_select resolves faces, sizes and flags, what reaches the window layer,
// the widths copied into the view record, freeing, and the small conversions.
#include "text/recfield.h"
#include "settings/cfgsys.h"
#include "settings/prefs.h"
#include "tests/view/viewfixture.h"

using namespace viewtest;

namespace {

class ViewFontTest : public ViewTest {
protected:
    // The face as the window layer was asked for it, in UTF-8.
    static std::string askedFace(VIEWFONT* f) {
        std::string out;
        for (int i = 0; i < 32 && f->handle->face[i]; i++) {
            char16_t u = char16_t(f->handle->face[i]);
            if (u < 0x80) out += char(u);
            else if (u < 0x800) out += char(0xC0 | (u >> 6)), out += char(0x80 | (u & 0x3F));
            else out += char(0xE0 | (u >> 12)), out += char(0x80 | ((u >> 6) & 0x3F)), out += char(0x80 | (u & 0x3F));
        }
        return out;
    }
};

}  // namespace

TEST_F(ViewFontTest, FacesResolveAndReachThePlatformInUtf8) {
    struct Case {
        const char* what;
        const char* face;  // UTF-8; null: the default face
        int32_t id;
        uint32_t flags;
        void (*set)(HVIEW);
        const char* want;    // the view font's face
        const char* family;  // what the window layer made of it
    } cases[] = {
        {"default", nullptr, 0, 0, nullptr, "ＭＳ ゴシック", "Noto Sans Mono CJK JP"},
        {"default by id", nullptr, 7, 0, nullptr, "MS UI Gothic", "Noto Sans CJK JP"},
        {"print layout", nullptr, 0, 0, [](HVIEW v) { v->printlayout = 1; }, "明朝", "Noto Serif CJK JP"},
        {"caller's @ dropped", "@ＭＳ 明朝", 0, 0, nullptr, "ＭＳ 明朝", "Noto Serif CJK JP"},
        {"vertical view", "ＭＳ 明朝", 0, 0, [](HVIEW v) { v->vertical = 1; }, "@ＭＳ 明朝", "Noto Serif CJK JP"},
        {"flag 4", "游ゴシック", 0, FS_VERTICAL, nullptr, "@游ゴシック", "Noto Sans CJK JP"},
        {"flag 2", "游ゴシック", 0, FS_HORIZONTAL, [](HVIEW v) { v->vertical = 1; }, "游ゴシック", "Noto Sans CJK JP"},
        {"mode 2", "ＭＳ 明朝", 0, 0, [](HVIEW v) { v->vertical = 1, v->vertmode = 2; }, "ＭＳ 明朝", "Noto Serif CJK JP"},
        {"vertical FixedSys", "FixedSys", 0, 0, [](HVIEW v) { v->vertical = 1; }, "@ＭＳ ゴシック",
         "Noto Sans Mono CJK JP"},
        {"FixedSys", "FixedSys", 0, 0, nullptr, "FixedSys", "Noto Sans Mono CJK JP"},
        {"small-text fixedsys", "fixedsys", 0, 0, [](HVIEW v) { v->smalltext = 1; }, "ＭＳ ゴシック",
         "Noto Sans Mono CJK JP"},
        {"Osaka", "Osaka", 0, FS_OSAKA, nullptr, "ＭＳ ゴシック", "Noto Sans Mono CJK JP"},
        {"Osaka kept", "Osaka", 0, 0, nullptr, "Osaka", nullptr},
        {"MS UI Gothic", "MS UI Gothic", 0, 0, nullptr, "MS UI Gothic", "Noto Sans CJK JP"},
        {"vertical UI", "MS UI Gothic", 0, FS_VERTICAL, nullptr, "@MS UI Gothic", "Noto Sans CJK JP"},
    };
    for (const Case& c : cases) {
        HVIEW v = view();
        if (c.set) c.set(v);
        std::string face = c.face ? sjis(c.face) : "";
        VIEWFONT* f = font_select(v, c.face ? face.c_str() : nullptr, 110, c.id, c.flags);
        ASSERT_TRUE(f && f->handle) << c.what;
        EXPECT_EQ(std::string(f->face), sjis(c.want)) << c.what;
        bool vertical = f->face[0] == '@' || (v->vertmode == 2 && v->vertical);
        EXPECT_EQ((f->flags & VF_VERTICAL) != 0, vertical) << c.what;
        if (!v->printlayout) {
            EXPECT_EQ(askedFace(f), c.want) << c.what;
        }
        if (c.family) {
            ASSERT_TRUE(f->handle->font) << c.what;
            EXPECT_EQ(f->handle->font->family(), c.family) << c.what;
        }
        EXPECT_EQ(f->handle->height, -(f->size / 10)) << c.what;
    }
}

TEST_F(ViewFontTest, SelectFindsMovesAndApplies) {
    std::string gothic = sjis("ＭＳ ゴシック"), mincho = sjis("ＭＳ 明朝");
    HVIEW v = view();
    VIEWFONT* a = font_select(v, gothic.c_str(), 110, 0, 0);
    VIEWFONT* b = font_select(v, mincho.c_str(), 110, 0, 0);
    ASSERT_TRUE(a && b && a != b);
    EXPECT_EQ(v->fontlist, b);
    EXPECT_EQ(font_select(v, gothic.c_str(), 110, 0, 0), a);
    EXPECT_EQ(v->fontlist, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->prev, a);
    EXPECT_EQ(v->curfont, nullptr);  // without flag 1 nothing is applied
    EXPECT_NE(font_select(v, gothic.c_str(), 110, 0, VF_BOLD), a);

    int resets = view_gdi_resets();
    EXPECT_EQ(font_select(v, mincho.c_str(), 110, 0, FS_CURRENT), b);
    EXPECT_EQ(view_gdi_resets(), resets + 1);
    EXPECT_EQ(v->curfont, b);
    EXPECT_EQ(v->hfont, b->handle);
    EXPECT_EQ(v->hwnd->selfont, b->handle);
    int current = 0;
    for (VIEWFONT* f = v->fontlist; f; f = f->next) current += f->current;
    EXPECT_EQ(current, 1);
    EXPECT_EQ(v->halfwidth, b->fullwidthpx / 2);
    EXPECT_EQ(v->halfwidth2, v->halfwidth);
    EXPECT_EQ(v->fullwidth, b->fullwidthpx);
    EXPECT_EQ(v->fullwidth, 11);
    EXPECT_EQ(v->lineheight, b->lineheight);
    EXPECT_EQ(v->lineheight2, b->lineheight);
    EXPECT_EQ(v->ascent, b->lineheight * 3 / 4);
    EXPECT_EQ(v->digitwidth, b->digitwidth);
    EXPECT_GT(b->digitwidth, 0);
    EXPECT_EQ(b->halfwidth, b->fullwidth / 2);

    // The minimum line height raises the view's, not the font's.
    v->minlineheight = b->lineheight + 4;
    font_apply_to_view(v, b, nullptr);
    EXPECT_EQ(v->lineheight, b->lineheight + 4);
    EXPECT_EQ(v->lineheight2, b->lineheight + 4);
    v->minlineheight = 0;

    // An id finds the font by id whatever else is asked.
    VIEWFONT* byid = font_select(v, gothic.c_str(), 110, 42, 0);
    EXPECT_EQ(font_select(v, mincho.c_str(), 300, 42, 0), byid);
}

TEST_F(ViewFontTest, SizesSmallTextAndTheInterfaceFont) {
    HVIEW v = view();
    VIEWFONT* ui = font_select(v, "Whatever", 200, FONT_ID_UI, 0);
    ASSERT_TRUE(ui);
    EXPECT_STREQ(ui->face, "MS UI Gothic");
    EXPECT_EQ(ui->size, 110);
    EXPECT_EQ(ui->fontid, 0);

    // With the user's interface font the face comes from the system record.
    HTEXT sys = cfg_sys_record();
    std::string yu = sjis("游ゴシック");
    rec_settext(sys, 299900, yu.c_str());
    rec_setint(sys, 32212604, 1);
    cfg_prefs_load(sys);  // the preference as each load hands it over
    EXPECT_EQ(font_pref_uifont(), 1);
    VIEWFONT* mine = font_select(v, nullptr, 0, FONT_ID_UI, 0);
    ASSERT_TRUE(mine);
    EXPECT_EQ(std::string(mine->face), yu);
    EXPECT_EQ(mine->size, 110);
    // Turned off again, the standard face.
    rec_setint(sys, 32212604, 0);
    cfg_prefs_load(sys);
    EXPECT_EQ(font_pref_uifont(), 0);
    VIEWFONT* standard = font_select(v, nullptr, 0, FONT_ID_UI, 0);
    ASSERT_TRUE(standard);
    EXPECT_STREQ(standard->face, "MS UI Gothic");
    rec_delete(sys, 299900);
    rec_delete(sys, 32212604);
    text_free(sys);

    HVIEW small = view();
    small->smalltext = 1;
    struct Case {
        int32_t asked, got;
    } sizes[] = {{60, 50}, {120, 90}, {110, 82}, {10, 50}};
    for (const Case& c : sizes) {
        VIEWFONT* f = font_select(small, nullptr, c.asked, 0, 0);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->size, c.got) << c.asked;
        EXPECT_EQ(f->reqsize, c.got) << c.asked;
    }
    VIEWFONT* noid = font_select(small, nullptr, 120, 42, 0);  // small text ignores the id
    ASSERT_TRUE(noid);
    EXPECT_EQ(noid->fontid, 0);
    EXPECT_EQ(noid->size, 90);
}

TEST_F(ViewFontTest, AFailedMeasureGivesTheDefaults) {
    HVIEW v = view(false);  // no window to measure on
    VIEWFONT* f = font_select(v, nullptr, 110, 0, FS_CURRENT);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->lineheight, 18);
    EXPECT_EQ(f->halfwidth, 8);
    EXPECT_EQ(f->digitwidth, 8);
    EXPECT_EQ(f->spacewidth, 8);
    EXPECT_EQ(v->halfwidth, 8);
    EXPECT_EQ(v->fullwidth, 16);
    EXPECT_EQ(v->lineheight, 18);
    EXPECT_EQ(font_char_width(nullptr, nullptr, "A", v), 8);
}

TEST_F(ViewFontTest, PdfOutputTakesTheStandardFonts) {
    HVIEW v = view();
    v->printdc = placed(frame, 0, 0, 50, 50);
    v->pdfout = 1;
    VIEWFONT* f = font_select(v, "Times-Roman", 110, 0, 0);
    ASSERT_TRUE(f && f->metrics && f->metrics2);
    EXPECT_EQ(f->flags & (VF_PRINTER | VF_PDF), VF_PRINTER | VF_PDF);
    EXPECT_EQ(f->pdfids[0], PDF_TIMES);
    EXPECT_EQ(f->pdfids[1], PDF_MINCHO);  // a Times face stands for Mincho in Japanese text
    EXPECT_EQ(f->metrics->pdfsize, 1320);  // 11 points at 8640 dots per inch
    EXPECT_EQ(f->fullwidth, 1320);          // "　" in the Western font's metrics
    EXPECT_EQ(f->halfwidth, 660);
    EXPECT_EQ(f->digitwidth, 660);
    EXPECT_EQ(f->lineheight, 1320);
    EXPECT_EQ(f->ascent, 1320 * 73 / 100);
    EXPECT_EQ(f->handle->height, 1320);
    EXPECT_EQ(askedFace(f), "Times New Roman");
    EXPECT_EQ(v->measurefont, nullptr);  // restored after measuring

    VIEWFONT* m = font_select(v, sjis("ＭＳ 明朝").c_str(), 110, 0, 0);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->pdfids[0], PDF_MINCHO);
    EXPECT_EQ(m->pdfids[1], 0u);
    EXPECT_EQ(m->metrics2, nullptr);
    EXPECT_EQ(m->ascent, 1320 * 84 / 100);
    font_free_all(v);  // PDF metrics are freed with their fonts
    v->printdc = nullptr;
}

TEST_F(ViewFontTest, UseFontFreeAndRangeWidth) {
    std::string gothic = sjis("ＭＳ ゴシック");
    HVIEW v = view();
    VIEWFONT* a = font_select(v, gothic.c_str(), 110, 0, FS_CURRENT);
    VIEWFONT* b = font_select(v, sjis("ＭＳ 明朝").c_str(), 120, 0, 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(view_use_font(v, a), nullptr);
    EXPECT_EQ(v->paintfont, a->handle);
    EXPECT_EQ(view_use_font(v, b), a);
    EXPECT_EQ(v->hwnd->selfont, b->handle);
    EXPECT_EQ(view_set_measure_font(v, a), b);
    EXPECT_EQ(v->hwnd->selfont, b->handle);  // only swapped
    EXPECT_EQ(v->measurefont, a);

    std::string s = sjis("Aあ漢\tｱ");
    SIZE sz{};
    ASSERT_EQ(font_range_width(v, nullptr, s.data(), int64_t(s.size()), &sz), 1);
    int32_t want = 0;
    for (const char* c : {"A", "あ", "漢", "\t", "ｱ"}) want += chr_width(sjis(c).c_str(), a->metrics, v->hwnd, a->handle);
    EXPECT_EQ(sz.cx, want);
    EXPECT_EQ(sz.cy, a->lineheight);
    // A character cut off by the length does not count.
    ASSERT_EQ(font_range_width(v, nullptr, s.data(), 2, &sz), 1);
    EXPECT_EQ(sz.cx, chr_width("A", a->metrics, v->hwnd, a->handle));
    view_set_measure_font(v, nullptr);
    font_range_width(v, nullptr, s.data(), 1, &sz);
    EXPECT_EQ(sz.cx, 8);
    EXPECT_EQ(sz.cy, 16);

    // Freeing the font in use clears it and puts the stock font into the paint context; the
    // next use selects its font again.
    view_use_font(v, a);
    font_free(v, a);
    EXPECT_EQ(v->curfont, nullptr);
    EXPECT_EQ(v->measurefont, nullptr);
    EXPECT_EQ(v->fontlist, b);
    EXPECT_EQ(b->prev, nullptr);
    EXPECT_EQ(v->hwnd->selfont, GetStockObject(1021));
    view_use_font(v, b);
    EXPECT_EQ(v->hwnd->selfont, b->handle);
    font_free(v, nullptr);
    EXPECT_EQ(font_free_all(v), v);
    EXPECT_EQ(v->fontlist, nullptr);
    EXPECT_EQ(v->hfont, nullptr);
}

TEST(ViewUnits, ConversionsAndSmallHelpers) {
    tagDIZARO v{};
    for (int32_t n : {0, 1234, -7, INT32_MAX}) {
        EXPECT_EQ(view_dev_to_screen(&v, n), n);
        EXPECT_EQ(view_screen_to_dev(&v, n), n);
        EXPECT_EQ(view_dev_to_screen_ex(&v, n), n);
        EXPECT_EQ(view_screen_to_dev_ex(&v, n), n);
    }
    v.printdc = reinterpret_cast<HDC>(&v);
    v.unitscale = 1;
    EXPECT_EQ(view_dev_to_screen(&v, 1234), 1234);
    struct {
        uint16_t u;
        int narrow;
    } units[] = {{0, 1}, {'A', 1}, {127, 1}, {128, 0}, {0xFF60, 0}, {0xFF61, 1}, {0xFF9F, 1}, {0xFFA0, 0}, {0x3042, 0}};
    for (auto c : units) EXPECT_EQ(chr_is_narrow_unit(c.u), c.narrow) << c.u;
    struct {
        int32_t n, bytes;
    } rows[] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}, {-5, 0}};
    for (auto c : rows) EXPECT_EQ(bitmap_row_bytes(c.n), c.bytes) << c.n;
    EXPECT_STREQ(font_ui_face(), "MS UI Gothic");
}
