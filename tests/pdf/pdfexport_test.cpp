// The export lifecycle: output names and their questions, own outputs, exports into an existing
// document, split names, and the files checked by qpdf.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cfgfixture.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "frame/frameload.h"
#include "host/gdi.h"
#include "pdf/pdf.h"
#include "pdf/pdfexport.h"
#include "pdf/pdfpage.h"
#include "pdf/pdfstr.h"
#include "pdftestutil.h"
#include "platform/headless.h"
#include "text/save.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/msgbox.h"
#include "view/dizaro.h"

using namespace pdftest;

namespace {

class PdfExport : public TempConfigTest {
protected:
    HVIEW v = nullptr;
    int dc = 0;
    std::vector<std::string> boxes;
    std::vector<std::string>* saved = nullptr;

    void SetUp() override {
        TempConfigTest::SetUp();
        saved = msgbox_capture(&boxes);
        v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->unitscale = 1;
        v->pdfdc = &dc;
        v->rd.paperw = 71466;
        v->rd.paperh = 100992;
    }
    void TearDown() override {
        mem_free(v);
        msgbox_capture(saved);
        TempConfigTest::TearDown();
    }
    // A text file of the test folder, loaded.
    HTEXT textFile(const char* name, const std::string& body) {
        std::string f = (root / name).string();
        spill(f, body);
        HTEXT t = text_newdoc();
        EXPECT_EQ(frame_load_file(t, f.c_str(), 0, nullptr), 1);
        return t;
    }
    // Exports the source with pages lines each, through options (null: none).
    void exportPages(HTEXT source, HTEXT into, int pages, HTEXT options) {
        v->text = source;
        ASSERT_EQ(pdf_export_begin(v, into), 1);
        for (int p = 0; p < pages; p++) {
            pdf_page_begin(v);
            pdf_draw_line(v, 1200, 1200 * (p + 1), 6000, 1200 * (p + 1), 0, 0);
            pdf_end_page(v);
        }
        ASSERT_EQ(pdf_finish_doc(v, options), 1);
        EXPECT_EQ(v->exportdoc, nullptr);
        v->text = nullptr;
    }
    void expectChecked(const std::string& f) {
        std::string out;
        EXPECT_EQ(run("qpdf --check " + f + " 2>&1", &out), 0) << out;
    }
};

TEST_F(PdfExport, ATextFileGoesBesideItselfAndItsOwnOutputIsOverwrittenWithoutAsking) {
    if (!have("qpdf")) GTEST_SKIP();
    HTEXT a = textFile("a.txt", "first\nsecond\n");
    const std::string out = (root / "a.txt.pdf").string();
    exportPages(a, nullptr, 2, nullptr);
    EXPECT_TRUE(boxes.empty());
    expectChecked(out);
    std::string file = slurp(out);
    EXPECT_NE(file.find("\n%QKSRC: a.txt\n"), std::string::npos) << file.substr(0, 80);
    const size_t main = file.find("/fn_sys (.main.txt)");
    ASSERT_NE(main, std::string::npos);
    EXPECT_NE(file.find("stream\nfirst\r\nsecond\r\n\nendstream", main), std::string::npos);
    EXPECT_TRUE(pdf_is_own_output(out.c_str(), a));

    // Again with three pages: its own output, overwritten without a question.
    exportPages(a, nullptr, 3, nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(slurp(out).find("/Count 3"), std::string::npos);
    expectChecked(out);

    // One made from another text is asked about; declining keeps its bytes.
    HTEXT b = textFile("b.txt", "other\n");
    HTEXT opt = text_new();
    rec_settext(opt, PDFX_PATH, out.c_str());
    exportPages(b, nullptr, 1, opt);
    text_free(opt);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(pdf_is_own_output(out.c_str(), a));
    const std::string before = slurp(out);
    exportPages(a, nullptr, 1, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].find("\x8F\x6F\x97\xCD\x90\xE6"), 0u);  // 出力先
    EXPECT_NE(boxes[0].find(out), std::string::npos);
    EXPECT_EQ(slurp(out), before);
    EXPECT_FALSE(pdf_is_own_output((root / "none.pdf").string().c_str(), a));
    EXPECT_EQ(pdf_output_name(nullptr), nullptr);
    text_free(a);
    text_free(b);
}

TEST_F(PdfExport, OptionsChooseTheEmbeddingAndTheOpener) {
    if (!have("qpdf")) GTEST_SKIP();
    HTEXT a = textFile("c.txt", "body\n");
    const std::string out = (root / "out.pdf").string();
    HTEXT opt = text_new();
    rec_settext(opt, PDFX_PATH, out.c_str());
    rec_setint(opt, PDFX_NOEMBED, 1);
    rec_setint(opt, PDFX_OPEN, 1);
    const size_t opened = pf::headless()->opened().size();
    exportPages(a, nullptr, 1, opt);
    EXPECT_EQ(slurp(out).find("/fn_sys (.main.txt)"), std::string::npos);
    EXPECT_EQ(pf::headless()->opened().size(), opened + 1);
    expectChecked(out);

    // Both options given: embedded. A template saves nothing.
    rec_setint(opt, PDFX_EMBED, 1);
    rec_setint(opt, PDFX_OPEN, 0);
    exportPages(a, nullptr, 1, opt);
    EXPECT_NE(slurp(out).find("/fn_sys (.main.txt)"), std::string::npos);
    const std::string before = slurp(out);
    rec_setint(opt, PDFX_TEMPLATE, 1);
    exportPages(a, nullptr, 2, opt);
    EXPECT_EQ(slurp(out), before);
    // A path that cannot be written is reported.
    rec_delete(opt, PDFX_TEMPLATE);
    rec_settext(opt, PDFX_PATH, (root / "no" / "such" / "x.pdf").string().c_str());
    exportPages(a, nullptr, 1, opt);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].find("PDF\x8F\x6F\x97\xCD\x82\xC9\x8E\xB8\x94\x73"), 0u);  // PDF出力に失敗
    text_free(opt);
    text_free(a);
}

TEST_F(PdfExport, ReexportingIntoADocumentReplacesItsPages) {
    if (!have("qpdf")) GTEST_SKIP();
    const std::string f = (root / "book.pdf").string();
    HTEXT made = text_newdoc();
    ASSERT_EQ(tobj_command(made, TC_PDF), 1);
    ASSERT_EQ(text_saveas(made, f.c_str()), 1);
    text_free(made);
    HTEXT doc = text_newdoc();
    ASSERT_EQ(frame_load_file(doc, f.c_str(), 0, nullptr), 1);
    ASSERT_NE(doc->pdf, nullptr);

    exportPages(doc, doc, 3, nullptr);
    std::string file = slurp(f);
    EXPECT_NE(file.find("/Count 3"), std::string::npos);
    expectChecked(f);
    exportPages(doc, doc, 1, nullptr);
    file = slurp(f);
    expectChecked(f);
    EXPECT_NE(file.find("/Count 1\n"), std::string::npos);
    EXPECT_EQ(file.find("/fn_page (.page.2)"), std::string::npos);
    size_t pages = 0;
    for (size_t at = file.find("/Type/Page\n"); at != std::string::npos; at = file.find("/Type/Page\n", at + 1)) pages++;
    EXPECT_EQ(pages, 1u);
    std::string info;
    if (have("pdfinfo")) {
        run("pdfinfo " + f, &info);
        EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    }
    text_free(doc);
}

TEST_F(PdfExport, AFigureOfASourceDocumentIsCopiedAndPlaced) {
    if (!have("qpdf")) GTEST_SKIP();
    HTEXT src = text_newdoc();
    ASSERT_EQ(tobj_command(src, TC_PDF), 1);
    // Rows from the bottom up, blue first: red, green; blue, grey 9.
    unsigned char px[2 * 2 * 4] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 9, 9, 9, 0};
    HBITMAP bm = mac_create_bitmap(2, 2, 1, 32, 8, px, sizeof px);
    HTEXT attrs = text_new();
    rec_settext(attrs, PDFA_FILE, "f.png");
    const int32_t stored = pdf_write_image(src, bm, attrs);
    ASSERT_GT(stored, 0);
    rec_setint(attrs, PDFA_OBJECT, stored);

    v->text = src;
    ASSERT_EQ(pdf_export_begin(v, nullptr), 1);
    EXPECT_TRUE(v->exportflags & PDFX_COPIED);
    HTEXT doc = v->exportdoc;
    ASSERT_EQ(pdf_find_figure(doc, "f.png"), 1);
    const int32_t copy = doc->pdf->lookup;
    pdf_page_begin(v);
    EXPECT_EQ(pdf_draw_image(v, 0, 0, bm, attrs), 1);
    EXPECT_NE(bytes(doc->pdf->content).find("/Im" + std::to_string(copy) + " Do Q\n"), std::string::npos);
    pdf_end_page(v);
    HTEXT opt = text_new();
    const std::string f = (root / "fig.pdf").string();
    rec_settext(opt, PDFX_PATH, f.c_str());
    pdf_finish_doc(v, opt);
    v->text = nullptr;
    expectChecked(f);
    std::string out;
    run("qpdf --show-object=" + std::to_string(copy) + " --filtered-stream-data " + f, &out);
    // Top-down, red first.
    EXPECT_EQ(out, std::string("\0\0\xFF\x09\x09\x09\xFF\0\0\0\xFF\0", 12));
    text_free(opt);
    text_free(attrs);
    DeleteObject(bm);
    text_free(src);
}

TEST_F(PdfExport, SplitNamesByPageSheetAndSection) {
    struct Case {
        int32_t page;
        int twoup;
        uint32_t section;
        const char* want;
    };
    const Case cases[] = {
        {3, 0, 943213586, "/d/out-p003-toc.pdf"},
        {3, 1, 943213586, "/d/out-p003_p004-toc.pdf"},
        {12, 0, 608162, "/d/out-p012.pdf"},
        {1, 0, 34038581, "/d/out-p001-tit.pdf"},
        {1, 0, 492179526, "/d/out-p001-hed.pdf"},
        {100, 0, 15775116, "/d/out-p100-idx.pdf"},
        {5, 0, 388717254, "/d/out-p005-ftr.pdf"},
    };
    for (const Case& c : cases) {
        HTEXT n = pdf_split_name("/d/out.pdf", c.page, c.twoup, c.section);
        EXPECT_EQ(bytes(n), c.want);
        text_free(n);
    }
    HTEXT n = pdf_split_name("/d.x/out", 2, 0, 0);
    EXPECT_EQ(bytes(n), "/d.x/out-p002.pdf");
    text_free(n);

    // Through the finish: one file per page, named by the writer's page number.
    if (!have("qpdf")) GTEST_SKIP();
    HTEXT a = textFile("s.txt", "split\n");
    HTEXT opt = text_new();
    rec_settext(opt, PDFX_PATH, (root / "s.pdf").string().c_str());
    v->pagesplit = 1;
    v->text = a;
    pdf_export_begin(v, nullptr);
    v->exportdoc->pdf->pageno = 3;
    pdf_page_begin(v);
    pdf_end_page(v);
    pdf_finish_doc(v, opt);
    v->text = nullptr;
    const std::string f = (root / "s-p003.pdf").string();
    expectChecked(f);
    EXPECT_EQ(slurp(f).find("/fn_sys (.main.txt)"), std::string::npos);
    text_free(opt);
    text_free(a);
}

}  // namespace
