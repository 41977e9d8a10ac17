// The page writer's text operators and the font objects, read from the content text and the
// document bytes.
#include "pdf/pdfwrite.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "pdf/pdf.h"
#include "pdf/pdfexport.h"
#include "pdf/pdffont.h"
#include "pdf/pdfpage.h"
#include "pdftestutil.h"
#include "settings/prefs.h"
#include "text/text.h"
#include "view/dizaro.h"
#include "view/font.h"
#include "view/fontmetrics.h"

using namespace pdftest;

namespace {

constexpr int32_t kA4W = 2101 * 8640 / 254, kA4H = 2969 * 8640 / 254;
constexpr uint32_t kMincho = PDF_FONT_BASE + 21, kGothic = PDF_FONT_BASE + 20;

// A new empty document of the dialect.
HTEXT new_doc() {
    chr_init();
    text_poolinit();
    HTEXT t = text_new();
    t->lfmode = 1;
    EXPECT_EQ(pdf_new_skeleton(t, nullptr), 1);
    return t;
}

// A view record that draws for PDF output on A4, with a view font the test chooses.
struct OutView {
    HVIEW v = nullptr;
    VIEWFONT font{};

    HVIEW make(void* context) {
        v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->unitscale = 1;
        v->devres = 8640;
        v->pdfdc = context;
        v->pdfout = 1;
        v->rd.paperw = kA4W;
        v->rd.paperh = kA4H;
        use(kMincho, 105, 0);
        return v;
    }
    void use(uint32_t id, int32_t size, uint32_t flags, uint32_t second = 0) {
        font = VIEWFONT{};
        font.pdfids[0] = id;
        font.pdfids[1] = second;
        font.size = size;
        font.flags = flags;
        v->curfont = &font;
    }
    ~OutView() { mem_free(v); }
};

// A document of the dialect with a page's content text, and a view bound to it for PDF output.
class Writer : public ::testing::Test {
protected:
    HTEXT doc = nullptr;
    PDFDOC* d = nullptr;
    OutView out;
    HVIEW v = nullptr;

    void SetUp() override {
        doc = new_doc();
        ASSERT_NE(doc->pdf, nullptr);
        d = doc->pdf;
        d->content = pdf_buf_new_lf();
        v = out.make(this);
        v->exportdoc = doc;
        d->view = v;
    }
    void TearDown() override {
        text_free(d->content);
        d->content = nullptr;
        text_free(doc);
    }
    void use(uint32_t id, int32_t size, uint32_t flags, uint32_t second = 0) { out.use(id, size, flags, second); }
    // One run handed over as the renderer does: the text, then a flush.
    int32_t draw(int32_t x, int32_t y, const std::u16string& s, int flags = 0) {
        EXPECT_EQ(pdf_text_out(v, x, y, reinterpret_cast<const uint16_t*>(s.data()), int(s.size()), flags), 1);
        if (!(flags & PDFT_MEASURE)) pdf_begin_text(doc, 0);
        return d->runend;
    }
    std::string line_end() {
        pdf_begin_text(doc, 1);
        return bytes(d->content);
    }
};

size_t count_of(const std::string& s, const std::string& w) {
    size_t n = 0;
    for (size_t i = s.find(w); i != std::string::npos; i = s.find(w, i + w.size())) n++;
    return n;
}

}  // namespace

TEST_F(Writer, HorizontalLineIsOneTextObjectWithAnAbsoluteTd) {
    // y: page height - (line top + em), em = 10.5 pt x 12 = 1,260 units.
    EXPECT_EQ(draw(1200, 2400, u"日本語"), 1200 + 3 * 1260);
    EXPECT_EQ(line_end(), "BT\n/Fl 10.5 Tf 10 811.10 Td <65e5672c8a9e>Tj\nET\n");
}

TEST_F(Writer, AsciiAfterJapaneseSwitchesToFontPWithoutASecondTd) {
    int32_t x = draw(1200, 2400, u"日本");
    draw(x, 2400, u"Ab(c)");
    draw(x + 5 * 630 + 60, 2400, u"漢");  // half a point on: the pen stays
    EXPECT_EQ(line_end(),
              "BT\n/Fl 10.5 Tf 10 811.10 Td <65e5672c>Tj\n/Fp 10.5 Tf <4162286329>Tj\n/Fl 10.5 Tf <6f22>Tj\nET\n");
}

TEST_F(Writer, AFaceWithTwoFontsWritesBytesInTheFirstAndTheRestInTheSecond) {
    use(PDF_FONT_BASE + 0, 120, 0, kGothic);  // Times-Roman with Gothic
    const int32_t x = draw(0, 0, u"Ab日");
    // Times widths below 128 come from its table; the em for the rest.
    FONTMETRICS m{};
    font_metrics_pdf(&m, PDF_FONT_BASE, 1440);
    EXPECT_EQ(x, pdf_char_width(&m, 'A') + pdf_char_width(&m, 'b') + 1440);
    const std::string s = line_end();
    EXPECT_NE(s.find("/F0 12 Tf"), std::string::npos) << s;
    EXPECT_NE(s.find("(Ab)Tj\n/Fk 12 Tf <65e5>Tj\n"), std::string::npos) << s;
}

TEST_F(Writer, LoneBackslashIsTheYenSignAtEightyPercent) {
    use(PDF_FONT_BASE + 6, 105, 0, kMincho);  // Helvetica with Mincho as its second font
    EXPECT_EQ(draw(1200, 2400, u"\\"), 1200 + 1260);
    const std::string s = line_end();
    // Placed a fifth of the advance to the left: 1,200 - 252 = 948 units.
    EXPECT_EQ(s, "BT\n/Fl 10.5 Tf 7.90 811.10 Td 80 Tz <ffe5>Tj\n100 Tz\nET\n");
    // Inside a longer run a backslash stays a byte.
    d->content = (text_free(d->content), pdf_buf_new_lf());
    draw(1200, 2400, u"a\\b");
    EXPECT_NE(line_end().find("<615c62>Tj"), std::string::npos);
}

TEST_F(Writer, RunsSplitAt198UnitsAndKeepSurrogatePairsWhole) {
    draw(0, 0, std::u16string(250, u'a'));
    std::string s = line_end();
    ASSERT_EQ(count_of(s, "Tj\n"), 2u) << s;
    EXPECT_NE(s.find("(" + std::string(198, 'a') + ")Tj\n"), std::string::npos);
    EXPECT_NE(s.find("(" + std::string(52, 'a') + ")Tj\n"), std::string::npos);

    d->content = (text_free(d->content), pdf_buf_new_lf());
    std::u16string j(197, u'日');
    j += u"𠮷日";
    draw(0, 0, j);
    s = line_end();
    ASSERT_EQ(count_of(s, "Tj\n"), 2u) << s;
    EXPECT_NE(s.find("65e5d842dfb7>Tj\n"), std::string::npos);
    EXPECT_NE(s.find("<65e5>Tj\n"), std::string::npos);
}

TEST_F(Writer, GapsInsideARunBecomeAdjustmentsInThousandthsOfTheEm) {
    struct Case {
        int32_t gap;
        const char* strings;
    } cases[] = {
        {0, "<65e5672c>Tj\n"},
        {1, "<65e5672c>Tj\n"},  // rounds to 0: nothing splits
        {126, "[<65e5>-100<672c>]TJ\n"},
        {-252, "[<65e5>200<672c>]TJ\n"},
    };
    for (const Case& c : cases) {
        d->content = (text_free(d->content), pdf_buf_new_lf());
        // One run the renderer laid out itself: the second unit placed by hand.
        const uint16_t a = 0x65E5, b = 0x672C;
        pdf_run_add(doc, int32_t(kMincho), 105, 1200, 2400, &a, 0);
        pdf_run_add(doc, int32_t(kMincho), 105, 1200 + 1260 + c.gap, 2400, &b, 0);
        const std::string s = line_end();
        EXPECT_NE(s.find(std::string("Td ") + c.strings), std::string::npos) << c.gap << ": " << s;
    }
}

TEST_F(Writer, VerticalTextUsesTheVerticalEncodingsAndRotatesSingleBytes) {
    use(kMincho, 105, VF_VERTICAL);
    v->vertical = 1;
    int32_t x = draw(1200, 2400, u"縦書");
    draw(x, 2400, u"AB");
    std::string s = line_end();
    // Mincho becomes 23 ("n"); x = mirror(line + em / 2), y = page height - x along the line.
    const int32_t across = kA4W - (2400 + 630), along = kA4H - 1200;
    char want[128];
    snprintf(want, sizeof want, "BT\n/Fn 10.5 Tf %d.%02d %d.%02d Td <7e2666f8>Tj\nET\n", across / 120,
             across % 120 * 100 / 120, along / 120, along % 120 * 100 / 120);
    EXPECT_EQ(s.substr(0, strlen(want)), want);
    // The single-byte run is a rotated glyph run of its own: q ... cm, font 25, Q.
    EXPECT_NE(s.find("q 0 -1 1 0 "), std::string::npos);
    EXPECT_NE(s.find("/Fp 10.5 Tf"), std::string::npos);
    EXPECT_NE(s.find("(AB)Tj\nET\nQ\n"), std::string::npos);

    d->content = (text_free(d->content), pdf_buf_new_lf());
    use(kGothic, 105, VF_VERTICAL);
    const uint16_t a = 0x65E5, b = 0x672C;
    pdf_run_add(doc, int32_t(kGothic), 105, 1200, 2400, &a, PDFR_VERTICAL);
    pdf_run_add(doc, int32_t(kGothic), 105, 1200 + 1260 + 126, 2400, &b, PDFR_VERTICAL);
    s = line_end();
    EXPECT_NE(s.find("/Fm 10.5 Tf"), std::string::npos) << s;
    EXPECT_NE(s.find("[<65e5>100<672c>]TJ"), std::string::npos) << s;  // negated across the page
}

TEST_F(Writer, UprightGroupStandsInItsOwnTextObject) {
    use(kMincho, 105, VF_VERTICAL);
    v->vertical = 1;
    draw(1200, 2400, u"第");
    v->uprightgroup = 1;
    v->uprightofs = 300;
    draw(2460, 2400, u"12");
    v->uprightgroup = 0;
    draw(3720, 2400, u"回");
    const std::string s = line_end();
    const int32_t x = kA4W - (2400 + 300), y = kA4H - (2460 + 1260 * 90 / 100);
    char want[96];
    snprintf(want, sizeof want, "ET\nBT\n/Fp 10.5 Tf %d.%02d %d.%02d Td (12)Tj\nET\nBT\n/Fn", x / 120,
             x % 120 * 100 / 120, y / 120, y % 120 * 100 / 120);
    EXPECT_NE(s.find(want), std::string::npos) << s;
    EXPECT_EQ(s.find("cm"), std::string::npos);
}

TEST_F(Writer, Rotation270GivesEveryRunItsOwnTransformedObject) {
    d->rotation = 270;
    int32_t x = draw(1200, 2400, u"日本");
    draw(x, 2400, u"ab");
    const std::string s = line_end();
    char cm[64];
    const int32_t e = kA4H + 1260 * 85 / 100;
    snprintf(cm, sizeof cm, "q 0 1 -1 0 %d.%02d 0 cm\nBT\n", e / 120, e % 120 * 100 / 120);
    EXPECT_EQ(count_of(s, cm), 2u) << s;
    EXPECT_EQ(count_of(s, "ET\nQ\n"), 2u);
    EXPECT_EQ(count_of(s, "ET\n"), 2u);  // nothing left open for the line's end
}

TEST_F(Writer, TwoUpRightPageMovesHalfAPageAndAbsoluteRunsSkipTheTopOffset) {
    v->rd.topmargin = 1200;
    draw(0, 0, u"日", PDFT_ABSOLUTE);
    std::string s = line_end();
    const int32_t y0 = kA4H - 1260;
    EXPECT_NE(s.find(std::to_string(y0 / 120)), std::string::npos) << s;
    d->content = (text_free(d->content), pdf_buf_new_lf());
    v->spread = 1;
    v->rd.spread = 1;
    draw(0, 0, u"日");
    s = line_end();
    const int32_t half = kA4W / 2, y1 = kA4H - (1200 + 1260);
    char td[64];
    snprintf(td, sizeof td, "%d.%02d %d.%02d Td", half / 120, half % 120 * 100 / 120, y1 / 120, y1 % 120 * 100 / 120);
    EXPECT_NE(s.find(td), std::string::npos) << s;
}

TEST_F(Writer, NamedFontModeNamesFontsInDecimalAndFlagsThem) {
    d->flags |= PDFM_NAMED;
    draw(0, 0, u"日a");
    EXPECT_NE(line_end().find("/F21qk 10.5 Tf"), std::string::npos);
    EXPECT_EQ(d->fontsused[21], 1);
    EXPECT_EQ(d->fontsused[25], 1);
    EXPECT_EQ(d->fontsused[20], 0);
}

TEST_F(Writer, MeasuringWritesNothingAndNeitherDoesAPageWithoutContent) {
    use(PDF_FONT_BASE + 3, 120, 0);  // Courier: 60 % of the em below 128
    EXPECT_EQ(draw(100, 0, u"abc", PDFT_MEASURE), 100 + 3 * 864);
    EXPECT_EQ(line_end(), "");
    HTEXT keep = d->content;
    d->content = nullptr;
    draw(0, 0, u"abc");
    pdf_begin_text(doc, 1);
    d->content = keep;
    EXPECT_EQ(bytes(keep), "");
    v->exportdoc = nullptr;
    const uint16_t a = 'a';
    EXPECT_EQ(pdf_text_out(v, 0, 0, &a, 1, 0), 0);
}

// The Japanese slots have no bold or italic faces: a bold run is filled and stroked in its own
// colour, an italic one slanted, each a text object inside a saved state; a bold Type1 slot is
// left to its face.
TEST_F(Writer, BoldAndItalicRunsAreStrokedAndSlantedInASavedState) {
    d->fillcolour = 0xFF;
    use(kGothic, 120, VF_BOLD);
    int32_t x = draw(1200, 2400, u"日本");
    use(kGothic, 120, 0);
    draw(x, 2400, u"語");
    EXPECT_EQ(line_end(), "q\n1 0 0 RG\n0.35 w\nBT\n/Fk 12 Tf 2 Tr 10 809.60 Td <65e5672c>Tj\nET\nQ\n"
                          "BT\n/Fk 12 Tf 34 809.60 Td <8a9e>Tj\nET\n");
    d->content = (text_free(d->content), pdf_buf_new_lf());
    use(kGothic, 120, VF_ITALIC | VF_BOLD);
    draw(1200, 2400, u"日");
    const std::string s = line_end();
    EXPECT_NE(s.find("2 Tr 1 0 0.21 1 10 809.60 Tm <65e5>Tj\nET\nQ\n"), std::string::npos) << s;
    EXPECT_EQ(s.find("Td"), std::string::npos) << s;
    d->content = (text_free(d->content), pdf_buf_new_lf());
    use(kGothic, 120, VF_ITALIC | VF_VERTICAL);
    draw(1200, 2400, u"日本");
    EXPECT_NE(line_end().find(" 1 -0.21 0 1 "), std::string::npos) << "a column stays straight";
    d->content = (text_free(d->content), pdf_buf_new_lf());
    use(PDF_FONT_BASE + 7, 120, VF_BOLD);  // Helvetica-Bold
    draw(1200, 2400, u"Ab");
    EXPECT_EQ(line_end().find("Tr"), std::string::npos);
}

TEST(PdfCharWidth, ByUnitAndFont) {
    struct Case {
        uint32_t font;
        uint32_t unit;
        int32_t width;  // at 10 pt: the em is 1,200 units
    } cases[] = {
        {21, 0x3000, 1200}, {21, 0x65E5, 1200}, {21, 0x0301, 600}, {21, 0xFF71, 600}, {21, 'A', 600},
        {3, 'A', 720},      {5, 'i', 720},      {21, 0x1F, 600},   {6, 0x1F, 600},
    };
    for (const Case& c : cases) {
        FONTMETRICS m{};
        font_metrics_pdf(&m, PDF_FONT_BASE + c.font, 1200);
        EXPECT_EQ(pdf_char_width(&m, c.unit), c.width) << c.font << " " << c.unit;
    }
    EXPECT_EQ(pdf_char_width(nullptr, 'a'), 0);
}

namespace {

class Fonts : public ::testing::Test {
protected:
    HTEXT doc = nullptr;
    void SetUp() override { doc = new_doc(); }
    void TearDown() override {
        text_free(doc);
        cfg_prefs.pdfgss[0] = cfg_prefs.pdfmnc[0] = 0;
    }
    // The dictionary of a new font object.
    std::string font(uint32_t n) {
        int32_t obj = pdf_write_fonts(doc, PDF_FONT_BASE + n);
        if (!obj) return "<none>";
        const std::string s = bytes(doc), head = std::to_string(obj) + " 0 obj\n";
        size_t a = s.find("\n" + head) + 1 + head.size();
        return s.substr(a, s.find("endobj\n", a) - a);
    }
};

std::string put_name(const char* s) {
    HTEXT t = pdf_buf_new_lf();
    pdf_put_name(t, s);
    std::string r = bytes(t);
    text_free(t);
    return r;
}

}  // namespace

TEST_F(Fonts, Type1WithoutWidthsAndNoObjectForTheGap) {
    EXPECT_EQ(font(1), "<<\n/fn_sys (.247411001.fon)\n/Type/Font /Subtype/Type1\n/BaseFont/Times-Bold\n>>\n");
    EXPECT_EQ(font(5), "<<\n/fn_sys (.247411005.fon)\n/Type/Font /Subtype/Type1\n/BaseFont/Courier-Oblique\n>>\n");
    for (uint32_t n : {9u, 15u, 19u, 26u}) EXPECT_EQ(font(n), "<none>") << n;
}

TEST_F(Fonts, Type0DefaultMinchoAndAnotherFamilyName) {
    EXPECT_EQ(font(21),
              "<<\n/fn_sys (.247411021.fon)\n/Type/Font /Subtype/Type0\n/BaseFont/KozMinPr6N-Regular\n"
              "/Encoding/UniJIS-UTF16-H\n"
              "/DescendantFonts [<< /Type/Font /Subtype/CIDFontType0 /BaseFont/KozMinPr6N-Regular\n"
              "/FontDescriptor << /Type/FontDescriptor /FontName/KozMinPr6N-Regular\n"
              "/Flags 6 /FontBBox [-437 -340 1147 1317] /ItalicAngle 0\n"
              "/Ascent 1317 /Descent -340 /CapHeight 742 /StemV 80 /StemH 80\n"
              "/Style << /Panose <0805020B0609000000000000> >> >>\n"
              "/CIDSystemInfo << /Registry (Adobe)/Ordering (Japan1)/Supplement 6 >>\n"
              "/DW 1000 /W [ 231 389 500 631 631 500 ] >>]\n>>\n");
    const std::string g = font(24);
    EXPECT_NE(g.find("/BaseFont/KozGoPr6N-Medium\n/Encoding/90msp-RKSJ-H\n"), std::string::npos) << g;
    EXPECT_NE(g.find("/DW 1000 /W [ 1 95 500 231 389 500 631 631 500 ]"), std::string::npos) << g;
    EXPECT_NE(g.find("/Flags 4 /FontBBox [-538 -374 1254 1418]"), std::string::npos);

    strcpy(cfg_prefs.pdfgss, "IPAGothic");
    strcpy(cfg_prefs.pdfmnc, "kozmin lower");
    const std::string i = font(22);
    EXPECT_NE(i.find("/Encoding/UniJIS-UTF16-V\n/DescendantFonts [<< /Type/Font /Subtype/CIDFontType2 /BaseFont/IPAGothic\n"),
              std::string::npos)
        << i;
    EXPECT_NE(i.find("/FontBBox [ -150 -147 1100 853 ] /MissingWidth 507 /ItalicAngle 0\n/Flags 39 "), std::string::npos);
    const std::string m = font(23);
    EXPECT_NE(m.find("CIDFontType0 /BaseFont/kozmin#20lower\n"), std::string::npos) << m;
}

TEST(PdfName, EscapesDelimitersBlanksAndHighBytes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Times-Roman", "/Times-Roman"},
        {"A B", "/A#20B"},
        {"a#(b)/c%", "/a#23#28b#29#2fc#25"},
        {"\x82\x6C\x82\x72\x96\xBE\x92\xA9", "/#82l#82r#96#be#92#a9"},  // ＭＳ明朝: both bytes of each
        {"x\x7F~", "/x#7f~"},
        {"", "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(put_name(c.in), c.out) << c.in;
}

// ---- Pages through the writer, checked by qpdf and poppler ----

namespace {

// Text as pdftotext gives it, NFKC-folded by python3, the vertical forms NFKC keeps apart from
// their horizontal ones mapped by hand first, blanks and line breaks dropped: what a line's text
// is compared with.
std::string folded(const std::string& utf8) {
    // A name of its own: the page tests run side by side in separate processes.
    static int serial = 0;
    const std::string tmp =
        ::testing::TempDir() + "/vv-fold-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".txt";
    spill(tmp, utf8);
    std::string out;
    run("python3 -c \"import sys,unicodedata;"
        "s=open(sys.argv[1],encoding='utf-8').read().replace('\\u205d','\\u2026').replace('\\ufe31','\\u2015');"
        "s=unicodedata.normalize('NFKC',s);"
        "sys.stdout.write(''.join(s.split()))\" " +
            tmp,
        &out);
    std::remove(tmp.c_str());
    return out;
}

class WriterPages : public TempConfigTest {
protected:
    HTEXT src = nullptr;
    OutView out;
    HVIEW v = nullptr;
    std::string path;

    void SetUp() override {
        TempConfigTest::SetUp();
        src = text_newdoc();
        const char body[] = "source";
        text_insert(src, body, TI_BYTES | 6);
        v = out.make(this);
        v->text = src;
    }
    void TearDown() override {
        if (v->exportdoc) pdf_finish_doc(v, nullptr);
        text_free(src);
        cfg_prefs.pdfgss[0] = cfg_prefs.pdfmnc[0] = 0;
        TempConfigTest::TearDown();
    }
    void use(uint32_t id, int32_t size, uint32_t flags, uint32_t second = 0) { out.use(id, size, flags, second); }
    PDFDOC* d() { return v->exportdoc->pdf; }
    // Lines of UTF-16 text one below the other from the top, as the renderer hands them over.
    void lines(const std::vector<std::u16string>& ls, int32_t x = 2400, int32_t top = 2400) {
        int32_t y = top;
        for (const auto& l : ls) {
            pdf_text_out(v, x, y, reinterpret_cast<const uint16_t*>(l.data()), int(l.size()), 0);
            pdf_begin_text(v->exportdoc, 0);
            pdf_begin_text(v->exportdoc, 1);
            y += out.font.size * 12 * 3 / 2;
        }
    }
    void begin() {
        ASSERT_EQ(pdf_export_begin(v, nullptr), 1);
        ASSERT_NE(v->exportdoc, nullptr);
    }
    void page(const std::function<void()>& draw) {
        ASSERT_EQ(pdf_page_begin(v), 1);
        draw();
        ASSERT_EQ(pdf_end_page(v), 1);
    }
    // Finishes into a file of the test's folder.
    void finish(const std::string& name) {
        path = (root / name).string();
        HTEXT o = text_new();
        rec_settext(o, PDFX_PATH, path.c_str());
        ASSERT_EQ(pdf_finish_doc(v, o), 1);
        text_free(o);
        ASSERT_TRUE(std::filesystem::exists(path));
        // To look at the pages: VV_KEEP_PDF names a folder that receives a copy.
        if (const char* keep = getenv("VV_KEEP_PDF"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name, std::filesystem::copy_options::overwrite_existing);
    }
    // qpdf's check, pdfinfo's page count and size, and poppler's complaints (only the null font
    // resources of the numbers without a font are allowed).
    void sound(int pages) {
        std::string out;
        EXPECT_EQ(run("qpdf --check " + path + " 2>&1", &out), 0) << out;
        EXPECT_EQ(run("pdfinfo " + path + " 2>&1", &out), 0);
        EXPECT_NE(out.find("Pages:           " + std::to_string(pages) + "\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Page size:       595.55 x 841.6 pts (A4)"), std::string::npos) << out;
        run("pdftotext -enc UTF-8 " + path + " /dev/null 2>&1 >/dev/null", &out);
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);)
            EXPECT_NE(l.find("font resource is not a dictionary"), std::string::npos) << l;
    }
    std::string text_of_page(int n) {
        std::string out;
        run("pdftotext -enc UTF-8 -f " + std::to_string(n) + " -l " + std::to_string(n) + " " + path + " - 2>/dev/null", &out);
        return out;
    }
    std::string fonts() {
        std::string out;
        run("pdffonts " + path + " 2>/dev/null", &out);
        return out;
    }
};

// pdffonts lists the font with its type and encoding, not embedded.
::testing::AssertionResult font_listed(const std::string& list, const char* name, const char* type, const char* enc) {
    std::istringstream in(list);
    for (std::string l; std::getline(in, l);) {
        std::istringstream w(l);
        std::string n, rest;
        w >> n;
        std::getline(w, rest);
        if (n == name && rest.find(std::string(" ") + type + " ") != std::string::npos &&
            rest.find(std::string(" ") + enc + " ") != std::string::npos && rest.find(" no ") != std::string::npos)
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << name << " " << type << " " << enc << " not in\n" << list;
}

bool have_poppler() { return have("qpdf") && have("pdftotext") && have("pdffonts") && have("pdfinfo") && have("python3"); }

}  // namespace

TEST_F(WriterPages, HorizontalPageGivesBackItsLines) {
    if (!have_poppler()) GTEST_SKIP();
    begin();
    const std::vector<std::u16string> text = {
        u"日本語の文章です。「引用」と、読点。",
        u"ABC と漢字 mixed",
        u"𠮷野家の𠮷",
    };
    page([&] {
        lines(text);
        use(PDF_FONT_BASE + 6, 105, 0, kMincho);  // a lone backslash: the yen sign
        lines({u"\\"}, 2400, 20000);
        use(kMincho, 40, 0);  // 250 ASCII characters in one hand-over: two runs
        lines({std::u16string(250, u'x')}, 2400, 30000);
    });
    finish("h.pdf");
    sound(1);
    const std::string got = folded(text_of_page(1));
    for (const auto& l : text) {
        std::string u8;
        for (size_t i = 0; i < l.size(); i++) {
            uint32_t c = l[i];
            if (c >= 0xD800 && c < 0xDC00) c = 0x10000 + ((c - 0xD800) << 10) + (l[++i] - 0xDC00);
            if (c < 0x80) u8 += char(c);
            else if (c < 0x800) u8 += char(0xC0 | c >> 6), u8 += char(0x80 | (c & 63));
            else if (c < 0x10000) u8 += char(0xE0 | c >> 12), u8 += char(0x80 | (c >> 6 & 63)), u8 += char(0x80 | (c & 63));
            else u8 += char(0xF0 | c >> 18), u8 += char(0x80 | (c >> 12 & 63)), u8 += char(0x80 | (c >> 6 & 63)), u8 += char(0x80 | (c & 63));
        }
        EXPECT_NE(got.find(folded(u8)), std::string::npos) << u8 << " in " << got;
    }
    EXPECT_NE(got.find("\xC2\xA5"), std::string::npos) << got;  // U+FFE5 folds to the yen sign
    EXPECT_NE(got.find(std::string(250, 'x')), std::string::npos);
    EXPECT_TRUE(font_listed(fonts(), "KozMinPr6N-Regular", "CID Type 0", "UniJIS-UTF16-H"));
    EXPECT_TRUE(font_listed(fonts(), "KozMinPr6N-Regular", "CID Type 0", "90msp-RKSJ-H"));
}

// Poppler draws a missing-glyph box for a space of an ASCII run when the substitute font lacks
// the glyph its CID stands for; a line of spaces must leave its rows of the page blank.
TEST_F(WriterPages, SpacesOfAsciiRunsRenderBlank) {
    if (!have_poppler() || !have("pdftoppm")) GTEST_SKIP();
    begin();
    page([&] {
        use(kMincho, 105, 0);
        lines({u"        ", u"   　   "}, 2400, 2400);
        lines({u"x x"}, 2400, 30000);
    });
    finish("sp.pdf");
    sound(1);
    std::string pgm;
    ASSERT_EQ(run("pdftoppm -r 100 -gray " + path + " 2>/dev/null", &pgm), 0);
    int w = 0, h = 0, max = 0, used = 0;
    ASSERT_EQ(std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &w, &h, &max, &used), 3);
    ASSERT_GE(pgm.size(), size_t(used + 1) + size_t(w) * size_t(h));
    const unsigned char* px = reinterpret_cast<const unsigned char*>(pgm.data()) + used + 1;
    // The spaces stand in the top 200 rows, the two x's near row 347.
    auto dark = [&](int from, int to) {
        int n = 0;
        for (int y = from; y < to && y < h; y++)
            for (int x = 0; x < w; x++) n += px[size_t(y) * size_t(w) + size_t(x)] < 128;
        return n;
    };
    EXPECT_EQ(dark(0, 200), 0);
    EXPECT_GT(dark(300, 420), 0);
}

TEST_F(WriterPages, VerticalPagesRotationAndOtherFamilyNames) {
    if (!have_poppler()) GTEST_SKIP();
    strcpy(cfg_prefs.pdfmnc, "IPAMincho");
    strcpy(cfg_prefs.pdfgss, "IPAGothic");
    begin();
    v->vertical = 1;
    // Columns from the right edge: Mincho, Gothic, a rotated ASCII run and an upright pair.
    const std::u16string mincho = u"「縦書き」の文章、です…", gothic = u"ゴシック――体";
    int32_t along = 2400;
    auto column = [&](uint32_t id, int32_t across, const std::u16string& s) {
        use(id, 105, VF_VERTICAL);
        pdf_text_out(v, along, across, reinterpret_cast<const uint16_t*>(s.data()), int(s.size()), 0);
        pdf_begin_text(v->exportdoc, 0);
        along = d()->runend;
    };
    page([&] {
        column(kMincho, 2400, mincho);
        pdf_begin_text(v->exportdoc, 1);
        along = 2400;
        column(kGothic, 4800, gothic);
        pdf_begin_text(v->exportdoc, 1);
        along = 2400;
        column(kMincho, 7200, u"第");
        v->uprightgroup = 1;
        v->uprightofs = 1260;
        column(kMincho, 7200, u"12");
        v->uprightgroup = 0;
        column(kMincho, 7200, u"回 PDF");
        pdf_begin_text(v->exportdoc, 1);
    });
    d()->rotation = 270;
    v->vertical = 0;
    page([&] {
        use(kMincho, 105, 0);
        lines({u"横置きの頁"});
    });
    d()->rotation = 0;
    finish("v.pdf");
    sound(2);
    const std::string p1 = folded(text_of_page(1));
    for (const char* s : {"「縦書き」の文章、です…", "ゴシック――体", "第", "回", "PDF"})
        EXPECT_NE(p1.find(folded(s)), std::string::npos) << s << " in " << p1;
    EXPECT_NE(p1.find("12"), std::string::npos) << p1;
    EXPECT_NE(folded(text_of_page(2)).find(folded("横置きの頁")), std::string::npos);
    const std::string f = fonts();
    EXPECT_TRUE(font_listed(f, "IPAMincho", "CID TrueType", "UniJIS-UTF16-V"));
    EXPECT_TRUE(font_listed(f, "IPAGothic", "CID TrueType", "UniJIS-UTF16-V"));
    EXPECT_TRUE(font_listed(f, "IPAMincho", "CID TrueType", "90msp-RKSJ-H"));
    // The content objects in order, page streams numbered from 1.
    const std::string s = pdftest::slurp(path);
    EXPECT_LT(s.find("/fn_page (.page.1)"), s.find("/fn_page (.page.2)"));
}
