// The renderer drawing a headless view's rows into the page writer: what reaches the page's
// content text while the view's PDF output context is set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "text/path.h"
#include "text/recfield.h"
#include "draw/drawhead.h"
#include "draw/drawmarks.h"
#include "draw/drawrun.h"
#include "draw/drawtag.h"
#include "host/ime.h"
#include "ime/ime.h"
#include "draw/headstyle.h"
#include "markup/styletype.h"
#include "markup/textstyle.h"
#include "platform/headless.h"
#include "settings/cfg.h"
#include "text/linetab.h"
#include "view/font.h"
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
    HVIEW v = export_view(drawtest::sjis("赤い文字とABC\n┏表\t┳欄\t┓\n┗　\t┻　\t┛\n"));
    v->frameline = 1;
    v->rulecolor = 0x0000FF;
    ASSERT_EQ(rows(v), 4);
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
    win = v->hwnd;
    paintWith([&](HWND dc) {
        v->paintdc = dc;
        for (int64_t n = 1; n <= 3; n++) {
            v->drawtop = int32_t(n - 1) * v->linepitch;
            v->drawheight = v->linepitch;
            op(v, n, DRAWOP_DRAW, 0, n == 1 ? &red : nullptr);
        }
        v->paintdc = nullptr;
    });
    content = pdftest::bytes(v->exportdoc->pdf->content);
    ASSERT_EQ(pdf_end_page(v), 1);
    mem_free(red.runs);
    v->currules = nullptr;
    // The red run's colour, then black again for the rest; the ASCII in the single-byte font.
    EXPECT_NE(content.find("1 0 0 rg\n"), std::string::npos) << content;
    EXPECT_NE(content.find("0 0 0 rg\n"), std::string::npos) << content;
    EXPECT_NE(content.find("(ABC)Tj\n"), std::string::npos) << content;
    // The table's cells draw their heavy rules as black 1.5-point strokes (pages keep their
    // rules black), and no frame character goes out as text.
    EXPECT_GE(count_of(content, "0 0 0 RG\n1.5 w [] 0 d "), 8u) << content;
    EXPECT_NE(content.find(" l S\n"), std::string::npos) << content;
    for (const char* frame : {"250f", "2533", "2513", "2517", "253b", "251b"}) EXPECT_EQ(content.find(frame), std::string::npos) << frame << content;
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

namespace {

// Hand-made readings and marks for paragraph 1, as the analysis would hand them out.
std::vector<WORDSEG> g_marks;
int marks_source(HVIEW, int64_t para, int64_t start, SEGRECORD* out) {
    if (para != 1) return 0;
    *out = SEGRECORD{nullptr, 0, g_marks.data(), int32_t(g_marks.size()), nullptr, 0, start, 0};
    return 1;
}
WORDSEG mark(uint16_t start, uint16_t flags, uint8_t kind, uint8_t readlen, uint32_t arg, uint16_t readofs = 0) {
    WORDSEG e;
    seg_set(&e, start, flags, kind, readlen, arg, readofs);
    return e;
}

std::string pdftext(const std::string& path) {
    std::string text;
    pdftest::run("pdftotext -enc UTF-8 " + path + " - 2>/dev/null", &text);
    return text;
}

// The sizes of the fonts chosen before each occurrence of the string in a page's content.
std::vector<double> sizes_before(const std::string& s, const std::string& w) {
    std::vector<double> out;
    for (size_t i = s.find(w); i != std::string::npos; i = s.find(w, i + 1)) {
        const size_t tf = s.rfind(" Tf", i);
        if (tf == std::string::npos) continue;
        const size_t sp = s.rfind(' ', tf - 1);
        out.push_back(atof(s.c_str() + sp + 1));
    }
    return out;
}

}  // namespace

// Ruby readings and emphasis marks go out by the marks pass as their own small text, and the
// mark lines as filled boxes; both directions, through the whole export.
TEST_F(ExportPdf, ReadingsAndEmphasisMarksReachThePage) {
    if (!pdftest::have("qpdf") || !pdftest::have("pdftotext")) GTEST_SKIP();
    SEGSOURCE keep = draw_segment_source;
    draw_segment_source = marks_source;
    // 漢字 (0-3) read かんじ (4-9), a dot over と (10), a line over い (12).
    g_marks = {mark(0, SEGF_READING, SEGK_WORD, 6, 4, 4), mark(10, 0, SEGK_EMPHASIS, 0, EMPH_DOT),
               mark(12, 0, SEGK_EMPHASIS, 0, EMPH_LINE)};
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        HVIEW v = export_view(drawtest::sjis("漢字かんじとい\n"), vertical);
        text_linetabinit(v->text);
        ASSERT_EQ(rows(v), 2);
        ASSERT_EQ(pdf_page_begin(v), 1);
        // The row 20 points in, leaving its readings room on the page.
        win = v->hwnd;
        paintWith([&](HWND dc) {
            v->paintdc = dc;
            for (int code : {DRAWOP_DRAW, DRAWOP_MARKS}) {
                v->drawtop = 2400;
                v->drawheight = v->linepitch;
                op(v, 1, code, 0);
            }
            v->paintdc = nullptr;
        });
        content = pdftest::bytes(v->exportdoc->pdf->content);
        ASSERT_EQ(pdf_end_page(v), 1);
        // The reading alone, at half the base's size; the dot in its own text, smaller still.
        const std::vector<double> reading = sizes_before(content, "<304b30933058>Tj");
        ASSERT_EQ(reading.size(), 1u) << content;
        EXPECT_NEAR(reading[0], 10.5 / 2, 0.6) << content;
        const std::vector<double> dot = sizes_before(content, "<25cf>Tj");
        ASSERT_EQ(dot.size(), 1u) << content;
        EXPECT_LT(dot[0], 10.5) << content;
        // The line over い: one stroke after the texts.
        EXPECT_EQ(count_of(content, " l S\n"), 1u) << content;
        EXPECT_GT(content.find(" l S\n"), content.find("<25cf>Tj")) << content;
        EXPECT_EQ(count_of(content, "BT\n"), count_of(content, "ET\n")) << content;
        finish(v, vertical ? "mv.pdf" : "mh.pdf");
        EXPECT_EQ(pdftest::run("qpdf --check " + path + " >/dev/null 2>&1"), 0) << tool("qpdf --check");
        const std::string text = pdftext(path);
        EXPECT_NE(text.find("漢字"), std::string::npos) << text;
        EXPECT_NE(text.find("●"), std::string::npos) << text;
        EXPECT_GE(count_of(text, "か"), 2u) << text;  // the base line's かんじ and the reading's
        EXPECT_EQ(tool("pdftotext -enc UTF-8"), "");
    }
    g_marks.clear();
    draw_segment_source = keep;
}

// A heading row's band is a filled box of the band's colour beside the heading's text.
TEST_F(ExportPdf, AHeadingBandReachesThePage) {
    if (!pdftest::have("qpdf")) GTEST_SKIP();
    HEADSTYLE style{};
    style.nitems = 1;
    style.items[0].side = HISIDE_LEFT;
    style.items[0].style = HIS_BAND;
    style.items[0].offset = -600;
    style.items[0].width = 400;
    style.items[0].color = 0x00FF00;  // green
    const HEADSTYLE* table[6] = {&style, nullptr, nullptr, nullptr, nullptr, nullptr};
    HVIEW v = export_view(drawtest::sjis(".見出し\n本文\n"));
    v->headstyles = table;
    v->printlayout = 1;
    v->curfont = v->measurefont;
    ASSERT_TRUE(draw_head_font(v, 1, &style));
    view_layout_reset(v);
    ASSERT_EQ(rows(v), 3);
    ASSERT_EQ(pdf_page_begin(v), 1);
    const DISPLINE head = *view_line(v, 1, 0);
    draw_rows(v, 1, 1, 1200 * v->unitscale, DRAWOP_DRAW, &head);
    content = pdftest::bytes(v->exportdoc->pdf->content);
    ASSERT_EQ(pdf_end_page(v), 1);
    v->headstyles = nullptr;
    // Stroke and fill green, one box 400 units (3.33 pt) wide ending 200 units before the text.
    const size_t band = content.find("0 1 0 RG\n0 1 0 rg\n");
    ASSERT_NE(band, std::string::npos) << content;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_EQ(sscanf(content.c_str() + content.find('\n', content.find("rg\n", band)) + 1, "%lf %lf m %*f %*f l %lf %lf", &x1, &y1, &x2, &y2), 4)
        << content;
    EXPECT_NEAR(x2 - x1, 400 / 120.0, 0.02) << content;
    EXPECT_NEAR(x1, 600 / 120.0, 0.02) << content;
    EXPECT_NE(content.find("<898b51fa3057>Tj"), std::string::npos) << content;
    finish(v, "hb.pdf");
    EXPECT_EQ(pdftest::run("qpdf --check " + path + " >/dev/null 2>&1"), 0) << tool("qpdf --check");
}

// Underlined text goes out as its text and a stroke in its colour under it: the whole run, or
// its first character only; the run's pending rules likewise.
TEST_F(RenderPdf, UnderlinesAreStrokesUnderTheirText) {
    HVIEW v = pdf_view(drawtest::sjis("x\n"));
    ASSERT_EQ(pdf_page_begin(v), 1);
    for (uint32_t kind : {1u, 2u}) {
        SCOPED_TRACE(kind);
        win = v->hwnd;
        const size_t from = pdftest::bytes(pdf->pdf->content).size();
        paintWith([&](HWND dc) {
            v->paintdc = dc;
            v->drawtop = 0;
            v->drawheight = v->linepitch;
            v->rd.drawing = 1;
            v->rd.underl = kind;
            SetTextColor(dc, 0xFF0000);
            draw_text(v, 0, drawtest::sjis("下線").c_str(), 4);
            v->rd.underl = 0;
            v->rd.drawing = 0;
            v->paintdc = nullptr;
        });
        const std::string s = page().substr(from);
        EXPECT_NE(s.find("<4e0b7dda>Tj"), std::string::npos) << s;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        const size_t l = s.find("0 0 1 RG\n");
        ASSERT_NE(l, std::string::npos) << s;
        ASSERT_EQ(sscanf(s.c_str() + l + 9, "%*d w [] 0 d %lf %lf m %lf %lf l S", &x1, &y1, &x2, &y2), 4) << s;
        EXPECT_EQ(y1, y2);
        EXPECT_NEAR(x2 - x1, kind == 1 ? 21.0 : 10.5, 0.6) << s;  // two full-width characters, or one
    }
    v->rd.underl = 1;
    const size_t from = pdftest::bytes(pdf->pdf->content).size();
    draw_run_rules(v, 0, 1260 * v->unitscale);
    v->rd.underl = 0;
    const std::string s = page().substr(from);
    EXPECT_NE(s.find(" l S\n"), std::string::npos) << s;
}

namespace {

// Quoted picture names in the text are image links, as in the editor's own texts.
class ExportImagePdf : public ExportPdf {
protected:
    std::string dir, png;
    void SetUp() override {
        ExportPdf::SetUp();
        layout_set_tag_proc(nullptr);
        char tmpl[] = "/tmp/vvpdfimgXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        png = dir + "/pic.png";
        ASSERT_EQ(std::system(("convert -size 40x30 xc:'#3366CC' PNG24:" + png + " 2>/dev/null").c_str()), 0);
        pf::headless()->setHome(dir);
        pf::headless()->setSupport(dir + "/support");
        path_cleanup();
        cfg_cleanup();
        ASSERT_TRUE(style_ext_lists_set(nullptr, ".png"));
        style_ext_caches_expire();  // the lists are read again only every minute
    }
    void TearDown() override {
        ExportPdf::TearDown();
        path_cleanup();
        cfg_cleanup();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
};

}  // namespace

// A row holding a picture places it as an image of the page at its bitmap's size, in both
// directions; poppler finds one image of 40 x 30 pixels.
TEST_F(ExportImagePdf, AnImageLineReachesThePage) {
    if (!pdftest::have("qpdf") || !pdftest::have("pdfimages") || !pdftest::have("convert")) GTEST_SKIP();
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        HVIEW v = export_view("ab\"" + png + "\"cd\nnext\n", vertical);
        v->text->style->flags = STYLEF_FILELINKS;
        v->markup = 1;
        view_layout_reset(v);
        ASSERT_EQ(rows(v), 3);
        const DISPLINE* r = view_line(v, 1, 0);
        ASSERT_TRUE(r);
        EXPECT_GT(r->height, view_line(v, 2, 0)->height);
        ASSERT_EQ(pdf_page_begin(v), 1);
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
        content = pdftest::bytes(v->exportdoc->pdf->content);
        ASSERT_EQ(pdf_end_page(v), 1);
        EXPECT_EQ(count_of(content, " Do Q\n"), 1u) << content;
        EXPECT_NE(content.find("(ab)Tj"), std::string::npos) << content;
        EXPECT_NE(content.find("(cd)Tj"), std::string::npos) << content;
        finish(v, vertical ? "iv.pdf" : "ih.pdf");
        EXPECT_EQ(pdftest::run("qpdf --check " + path + " >/dev/null 2>&1"), 0) << tool("qpdf --check");
        const std::string list = tool("pdfimages -list");
        EXPECT_NE(list.find("image      40    30"), std::string::npos) << list;
    }
}
