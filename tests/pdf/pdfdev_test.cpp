// The PDF output device driven with the messages a macro sends it: pages that qpdf checks and
// poppler reads (size, fonts, text, a rendering), the message tables' answers, and pages copied
// into the objects of a template document.
#include "pdf/pdfdev.h"

#include <gtest/gtest.h>

#include <string>

#include "base/cfgfixture.h"
#include "text/recfield.h"
#include "pdf/pdf.h"
#include "pdftestutil.h"
#include "text/text.h"
#include "text/tobj.h"
#include "ui/window.h"

using namespace pdftest;

namespace {

class PdfDev : public TempConfigTest {
protected:
    HTEXT dev = nullptr;
    void SetUp() override {
        TempConfigTest::SetUp();
        dev = tobj_create(TK_PDF);
        ASSERT_TRUE(dev);
    }
    void TearDown() override {
        text_free(dev);
        TempConfigTest::TearDown();
    }
    intptr_t cmd(uint32_t id, intptr_t arg = 0) { return tobj_send(dev, TM_COMMAND, id, arg); }
    intptr_t seti(uint32_t id, intptr_t v) { return tobj_send(dev, TM_SETINT, id, v); }
    intptr_t geti(uint32_t id) { return tobj_send(dev, TM_GETINT, id, 0); }
    intptr_t sets(uint32_t id, const char* s) { return tobj_send(dev, TM_SETSTR, id, reinterpret_cast<intptr_t>(s)); }
    // One page: a line and Japanese text in Gothic 10.5 pt, written to a file.
    std::string write(const char* name, bool vertical = false, intptr_t paper = 0, intptr_t rotation = 0) {
        std::string path = (root / name).string();
        EXPECT_EQ(cmd(PDFD_BEGIN), 1);
        if (paper) EXPECT_EQ(seti(PDFD_PAPER, paper), paper);
        EXPECT_EQ(cmd(PDFD_PAGE), 1);
        if (rotation) EXPECT_EQ(seti(PDFD_ROTATION, rotation), 1);
        if (vertical) EXPECT_EQ(seti(PDFD_VERTICAL, 1), 1);
        EXPECT_EQ(seti(PDFD_FAMILY, PDFD_GOTHIC), 0);
        EXPECT_EQ(seti(PDFD_SIZE, 105), 105);
        EXPECT_EQ(seti(PDFD_STROKE, 0x0000FF), 0x0000FF);
        EXPECT_EQ(seti(PDFD_WIDTH, 5), 5);
        seti(PDFD_PENX, 200);
        seti(PDFD_PENY, 300);
        seti(PDFD_ENDX, 1800);
        seti(PDFD_ENDY, 300);
        EXPECT_EQ(cmd(PDFD_LINE), 1);
        seti(PDFD_PENX, 200);
        seti(PDFD_PENY, 400);
        EXPECT_EQ(sets(PDFD_DRAWTEXT, "\x93\xFA\x96{\x8C\xEA\x82\xCC\x8Fo\x97\xCD"), 1);  // 日本語の出力
        EXPECT_GT(geti(PDFD_PENX), 200);
        EXPECT_EQ(cmd(PDFD_ENDPAGE, 0), 1);
        EXPECT_EQ(sets(PDFD_PATH, path.c_str()), 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(tobj_send(dev, TM_GETSTR, PDFD_PATH, 0))), path);
        EXPECT_EQ(cmd(PDFD_FINISH), 1);
        if (const char* keep = getenv("VV_KEEP_PDF")) run("cp '" + path + "' '" + keep + "/" + name + "'");
        return path;
    }
};

TEST_F(PdfDev, APageThatPopplerReads) {
    std::string path = write("page.pdf");
    std::string out;
    ASSERT_EQ(run("qpdf --check '" + path + "'", &out), 0) << out;
    ASSERT_EQ(run("pdfinfo '" + path + "'", &out), 0);
    EXPECT_NE(out.find("Pages:           1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("595.55 x 841.6 pts (A4)"), std::string::npos) << out;
    ASSERT_EQ(run("pdffonts '" + path + "'", &out), 0);
    EXPECT_NE(out.find("Type 0"), std::string::npos) << out;
    ASSERT_EQ(run("pdftotext -enc UTF-8 '" + path + "' -", &out), 0);
    EXPECT_NE(out.find("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE5\x87\xBA\xE5\x8A\x9B"), std::string::npos)
        << out;
    ASSERT_EQ(run("pdftoppm -r 60 -png -singlefile '" + path + "' '" + (root / "page").string() + "'", &out), 0);
    EXPECT_GT(slurp((root / "page.png").string()).size(), 1000u);
    if (const char* keep = getenv("VV_KEEP_PAGE")) run("cp '" + (root / "page.png").string() + "' '" + keep + "'");
    const std::string pdf = slurp(path);
    EXPECT_NE(pdf.find(" m "), std::string::npos);
    EXPECT_NE(pdf.find(" l S\n"), std::string::npos);
    EXPECT_NE(pdf.find("0.5 w "), std::string::npos);
}

TEST_F(PdfDev, VerticalRotatedAndLandscapePages) {
    const struct {
        const char* name;
        bool vertical;
        intptr_t paper, rotation;
        const char* size;
    } cases[] = {
        {"vert.pdf", true, 0, 0, "595.55 x 841.6 pts"},
        {"land.pdf", false, 2424, 0, "841.6 x 595.55 pts"},
        {"rot.pdf", false, 2424, 90, "841.6 x 595.55 pts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text_free(dev);
        dev = tobj_create(TK_PDF);
        std::string path = write(c.name, c.vertical, c.paper, c.rotation);
        std::string out;
        ASSERT_EQ(run("qpdf --check '" + path + "'", &out), 0) << out;
        ASSERT_EQ(run("pdfinfo '" + path + "'", &out), 0);
        EXPECT_NE(out.find(c.size), std::string::npos) << out;
        ASSERT_EQ(run("pdftotext -enc UTF-8 '" + path + "' -", &out), 0);
        EXPECT_NE(out.find("\xE6\x97\xA5"), std::string::npos) << out;
    }
}

TEST_F(PdfDev, MessageTables) {
    EXPECT_EQ(cmd(PDFD_IN, 254), 8640);
    EXPECT_EQ(geti(PDFD_PAGEW), 2100);  // A4 at creation, truncated both ways
    EXPECT_EQ(geti(PDFD_PAGEH), 2968);
    EXPECT_EQ(cmd(PDFD_INFROMBOTTOM, 0), pdf_dev_in(2969));
    // Paper sizes; another value keeps the size and gives 0.
    const struct {
        intptr_t paper, w, h;
    } papers[] = {{103, 2570, 3640}, {2424, 2969, 2101}, {3720, 3640, 2570}, {67, 2101, 2969}};
    for (const auto& p : papers) {
        EXPECT_EQ(seti(PDFD_PAPER, p.paper), p.paper);
        EXPECT_EQ(geti(PDFD_PAGEW), pdf_dev_out(pdf_dev_in(p.w)));
        EXPECT_EQ(geti(PDFD_PAGEH), pdf_dev_out(pdf_dev_in(p.h)));
    }
    EXPECT_EQ(seti(PDFD_PAPER, 12345), 0);
    EXPECT_EQ(geti(PDFD_PAGEW), pdf_dev_out(pdf_dev_in(2101)));
    // Family: another value keeps the font.
    EXPECT_EQ(seti(PDFD_FAMILY, 999), 0);
    EXPECT_EQ(seti(PDFD_SIZE, 254), 254);
    EXPECT_EQ(geti(PDFD_SIZE), 254);
    EXPECT_EQ(geti(PDFD_POINTS), 72);
    // A macro's huge length is clamped, not overflowed.
    EXPECT_EQ(seti(PDFD_PENX, 1000000000), 1000000000);
    EXPECT_EQ(geti(PDFD_PENX), pdf_dev_out(INT32_MAX));
    EXPECT_EQ(pdf_dev_in(-1000000000000LL), INT32_MIN);
    EXPECT_EQ(geti(777), 0);
    EXPECT_EQ(seti(777, 1), 0);
    EXPECT_EQ(tobj_send(dev, TM_GETSTR, 777, 0), 0);
    // Measuring without a current text, and three letters in Mincho 12 pt: 63.
    EXPECT_EQ(cmd(PDFD_MEASURE), 0);
    ASSERT_EQ(cmd(PDFD_BEGIN), 1);
    ASSERT_EQ(cmd(PDFD_PAGE), 1);
    EXPECT_NE(tobj_send(dev, TM_GETTEXT, PDFD_CONTENT, 0), 0);
    EXPECT_NE(tobj_send(dev, TM_GETTEXT, PDFD_VIEWTEXT, 0), 0);
    EXPECT_EQ(sets(PDFD_TEXT, "abc\tignored"), 1);
    EXPECT_EQ(cmd(PDFD_MEASURE), 63);
    EXPECT_EQ(geti(PDFD_PENX), 0);  // measuring leaves the pen
    EXPECT_EQ(sets(PDFD_MEASURETEXT, "abc"), 63);
    EXPECT_EQ(cmd(PDFD_DRAW), 1);
    EXPECT_EQ(geti(PDFD_PENX), 63);
    EXPECT_EQ(cmd(PDFD_ENDPAGE, 0), 1);
    // Destroyed with the export open: nothing is written.
}

TEST_F(PdfDev, PagesIntoATemplate) {
    // The template: a document the export wrote, with one page.
    std::string first = write("template.pdf");
    text_free(dev);
    dev = tobj_create(TK_PDF);
    ASSERT_TRUE(dev);
    EXPECT_EQ(sets(PDFD_TEMPLATE, (root / "missing.pdf").c_str()), 0);
    ASSERT_EQ(sets(PDFD_TEMPLATE, first.c_str()), 1);
    // The page's content object in the template: the one "/Contents" names.
    const std::string tpl = slurp(first);
    size_t c = tpl.find("/Contents ");
    ASSERT_NE(c, std::string::npos);
    int obj = std::atoi(tpl.c_str() + c + 10);
    ASSERT_GT(obj, 0);

    ASSERT_EQ(cmd(PDFD_BEGIN), 1);
    ASSERT_EQ(seti(PDFD_NAMED, 1), 1);
    ASSERT_EQ(cmd(PDFD_PAGE), 1);
    seti(PDFD_PENX, 300);
    seti(PDFD_PENY, 300);
    ASSERT_EQ(sets(PDFD_DRAWTEXT, "Template page"), 1);
    win_trace_clear();
    EXPECT_EQ(cmd(PDFD_ENDPAGE, obj), 1);
    const std::string trace = win_trace_contents();
    EXPECT_EQ(trace.rfind(std::to_string(obj) + ": /Font << /F", 0), 0u) << trace;
    EXPECT_NE(trace.find("qk "), std::string::npos) << trace;
    EXPECT_NE(trace.find(">>\n"), std::string::npos) << trace;
    EXPECT_EQ(cmd(PDFD_ENDPAGE, 0), 1);  // no copy for 0
    EXPECT_EQ(win_trace_contents(), trace);
    EXPECT_EQ(cmd(PDFD_FINISH), 1);
    text_free(dev);
    dev = nullptr;
    std::string out;
    ASSERT_EQ(run("qpdf --check '" + first + "'", &out), 0) << out;
    // The object holds the new page; the old page's text is gone. Its names are the trace's
    // fonts, which the macro puts into the template page's resources.
    const std::string now = slurp(first);
    EXPECT_NE(now.find("(Template page)Tj"), std::string::npos) << now;
    EXPECT_EQ(now.find("<65e5672c"), std::string::npos);
    EXPECT_NE(now.find("/F25qk"), std::string::npos);
}

// Pages that end with any operator, and a macro's extreme sizes and places: qpdf checks every
// stream without recovering anything, and nothing overflows on the way.
TEST_F(PdfDev, ExtremeValuesAndLastOperatorsGiveSoundStreams) {
    const struct {
        const char* name;
        intptr_t size, penx, width;
    } cases[] = {
        {"width-last.pdf", 105, 200, 5},
        {"huge-font.pdf", 2000000000, 200, 5},
        {"clamped-pen.pdf", 105, 1000000000, 5},
        {"far-pen.pdf", 105, INT64_MAX / 2, 5},
        {"huge-width.pdf", 105, 200, INTPTR_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text_free(dev);
        dev = tobj_create(TK_PDF);
        ASSERT_TRUE(dev);
        const std::string path = (root / c.name).string();
        ASSERT_EQ(cmd(PDFD_BEGIN), 1);
        ASSERT_EQ(cmd(PDFD_PAGE), 1);
        EXPECT_EQ(seti(PDFD_SIZE, c.size), c.size);
        seti(PDFD_PENX, c.penx);
        seti(PDFD_PENY, 400);
        EXPECT_EQ(sets(PDFD_DRAWTEXT, "ab\x93\xFA"), 1);  // ab日
        EXPECT_GE(sets(PDFD_MEASURETEXT, "abc"), 0);
        EXPECT_EQ(seti(PDFD_WIDTH, c.width), c.width);  // the page's last operator
        EXPECT_EQ(cmd(PDFD_ENDPAGE, 0), 1);
        EXPECT_EQ(sets(PDFD_PATH, path.c_str()), 1);
        EXPECT_EQ(cmd(PDFD_FINISH), 1);
        const std::string pdf = slurp(path);
        EXPECT_EQ(pdf.find(" w endstream"), std::string::npos);
        std::string out;
        EXPECT_EQ(run("qpdf --check '" + path + "' 2>&1", &out), 0) << out;
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    }
    EXPECT_EQ(pdf_dev_in(INT64_MAX), INT32_MAX);
    EXPECT_EQ(pdf_dev_in(INT64_MIN), INT32_MIN);
    EXPECT_EQ(pdf_dev_out(INT64_MAX), INT32_MAX);
    EXPECT_EQ(seti(PDFD_PAGEW, -5), -5);
    EXPECT_EQ(geti(PDFD_PAGEW), 0) << "a page side is never negative";
}

}  // namespace
