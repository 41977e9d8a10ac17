// The page writer's graphics: colour, line, box and image operators, image objects decoded by
// qpdf, and pages that qpdf and poppler read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "host/gdi.h"
#include "pdf/pdf.h"
#include "pdf/pdfexport.h"
#include "pdf/pdfpage.h"
#include "pdfimgutil.h"
#include "pdftestutil.h"
#include "text/text.h"
#include "view/dizaro.h"

using namespace pdftest;
using namespace pdfimgtest;

namespace {

// A4 in device units of 1/120 point.
constexpr int32_t kA4W = 71466, kA4H = 100992;

// A headless view exporting to a new document: the fields a print job sets.
class PdfPage : public TempConfigTest {
protected:
    HVIEW v = nullptr;
    HTEXT source = nullptr;
    int dc = 0;

    void SetUp() override {
        TempConfigTest::SetUp();
        v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->unitscale = 1;
        v->devres = 8640;
        v->pdfdc = &dc;
        v->pdfout = 1;
        v->rd.paperw = kA4W;
        v->rd.paperh = kA4H;
        source = text_new();
        v->text = source;
        ASSERT_EQ(pdf_export_begin(v, nullptr), 1);
        ASSERT_NE(v->exportdoc, nullptr);
        pdf_page_begin(v);
    }
    void TearDown() override {
        if (v->exportdoc) pdf_finish_doc(v, nullptr);
        text_free(source);
        mem_free(v);
        TempConfigTest::TearDown();
    }
    PDFDOC* doc() { return v->exportdoc->pdf; }
    // What the page's content text holds, and the content emptied.
    std::string drawn() {
        HTEXT c = doc()->content;
        std::string s = bytes(c);
        text_setcur(c, 0);
        text_delete(c, text_len(c));
        return s;
    }
    // Finishes the export into a file of the test folder.
    std::string finish(const char* name) {
        std::string f = (root / name).string();
        HTEXT opt = text_new();
        rec_settext(opt, PDFX_PATH, f.c_str());
        pdf_finish_doc(v, opt);
        text_free(opt);
        return f;
    }
};

TEST_F(PdfPage, ColoursAndTheFillColourWrittenOnlyWhenItChanges) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0x000000, "0 0 0 rg\n"},
        {0x0000FF, "1 0 0 rg\n"},
        {0x80FF00, "0 1 0.5 rg\n"},
        {0x204060, "0.375 0.250 0.125 rg\n"},
        {0xFFFFFF, "1 1 1 rg\n"},
    };
    for (auto [c, want] : cases) {
        pdf_set_colour(v, c, 1);
        EXPECT_EQ(drawn(), want);
    }
    pdf_set_colour(v, 0x0000FF, 0);
    EXPECT_EQ(drawn(), "1 0 0 RG\n");

    pdf_fill_colour(v, 0x0000FF);
    pdf_fill_colour(v, 0x0000FF);
    EXPECT_EQ(drawn(), "1 0 0 rg\n");
    // A box with its own colour leaves the fill colour unknown: the same text colour again.
    pdf_draw_box(v, 0, 0, 120, 120, 0x00FF00, 1);
    pdf_fill_colour(v, 0x0000FF);
    EXPECT_EQ(drawn(), "0 1 0 RG\n0 1 0 rg\n0 841.60 m 0 840.60 l 1 840.60 l 1 841.60 l B\n1 0 0 rg\n");
    EXPECT_EQ(doc()->fillcolour, 0x0000FF);
    // A box without its own colour keeps the colours.
    pdf_draw_box(v, 0, 0, 120, 120, 0x00FF00, 0);
    pdf_fill_colour(v, 0x0000FF);
    EXPECT_EQ(drawn(), "0 841.60 m 0 840.60 l 1 840.60 l 1 841.60 l B\n");
}

TEST_F(PdfPage, LineWidthsDashesAndTheTwoDirections) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "1 w [] 0 d "},
        {PDFL_HEAVY, "1.5 w [] 0 d "},
        {PDFL_THIN | PDFL_DOT, "0.5 w [2] 0 d "},
        {PDFL_DASH, "1 w [6] 0 d "},
    };
    for (auto [flags, want] : cases) {
        pdf_draw_line(v, 1200, 2400, 3600, 2400, 0, flags);
        EXPECT_EQ(drawn(), std::string("0 0 0 RG\n") + want + "10 821.60 m 30 821.60 l S\n") << flags;
    }
    // Vertical writing: the line position runs right to left, the line's x down the page.
    v->vertical = 1;
    v->rd.topmargin = 1200;
    pdf_draw_line(v, 1200, 2400, 3600, 2400, 0x0000FF, 0);
    EXPECT_EQ(drawn(), "1 0 0 RG\n1 w [] 0 d 565.55 831.60 m 565.55 811.60 l S\n");
    pdf_draw_line(v, 1200, 2400, 3600, 2400, 0x0000FF, PDFL_FLAT);
    EXPECT_EQ(drawn(), "1 0 0 RG\n1 w [] 0 d 10 811.60 m 30 811.60 l S\n");
    pdf_draw_box(v, 1200, 2400, 3600, 4800, 0, 0);
    EXPECT_EQ(drawn(), "565.55 831.60 m 565.55 811.60 l  545.55 811.60 l 545.55 831.60 l B\n");
    // The right page of a two-up sheet moves by half the width.
    v->vertical = 0;
    v->spread = 1;
    v->rd.spread = 1;
    pdf_draw_line(v, 0, 0, 1200, 0, 0, 0);
    EXPECT_EQ(drawn(), "0 0 0 RG\n1 w [] 0 d 297.77 831.60 m 307.77 831.60 l S\n");
}

// A 32-bit bitmap from rows given top-down as 0x00RRGGBB.
HBITMAP bitmap(int w, int h, const std::vector<uint32_t>& top_down) {
    std::vector<unsigned char> b(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t p = top_down[size_t(y) * size_t(w) + size_t(x)];
            unsigned char* q = &b[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
            q[0] = uint8_t(p);
            q[1] = uint8_t(p >> 8);
            q[2] = uint8_t(p >> 16);
        }
    return mac_create_bitmap(w, h, 1, 32, w * 4, b.data(), int64_t(b.size()));
}

TEST_F(PdfPage, ImagesAreWrittenGreyOrRgbAndPlacedAtTheirSize) {
    if (!have("qpdf")) GTEST_SKIP();
    std::vector<uint32_t> grey(12), colour(12), onedot(12);
    for (int i = 0; i < 12; i++) {
        grey[size_t(i)] = uint32_t(i * 20) * 0x010101;
        colour[size_t(i)] = uint32_t(i * 20) << 16 | uint32_t(255 - i * 20);
        onedot[size_t(i)] = 0x303030;
    }
    onedot[7] = 0x303031;
    struct Case {
        const char* name;
        std::vector<uint32_t> px;
        bool grey;
    };
    const Case cases[] = {{"grey", grey, true}, {"colour", colour, false}, {"onedot", onedot, false}};
    for (const Case& c : cases) {
        HBITMAP bm = bitmap(4, 3, c.px);
        HTEXT attrs = text_new();
        rec_settext(attrs, PDFA_FILE, (std::string(c.name) + ".png").c_str());
        rec_setint(attrs, PDFA_SCALE, 50);
        ASSERT_EQ(pdf_draw_image(v, 1200, 2400, bm, attrs), 1) << c.name;
        text_free(attrs);
        DeleteObject(bm);
    }
    std::string ops = bytes(doc()->content);
    // 4 x 3 pixels at 50 %: 2 x 1.5 points, the top at 20 points.
    EXPECT_NE(ops.find("q 2 0 0 1.50 10 820.10 cm\n/Im"), std::string::npos) << ops;
    // A page of images: three XObjects and the image procedure set.
    pdf_draw_box(v, 0, 0, 1, 1, 0, 0);
    pdf_end_page(v);
    std::string f = finish("images.pdf");
    std::string out;
    EXPECT_EQ(run("qpdf --check " + f + " 2>&1", &out), 0) << out;
    const std::string file = slurp(f);
    EXPECT_NE(file.find("/ProcSet [ /PDF /ImageC ]"), std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t at = file.find(std::string("/fn_usr (") + c.name + ".png)");
        ASSERT_NE(at, std::string::npos);
        size_t head = file.rfind(" 0 obj\n", at);
        size_t start = file.rfind('\n', head - 1) + 1;
        int n = std::stoi(file.substr(start, head - start));
        std::string want;
        for (uint32_t p : c.px) {
            if (c.grey) {
                want += char(((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 3);
            } else {
                want += char(p >> 16);
                want += char(p >> 8);
                want += char(p);
            }
        }
        EXPECT_EQ(qpdf_decoded(f, n), want);
        size_t cs = file.find("/ColorSpace/", at);
        EXPECT_EQ(file.compare(cs, 22, c.grey ? "/ColorSpace/DeviceGray" : "/ColorSpace/DeviceRGB\n"), 0);
    }
    if (have("pdfimages")) {
        run("pdfimages -list " + f, &out);
        EXPECT_NE(out.find("4     3  gray"), std::string::npos) << out;
        EXPECT_NE(out.find("4     3  rgb"), std::string::npos) << out;
    }
}

TEST_F(PdfPage, ABitmapThatDoesNotAddUpIsNotWritten) {
    unsigned char px[64] = {};
    struct Case {
        int w, h, planes, bits, rowbytes;
        int64_t n;
    };
    const Case bad[] = {
        {4, 4, 1, 32, 16, 60},    // one byte short of the rows
        {4, 2, 1, 32, 8, 64},     // a row shorter than its pixels
        {4, 2, 1, 16, 8, 64},     // too few bits
        {2, 2, 2, 32, 8, 64},     // two planes
        {0, 2, 1, 32, 8, 64},     // no width
        {2, -3, 1, 32, 8, 64},    // a negative height
        {2, 2, 1, 32, -8, 64},    // a negative row
        {1 << 30, 1 << 30, 1, 32, 1 << 30, 64},
    };
    HTEXT d = v->exportdoc;
    for (const Case& c : bad) {
        HBITMAP bm = mac_create_bitmap(c.w, c.h, c.planes, c.bits, c.rowbytes, px, c.n);
        const int64_t len = text_len(d);
        EXPECT_EQ(pdf_write_image(d, bm, nullptr), 0) << c.w << "x" << c.h;
        EXPECT_EQ(pdf_draw_image(v, 0, 0, bm, nullptr), 0);
        EXPECT_EQ(text_len(d), len);
        DeleteObject(bm);
    }
    EXPECT_EQ(pdf_draw_image(v, 0, 0, nullptr, nullptr), 0);
    // 24-bit rows padded to four bytes are read.
    HBITMAP bm = mac_create_bitmap(3, 2, 1, 24, 12, px, 24);
    EXPECT_GT(pdf_write_image(d, bm, nullptr), 0);
    DeleteObject(bm);
}

TEST_F(PdfPage, PagesAreNumberedAndNameTheirFontsAndOnlyUsedImages) {
    if (!have("qpdf") || !have("pdfinfo")) GTEST_SKIP();
    pdf_draw_line(v, 0, 0, 1200, 1200, 0, 0);
    pdf_end_page(v);
    pdf_page_begin(v);
    pdf_draw_box(v, 0, 0, 1200, 1200, 0xFF, 1);
    pdf_end_page(v);
    std::string f = finish("pages.pdf");
    std::string out;
    EXPECT_EQ(run("qpdf --check " + f + " 2>&1", &out), 0) << out;
    run("pdfinfo " + f, &out);
    EXPECT_NE(out.find("Pages:           2"), std::string::npos) << out;
    EXPECT_NE(out.find("595.55 x 841.6 pts (A4)"), std::string::npos) << out;
    const std::string file = slurp(f);
    EXPECT_NE(file.find("/fn_page (.page.1)\n"), std::string::npos);
    EXPECT_NE(file.find("/fn_page (.page.2)\n"), std::string::npos);
    EXPECT_EQ(file.find("/XObject"), std::string::npos);
    EXPECT_EQ(file.find("/ProcSet"), std::string::npos);
    EXPECT_NE(file.find("/Font << /F0 "), std::string::npos);
    EXPECT_NE(file.find(" /Fp "), std::string::npos);
    EXPECT_NE(file.find("/MediaBox [ 0 0 595.55 841.60 ]\n"), std::string::npos);
    EXPECT_NE(file.find("/Kids [\n"), std::string::npos);
    EXPECT_NE(file.find("]\n/Count 2\n>>\n"), std::string::npos);
}

}  // namespace
