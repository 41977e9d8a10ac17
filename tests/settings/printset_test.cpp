// Print settings of a view in a real frame: paper sizes into the record, the device-pixel
// conversions, the choice lists, the use-counted printer context with its metrics, the page
// laid out from the settings, and the enabling rules of the page-setup dialog.
#include <gtest/gtest.h>

#include <string>

#include "text/recfield.h"
#include "frame/framelist.h"
#include "frame/framequery.h"
#include "host/winmsg.h"
#include "settings/printset.h"
#include "text/text.h"
#include "printfixture.h"
#include "ui/proplist.h"
#include "view/dizaro.h"
#include "view/viewapply.h"
#include "view/viewwnd.h"

namespace {

std::string bytes_of(HTEXT t) {
    text_cstr(t);
    return std::string(t->buf, size_t(text_len(t)));
}

class PrintSet : public printtest::PrintFrameTest {
protected:
    const char* folder_tag() const override { return "pset"; }
    HVIEW open_doc(const std::string& bytes = "text\n") { return open_view(file("doc.txt", bytes)); }
};

TEST_F(PrintSet, PaperKindsWriteTheirSizeIntoTheRecord) {
    HVIEW v = open_doc();
    ASSERT_NE(v, nullptr);
    HTEXT r = print_settings(v);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(print_settings(v), r) << "cached";
    struct Case {
        int32_t kind, w, h;
    };
    const Case cases[] = {{13, 1820, 2570}, {9, 2101, 2969}, {1, 2159, 2794}, {5, 2159, 3556}, {77, 2101, 2969}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        print_set_paper(v, c.kind);
        EXPECT_EQ(rec_getfix100(r, PS_WIDTH), c.w);
        EXPECT_EQ(rec_getfix100(r, PS_HEIGHT), c.h);
    }
    EXPECT_EQ(rec_getstring(r, PS_WIDTH), "21.01") << "centimetres with two decimals";
    rec_setfix100(r, PS_WIDTH, 1000);
    print_set_paper(v, 0);
    EXPECT_EQ(rec_getfix100(r, PS_WIDTH), 1000) << "the custom kind keeps the entered size";
    print_settings_reset(v);
    EXPECT_EQ(v->printrec, nullptr);
}

TEST_F(PrintSet, ConversionsFollowTheResolution) {
    HVIEW v = open_doc();
    ASSERT_NE(v, nullptr);
    v->devres = 8640;
    EXPECT_EQ(print_px(v, 2101), 71467);
    EXPECT_EQ(print_px_to_mm10_trunc(v, 71467), 2100);
    EXPECT_EQ(print_px_to_mm10(v, 71467), 2101) << "a remainder above half rounds up";
    EXPECT_EQ(print_px_to_mm10(v, 34), 1);
    EXPECT_EQ(print_px_to_mm10(v, 17), 0);
    v->devres = 0;
    EXPECT_EQ(print_px_to_mm10(v, 123), 123);
    EXPECT_EQ(print_px_to_mm10_trunc(v, 123), 123);
    EXPECT_EQ(print_px(nullptr, 2101), 0);
    EXPECT_EQ(print_settings_int(nullptr, PS_PAPER), 0);
}

TEST_F(PrintSet, ChoiceListsAndTags) {
    HTEXT p = print_paper_list(), o = print_orient_list(), g = print_tag_list();
    EXPECT_EQ(bytes_of(p), "n:9\tA4\nn:13\tB5\nn:1\t\x83\x8C\x83^\x81[\nn:5\t\x83\x8A\x81[\x83K\x83\x8B\n"
                           "n:0\t\x83T\x83""C\x83Y\x82\xF0\x8Ew\x92\xE8\n");
    EXPECT_EQ(bytes_of(o), "n:1\t\x8F""c\x95\xFB\x8C\xFC\nn:2\t\x89\xA1\x95\xFB\x8C\xFC\n");
    EXPECT_EQ(bytes_of(g).substr(0, 29), "<filename>\n<fname>\n<fullname>");
    EXPECT_EQ(bytes_of(g).find("<sepa>"), std::string::npos);
    text_free(p);
    text_free(o);
    text_free(g);
}

TEST_F(PrintSet, ThePrinterContextIsUseCounted) {
    HVIEW v = open_doc();
    ASSERT_NE(v, nullptr);
    print_dc_acquire(v);
    print_dc_acquire(v);
    EXPECT_EQ(v->printdc, v->hwnd) << "no printer here: the screen stands in";
    EXPECT_TRUE(v->screenprinter);
    EXPECT_EQ(v->devres, 72);
    print_dc_release(v);
    EXPECT_EQ(v->printdc, v->hwnd) << "one release is not enough";
    print_dc_release(v);
    EXPECT_EQ(v->printdc, nullptr);
    EXPECT_EQ(v->dcuse, 0);
    print_dc_release(v);
    EXPECT_EQ(v->dcuse, 0) << "an extra release does nothing";

    v->pdfout = 1;
    print_dc_switch(v, 1);
    EXPECT_EQ(v->devres, 8640);
    EXPECT_EQ(v->devresy, 8640);
    EXPECT_GT(v->printstart, 0);
    print_dc_switch(v, 0);
    v->pdfout = 0;
}

TEST_F(PrintSet, APageIsLaidOutFromTheSettings) {
    HVIEW v = open_doc();
    ASSERT_NE(v, nullptr);
    HTEXT r = print_settings(v);
    ASSERT_NE(r, nullptr);
    rec_setint(r, PS_PAPER, 13);
    rec_setint(r, PS_ORIENT, 2);
    rec_setint(r, PS_LEFT, 20);
    rec_setint(r, PS_RIGHT, 20);
    rec_setint(r, PS_TOP, 20);
    rec_setint(r, PS_BOTTOM, 20);
    rec_setint(r, PS_LINEMODE, 2);
    v->pdfout = 1;
    print_dc_acquire(v);
    view_apply_settings(v, 0);
    EXPECT_EQ(v->rd.paperw, print_px(v, 2570)) << "landscape B5";
    EXPECT_EQ(v->rd.paperh, print_px(v, 1820));
    EXPECT_EQ(v->rd.printleft, print_px(v, 200));
    EXPECT_EQ(v->rd.leftmargin, 0) << "PDF pages take the margin into their x";
    EXPECT_EQ(v->wrapwidth, print_px(v, 2570) - 2 * print_px(v, 200));
    EXPECT_TRUE(v->rd.fixedlines);
    EXPECT_EQ(v->rd.linesperpage, (print_px(v, 1820) - 2 * print_px(v, 200)) / v->linepitch);
    print_dc_release(v);
    v->pdfout = 0;
}

TEST_F(PrintSet, SetupDialogEnablesItemsByTheRules) {
    HVIEW doc = open_doc();
    ASSERT_NE(doc, nullptr);
    const char* lines =
        "int\tPAPER\tp\t9\t\r\nstr\tPAPERX\tx\t\t\r\nstr\tPAPERY\ty\t\t\r\nint\tPRHEAD\th\t0\t\r\n"
        "int\tPRFOOT\tf\t1\t\r\nint\tSHEAD2\ts\t1\t\r\nstr\tHEADER\th1\t\t\r\nstr\tHEAD2\th2\t\t\r\n"
        "str\tFOOTER\tf1\t\t\r\nstr\tFOOT2\tf2\t\t\r\nint\tWIDTHA\tm\t2\t\r\nint\tWIDTH\tw\t80\t\r\n"
        "int\tHEIGHT\tl\t40\t\r\nint\tCLM\tc\t1\t\r\nint\tSPCCLM\tg\t10\t\r\n";
    HTEXT t = text_newstr(lines);
    HVIEW list = view_create(t, doc->hwnd, 0, 0, 0);
    text_free(t);
    ASSERT_NE(list, nullptr);
    auto line = [&](const char* name) {
        const std::string s = bytes_of(list->text);
        size_t at = s.find(std::string("\t") + name + "\t");
        size_t b = s.rfind("\r\n", at);
        b = b == std::string::npos ? 0 : b + 2;
        return s.substr(b, s.find("\r\n", at) - b);
    };
    auto enabled = [&](const char* name) { return line(name).find("able:0") == std::string::npos; };
    print_setup_proc(list->hwnd, WM_PROPCMD, PROPEV_LOADED, 0, nullptr);
    EXPECT_FALSE(enabled("PAPERX"));
    EXPECT_NE(line("PAPERX").find("21.01"), std::string::npos) << line("PAPERX");
    EXPECT_FALSE(enabled("HEADER")) << "header off";
    EXPECT_TRUE(enabled("FOOTER"));
    EXPECT_TRUE(enabled("FOOT2")) << "footer with the second line";
    EXPECT_FALSE(enabled("HEAD2"));
    EXPECT_FALSE(enabled("WIDTH")) << "characters and lines only in the fixed mode";
    EXPECT_FALSE(enabled("SPCCLM"));

    prop_set_int(list, PS_PAPER, 0);
    prop_set_int(list, PS_LINEMODE, 1);
    prop_set_int(list, PS_COLUMNS, 2);
    prop_set_int(list, PS_HEADER, 1);
    prop_set_int(list, PS_SECOND, 0);
    print_setup_proc(list->hwnd, WM_PROPCMD, 0, 0, nullptr);
    EXPECT_TRUE(enabled("PAPERX")) << "the custom kind";
    EXPECT_TRUE(enabled("WIDTH"));
    EXPECT_TRUE(enabled("HEIGHT"));
    EXPECT_TRUE(enabled("SPCCLM"));
    EXPECT_TRUE(enabled("HEADER"));
    EXPECT_FALSE(enabled("HEAD2")) << "no second line";
    EXPECT_FALSE(enabled("FOOT2"));
    view_destroy(list);
}

}  // namespace
