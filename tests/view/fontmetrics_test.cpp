// Font metrics: widths against Pango's own measure of the same characters, what is cached and
// what is never measured, sharing by reference count, fixed pitch and the PDF standard fonts.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "tests/view/viewfixture.h"

using namespace viewtest;

namespace {

// Pango's measure of one string, on a context of our own made as the platform makes its own (72
// dpi, no hinting, no rounding), in thousandths of a pixel truncated as the window layer keeps them.
int32_t pangoWidth(const char* family, double px, const char* utf8) {
    static PangoContext* ctx = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(c, o);
        cairo_font_options_destroy(o);
        pango_cairo_context_set_resolution(c, 72);
        pango_context_set_round_glyph_positions(c, FALSE);
        pango_context_set_language(c, pango_language_from_string("ja-jp"));
        return c;
    }();
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, family);
    pango_font_description_set_absolute_size(d, px * PANGO_SCALE);
    PangoLayout* l = pango_layout_new(ctx);
    pango_layout_set_font_description(l, d);
    pango_layout_set_text(l, utf8, -1);
    PangoRectangle logical;
    pango_layout_get_extents(l, nullptr, &logical);
    g_object_unref(l);
    pango_font_description_free(d);
    return int32_t(double(logical.width) / PANGO_SCALE * 1000);
}

int count(const std::vector<std::u16string>& v, char16_t unit) {
    return int(std::count_if(v.begin(), v.end(), [unit](const std::u16string& s) { return s.find(unit) != s.npos; }));
}

constexpr const char* kMono = "Noto Sans Mono CJK JP";  // the family of "ＭＳ ゴシック"
constexpr const char* kSans = "Noto Sans CJK JP";       // of "MS UI Gothic"

class FontMetricsTest : public ViewTest {};

}  // namespace

TEST_F(FontMetricsTest, WidthsFollowTheTableAndPangosMeasure) {
    HVIEW v = view();
    VIEWFONT* f = font_select(v, "MS UI Gothic", 110, 0, FS_CURRENT);
    ASSERT_TRUE(f && f->metrics && f->handle && f->handle->font);
    ASSERT_EQ(f->handle->font->family(), kSans);
    FONTMETRICS* m = f->metrics;
    // Emptied in the window layer's cache, so that any measure of it would reach the platform.
    f->handle->widewidths[u'漢'] = 0;
    const int32_t full = pangoWidth(kSans, 11, "亜");
    ASSERT_GT(full, 0);
    EXPECT_EQ(m->fullwidth, full);
    EXPECT_EQ(m->defwidth, pangoWidth(kSans, 11, "0"));

    enum Rule { Measured, Full, Zero };
    struct Case {
        const char* text;
        Rule rule;
        int entry;  // table entry filled by the first lookup, -1 none
    } cases[] = {
        {"A", Measured, 'A' - 0x20},      {"z", Measured, 'z' - 0x20},
        {"7", Measured, '7' - 0x20},      {" ", Measured, 0},
        {"~", Measured, '~' - 0x20},      {"ｱ", Measured, FM_KANA + 0xB1 - 0xA1},
        {"ﾟ", Measured, FM_KANA + 0xDF - 0xA1},
        {"Ａ", Measured, FM_SJIS + 0x160}, {"ｚ", Measured, FM_SJIS + 0x829A - 0x8100},
        {"α", Measured, FM_SJIS + 0x83BF - 0x8100},
        {"é", Measured, -1},   // three-byte forms are measured, never cached
        {"한", Measured, -1},
        {"€", Measured, -1},
        {"あ", Full, FM_SJIS + 0x82A0 - 0x8100},  // in the measured codes; one em like 亜
        {"ア", Full, FM_SJIS + 0x8341 - 0x8100},
        {"漢", Full, -1},  // kanji take the full width unmeasured
        {"亜", Full, -1},
        {"\t", Zero, -1},  // control bytes: the width of "0"
    };
    for (const Case& c : cases) {
        std::string s = sjis(c.text);
        int32_t want = c.rule == Full ? full : c.rule == Zero ? pangoWidth(kSans, 11, "0") : pangoWidth(kSans, 11, c.text);
        EXPECT_EQ(chr_width(s.c_str(), m, v->hwnd, f->handle), want) << c.text;
        if (c.entry >= 0) {
            EXPECT_EQ(m->widths[c.entry], want) << c.text;
        }
    }
    EXPECT_EQ(chr_width(sjis("é").c_str(), nullptr, v->hwnd, f->handle), 8);  // no metrics
    // Only the measured codes went to the platform; kanji never did.
    EXPECT_EQ(count(h().measures(), u'漢'), 0);
    EXPECT_EQ(f->handle->widewidths[u'漢'], 0);
    int filled = 0;
    for (int i = FM_SJIS; i < FM_KANA; i++) filled += m->widths[i] != 0;
    EXPECT_EQ(filled, 5);  // Ａ ｚ α あ ア
}

TEST_F(FontMetricsTest, ACachedEntryKeepsItsFirstMeasurement) {
    HVIEW v = view();
    VIEWFONT* f = font_select(v, sjis("ＭＳ ゴシック").c_str(), 110, 0, FS_CURRENT);
    ASSERT_TRUE(f && f->metrics);
    std::string wide = sjis("Ａ"), ex = sjis("é");
    int32_t first = chr_width(wide.c_str(), f->metrics, v->hwnd, f->handle);
    int32_t exfirst = chr_width(ex.c_str(), f->metrics, v->hwnd, f->handle);
    // The window layer's own cache is changed behind the metrics' back: a cached entry answers
    // without asking it, an extended character asks it every time.
    f->handle->widewidths[0xFF21] += 777;
    f->handle->widewidths[0x00E9] += 555;
    h().clearRecords();
    EXPECT_EQ(chr_width(wide.c_str(), f->metrics, v->hwnd, f->handle), first);
    EXPECT_EQ(f->metrics->widths[FM_SJIS + 0x160], first);
    EXPECT_EQ(chr_width(ex.c_str(), f->metrics, v->hwnd, f->handle), exfirst + 555);
    EXPECT_TRUE(h().measures().empty());
    f->handle->widewidths[0xFF21] -= 777;  // window-layer fonts live as long as the process
    f->handle->widewidths[0x00E9] -= 555;

    // A measurement that fails is not stored: the character is measured again next time.
    HVIEW blind = view(false);
    VIEWFONT* g = font_select(blind, nullptr, 110, 0, 0);
    ASSERT_TRUE(g && g->metrics);
    EXPECT_EQ(chr_width("A", g->metrics, nullptr, g->handle), g->metrics->defwidth);
    EXPECT_EQ(g->metrics->widths['A' - 0x20], 0);
    int32_t a = chr_width("A", g->metrics, v->hwnd, f->handle);
    EXPECT_GT(a, 0);
    EXPECT_EQ(g->metrics->widths['A' - 0x20], a);
}

TEST_F(FontMetricsTest, ViewsWithTheSameKeyShareOneObject) {
    std::string face = sjis("ＭＳ ゴシック");
    HVIEW a = view(), b = view();
    VIEWFONT* fa = font_select(a, face.c_str(), 110, 0, 0);
    VIEWFONT* fb = font_select(b, face.c_str(), 110, 0, 0);
    ASSERT_TRUE(fa && fb && fa->metrics);
    EXPECT_EQ(fa->metrics, fb->metrics);
    EXPECT_EQ(fa->metrics->refs, 2);
    EXPECT_EQ(font_metrics_list, fa->metrics);
    EXPECT_EQ(font_metrics_list->next, nullptr);
    EXPECT_EQ(fa->metrics->face, face);
    EXPECT_EQ(fa->metrics->size, 110);

    // Anything of the key that differs gets an object of its own; the vertical option counts
    // only in a vertical mode.
    struct Case {
        const char* what;
        int32_t size;
        uint32_t flags;
        void (*set)(HVIEW);
        bool shares;
    } cases[] = {
        {"size", 120, 0, nullptr, false},
        {"style", 110, VF_BOLD, nullptr, false},
        {"vertical mode", 110, 0, [](HVIEW v) { v->vertmode = 1; }, false},
        {"vertical view", 110, FS_HORIZONTAL, [](HVIEW v) { v->vertical = 1; }, false},
        {"unit scale", 110, 0, [](HVIEW v) { v->unitscale = 1; }, false},
        {"horizontal option", 110, 0, [](HVIEW v) { v->vertoption = 1; }, true},
    };
    for (const Case& c : cases) {
        HVIEW o = view();
        if (c.set) c.set(o);
        VIEWFONT* fo = font_select(o, face.c_str(), c.size, 0, c.flags);
        ASSERT_TRUE(fo && fo->metrics) << c.what;
        EXPECT_EQ(fo->metrics == fa->metrics, c.shares) << c.what;
        EXPECT_EQ(fo->metrics->refs, c.shares ? 3 : 1) << c.what;
        view_record_free(o);
        views.pop_back();
    }
    EXPECT_EQ(fa->metrics->refs, 2);
    HVIEW m1 = view(), m2 = view();
    m1->vertmode = m2->vertmode = 1;
    m2->vertoption = 1;
    EXPECT_NE(font_select(m1, face.c_str(), 110, 0, 0)->metrics, font_select(m2, face.c_str(), 110, 0, 0)->metrics);
    // Fonts asked for by id share by id alone.
    HVIEW i1 = view(), i2 = view();
    EXPECT_EQ(font_select(i1, face.c_str(), 110, 5, 0)->metrics, font_select(i2, face.c_str(), 200, 5, 0)->metrics);

    FONTMETRICS* shared = fa->metrics;
    font_free_all(a);
    EXPECT_EQ(a->fontlist, nullptr);
    bool listed = false;
    for (FONTMETRICS* m = font_metrics_list; m; m = m->next) listed |= m == shared;
    EXPECT_TRUE(listed);
    EXPECT_EQ(shared->refs, 1);
    EXPECT_EQ(fb->metrics, shared);
    FONTMETRICS* head = font_metrics_list;
    font_metrics_free_all(1);
    EXPECT_EQ(font_metrics_list, head);
    font_metrics_free_all(0);  // termination: whatever the counts
    EXPECT_EQ(font_metrics_list, nullptr);
    for (HVIEW v : views)  // their metrics went with the list
        for (VIEWFONT* f = v->fontlist; f; f = f->next) f->metrics = nullptr;
}

TEST_F(FontMetricsTest, PrintJobsAndPrintersGetPrivateMetrics) {
    std::string face = sjis("ＭＳ ゴシック");
    HVIEW job = view();
    job->printjob = 1;
    VIEWFONT* fj = font_select(job, face.c_str(), 110, 0, 0);
    ASSERT_TRUE(fj && fj->metrics);
    EXPECT_EQ(fj->metrics->priv, 1);
    EXPECT_EQ(font_metrics_list, nullptr);  // never listed

    HVIEW p = view();
    VIEWFONT* fp = font_select(p, face.c_str(), 110, 0, 0);
    ASSERT_TRUE(fp);
    EXPECT_EQ(font_metrics_get(p, fp, 1), fp->metrics);  // no printer: the screen metrics
    p->printdc = placed(frame, 0, 0, 50, 50);
    FONTMETRICS* pm = font_metrics_get(p, fp, 1);
    ASSERT_TRUE(pm);
    EXPECT_NE(pm, fp->metrics);
    EXPECT_EQ(pm->priv, 1);
    EXPECT_EQ(font_metrics_get(p, fp, 1), pm);  // made once, kept in the font
    EXPECT_EQ(font_metrics_get(p, fp, 0), fp->metrics);
    p->pdfout = 1;
    EXPECT_EQ(font_metrics_get(p, fp, 1), fp->metrics);
    EXPECT_EQ(font_metrics_get(p, nullptr, 1), nullptr);
    p->printdc = nullptr;
    p->pdfout = 0;
}

TEST_F(FontMetricsTest, FixedPitchFullWidthIsWholeEvenPixels) {
    std::string face = sjis("ＭＳ ゴシック");
    HVIEW v = view();
    for (int32_t size : {110, 120, 130}) {
        VIEWFONT* f = font_select(v, face.c_str(), size, 0, VF_FIXEDPITCH);
        ASSERT_TRUE(f && f->metrics);
        FONTMETRICS* m = f->metrics;
        int32_t measured = pangoWidth(kMono, size / 10, "亜");
        int32_t px = (measured + 999) / 1000;
        px += px & 1;
        EXPECT_EQ(m->fullwidthpx, px) << size;
        EXPECT_EQ(m->fullwidth, px * 1000) << size;
        EXPECT_EQ(m->halfwidth, px / 2) << size;
        EXPECT_EQ(chr_width(sjis("Ａ").c_str(), m, v->hwnd, f->handle), px * 1000) << size;  // not measured
        EXPECT_EQ(chr_width("\t", m, v->hwnd, f->handle), px * 500) << size;
    }
    VIEWFONT* half = font_select(v, face.c_str(), 110, 0, VF_FIXEDPITCH | VF_ALLHALF);
    ASSERT_TRUE(half && half->metrics);
    for (const char* c : {"A", "漢", "é", "\t"})
        EXPECT_EQ(chr_width(sjis(c).c_str(), half->metrics, v->hwnd, half->handle), half->metrics->fullwidth / 2) << c;
}

TEST_F(FontMetricsTest, PdfStandardFonts) {
    auto pdf = [](uint32_t id, int32_t size) {
        auto* m = static_cast<FONTMETRICS*>(mem_zalloc(sizeof(FONTMETRICS)));
        font_metrics_pdf(m, id, size);
        return m;
    };
    FONTMETRICS* courier = pdf(PDF_COURIER, 100);
    EXPECT_EQ(courier->halfwidth, 60);
    EXPECT_EQ(courier->fullwidth, 100);
    EXPECT_EQ(courier->fullwidthpx, 100);
    EXPECT_EQ(courier->height, 100);
    EXPECT_FALSE(courier->presetbytes);

    FONTMETRICS* times = pdf(PDF_TIMES, 99);
    FONTMETRICS* bold = pdf(PDF_TIMES_BOLD, 99);
    FONTMETRICS* helv = pdf(PDF_HELVETICA + 1, 99);
    EXPECT_TRUE(times->presetbytes && helv->presetbytes);
    EXPECT_FALSE(bold->presetbytes);
    // The width tables in 1/330 of the size: Times "A" 240, "i" 93; Helvetica "A" 223, "i" 75.
    struct Case {
        FONTMETRICS* m;
        const char* c;
        int32_t want;
    } cases[] = {
        {times, "A", 99 * 240 / 330},  {times, "i", 99 * 93 / 330},  {helv, "A", 99 * 223 / 330},
        {helv, "i", 99 * 75 / 330},    {bold, "A", 49},               {bold, "i", 49},
        {times, "\t", 49},             {times, "ｱ", 49},               {times, "漢", 98},
        {times, "\xCC\x81", 49},       // U+0301, a combining mark: the half width
        {times, "é", 99},              {courier, "A", 60},             // é: the em, the pixel size
    };
    for (const Case& c : cases) EXPECT_EQ(chr_width(sjis(c.c).c_str(), c.m, nullptr, nullptr), c.want) << c.c;
    for (FONTMETRICS* m : {courier, times, bold, helv}) font_metrics_release(m);  // freed at once
    EXPECT_EQ(font_metrics_list, nullptr);
}
