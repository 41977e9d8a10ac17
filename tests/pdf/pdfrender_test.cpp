// The renderer drawing a headless view's rows into the page writer: what reaches the page's
// content text while the view's PDF output context is set.
#include <gtest/gtest.h>

#include <string>

#include "draw/drawprim.h"
#include "pdf/pdf.h"
#include "pdf/pdfwrite.h"
#include "pdftestutil.h"
#include "tests/draw/drawfixture.h"

namespace {

constexpr int32_t kA4W = 2101 * 8640 / 254, kA4H = 2969 * 8640 / 254;

size_t count_of(const std::string& s, const std::string& w) {
    size_t n = 0;
    for (size_t i = s.find(w); i != std::string::npos; i = s.find(w, i + w.size())) n++;
    return n;
}

class RenderPdf : public drawtest::DrawTest {
protected:
    HTEXT pdf = nullptr;

    void TearDown() override {
        for (HVIEW v : views) {
            v->pdfdc = nullptr;
            v->exportdoc = nullptr;
            v->printdc = nullptr;
        }
        if (pdf) {
            text_free(pdf->pdf->content);
            pdf->pdf->content = nullptr;
            text_free(pdf);
        }
        DrawTest::TearDown();
    }
    // A view of the bytes laid out for PDF output in Mincho 10.5 pt, bound to a new document with
    // an open page.
    HVIEW pdf_view(const std::string& bytes, bool vertical = false) {
        HVIEW v = doc("", 0, vertical);
        v->printdc = v->hwnd;
        v->pdfout = 1;
        v->devres = 8640;
        v->unitscale = 1;
        v->rd.paperw = kA4W;
        v->rd.paperh = kA4H;
        font_free_all(v);
        v->measurefont = font_select(v, drawtest::sjis("ＭＳ 明朝").c_str(), 105, 0, FS_CURRENT);
        v->linepitch = v->lineheight;
        text_insert(v->text, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
        text_cstr(v->text);
        text_rewind(v->text);
        view_layout_reset(v);
        pdf = text_new();
        pdf->lfmode = 1;
        EXPECT_EQ(pdf_new_skeleton(pdf, nullptr), 1);
        pdf->pdf->content = pdf_buf_new_lf();
        pdf->pdf->view = v;
        v->pdfdc = pdf;
        v->exportdoc = pdf;
        return v;
    }
    std::string page() {
        std::string s = pdftest::bytes(pdf->pdf->content);
        if (getenv("VV_SHOW_PAGE")) fprintf(stderr, "%s", s.c_str());
        return s;
    }
};

}  // namespace

TEST_F(RenderPdf, EachRowIsClosedTextInMinchoWithAsciiInItsSingleByteFont) {
    HVIEW v = pdf_view(drawtest::sjis("日本語の行\nABC と漢字\n"));
    ASSERT_EQ(rows(v), 3);
    ASSERT_NE(v->measurefont, nullptr);
    EXPECT_EQ(v->measurefont->pdfids[0], PDF_FONT_BASE + 21);
    draw_rows(v, 1, 2);
    const std::string s = page();
    EXPECT_NE(s.find("/Fl 10.5 Tf"), std::string::npos) << s;
    EXPECT_NE(s.find("<65e5672c8a9e306e884c>Tj\n"), std::string::npos) << s;
    EXPECT_NE(s.find("/Fp 10.5 Tf"), std::string::npos) << s;
    EXPECT_NE(s.find("(ABC )Tj\n"), std::string::npos) << s;
    EXPECT_NE(s.find("<3068"), std::string::npos) << s;
    // Every row its own text object, none left open.
    EXPECT_EQ(count_of(s, "BT\n"), 2u) << s;
    EXPECT_EQ(count_of(s, "ET\n"), 2u) << s;
    EXPECT_EQ(pdf->pdf->intext, 0);
    EXPECT_EQ(pdf->pdf->runcount, 0);
}

TEST_F(RenderPdf, VerticalRowsUseTheVerticalEncodingAndStandDigitsUpright) {
    HVIEW v = pdf_view(drawtest::sjis("第12回\n"), true);
    ASSERT_GE(rows(v), 1);
    draw_rows(v, 1, 1);
    const std::string s = page();
    EXPECT_NE(s.find("/Fn 10.5 Tf"), std::string::npos) << s;
    EXPECT_NE(s.find("<7b2c>Tj\n"), std::string::npos) << s;
    // The upright pair in its own text object in the single-byte font, no rotation.
    EXPECT_NE(s.find("ET\nBT\n/Fp 10.5 Tf"), std::string::npos) << s;
    EXPECT_NE(s.find("(12)Tj\nET\n"), std::string::npos) << s;
    EXPECT_EQ(s.find(" cm\n"), std::string::npos) << s;
    EXPECT_EQ(v->uprightgroup, 0u);
}
