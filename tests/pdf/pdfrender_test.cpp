// The renderer drawing a headless view's rows into the page writer: what reaches the page's
// content text while the view's PDF output context is set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/recfield.h"
#include "draw/drawprim.h"
#include "markup/syncolor.h"
#include "markup/synrule.h"
#include "pdf/pdf.h"
#include "pdf/pdfexport.h"
#include "pdf/pdfpage.h"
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

namespace {

// The same view exported whole: begun, one page drawn row by row, ended and written to a file.
class ExportPdf : public RenderPdf {
protected:
    std::string path;

    void TearDown() override {
        for (HVIEW v : views)
            if (v->exportdoc) pdf_finish_doc(v, nullptr);
        pdf = nullptr;  // the export owns its document
        RenderPdf::TearDown();
    }
    HVIEW export_view(const std::string& bytes, bool vertical = false) {
        HVIEW v = pdf_view(bytes, vertical);
        // The export makes its own document.
        text_free(pdf->pdf->content);
        pdf->pdf->content = nullptr;
        text_free(pdf);
        pdf = nullptr;
        v->exportdoc = nullptr;
        EXPECT_EQ(pdf_export_begin(v, nullptr), 1);
        v->pdfdc = v->exportdoc;
        return v;
    }
    void finish(HVIEW v, const char* name) {
        path = ::testing::TempDir() + "/" + name;
        HTEXT o = text_new();
        rec_settext(o, PDFX_PATH, path.c_str());
        ASSERT_EQ(pdf_finish_doc(v, o), 1);
        text_free(o);
        if (const char* keep = getenv("VV_KEEP_PDF"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name, std::filesystem::copy_options::overwrite_existing);
    }
    std::string tool(const std::string& cmd) {
        std::string out;
        pdftest::run(cmd + " " + path + " 2>&1", &out);
        return out;
    }
    std::string content;
};

}  // namespace

TEST_F(ExportPdf, ColouredRowsAndARuledTableReachTheFile) {
    if (!pdftest::have("qpdf") || !pdftest::have("pdftotext")) GTEST_SKIP();
    HVIEW v = export_view(drawtest::sjis("赤い文字とABC\n┌─┬─┐\n│表│欄│\n└─┴─┘\n"));
    v->frameline = 1;
    v->rulecolor = 0x0000FF;
    ASSERT_EQ(rows(v), 5);
    // One keyword-like colour rule for the run below.
    COLORRULE rule{};
    rule.kind = RULE_KEYWORDS;
    v->currules = &rule;
    draw_setup_colors(v);
    DISPLINE red = *view_line(v, 1, 0);
    SYNRUN r{};
    r.start = 0;
    r.len = 4;  // 赤い
    r.colour = 0x0000FF;
    r.attr = 8;
    red.runs = drawtest::run_block({r});
    red.flags |= DLF_RUNS;
    ASSERT_EQ(pdf_page_begin(v), 1);
    draw_rows(v, 1, 1, 0, DRAWOP_DRAW, &red);
    draw_rows(v, 2, 4);
    content = pdftest::bytes(v->exportdoc->pdf->content);
    ASSERT_EQ(pdf_end_page(v), 1);
    mem_free(red.runs);
    v->currules = nullptr;
    // The red run's colour, then black again for the rest; the ASCII in the single-byte font.
    EXPECT_NE(content.find("1 0 0 rg\n"), std::string::npos) << content;
    EXPECT_NE(content.find("0 0 0 rg\n"), std::string::npos) << content;
    EXPECT_NE(content.find("(ABC)Tj\n"), std::string::npos) << content;
    // The table's cells draw their rules as stroked one-point lines.
    EXPECT_NE(content.find("RG\n1 w [] 0 d "), std::string::npos) << content;
    EXPECT_NE(content.find(" l S\n"), std::string::npos) << content;
    finish(v, "r.pdf");
    EXPECT_EQ(pdftest::run("qpdf --check " + path + " >/dev/null 2>&1"), 0) << tool("qpdf --check");
    std::string text;
    pdftest::run("pdftotext -enc UTF-8 " + path + " - 2>/dev/null", &text);
    EXPECT_NE(text.find("赤い文字とABC"), std::string::npos) << text;
    EXPECT_NE(text.find("表"), std::string::npos) << text;
    // Poppler reads every page's resources without a complaint (an unused font slot once
    // named object 0).
    EXPECT_EQ(tool("pdftotext -enc UTF-8"), "");
}

TEST_F(ExportPdf, AVerticalViewExportsItsColumns) {
    if (!pdftest::have("qpdf") || !pdftest::have("pdftotext")) GTEST_SKIP();
    HVIEW v = export_view(drawtest::sjis("第12回の縦書き\n次の列とABC\n"), true);
    ASSERT_EQ(rows(v), 3);
    ASSERT_EQ(pdf_page_begin(v), 1);
    draw_rows(v, 1, 2);
    content = pdftest::bytes(v->exportdoc->pdf->content);
    ASSERT_EQ(pdf_end_page(v), 1);
    EXPECT_NE(content.find("/Fn 10.5 Tf"), std::string::npos) << content;
    EXPECT_NE(content.find("(12)Tj\n"), std::string::npos) << content;
    EXPECT_NE(content.find("q 0 -1 1 0 "), std::string::npos) << content;  // ABC turned
    finish(v, "vr.pdf");
    EXPECT_EQ(pdftest::run("qpdf --check " + path + " >/dev/null 2>&1"), 0) << tool("qpdf --check");
    std::string text;
    pdftest::run("pdftotext -enc UTF-8 " + path + " - 2>/dev/null", &text);
    for (const char* s : {"第", "回の縦書き", "次の列と", "ABC"}) EXPECT_NE(text.find(s), std::string::npos) << s << " in " << text;
}
