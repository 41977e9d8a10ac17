// The page layout of a document view in a real frame: switching it on and off, its zoom and
// fit, moving between pages, and the header and footer tags of its pages.
#include <gtest/gtest.h>

#include "base/chr.h"

#include <string>

#include "text/recfield.h"
#include "draw/drawsheet.h"
#include "draw/drawprim.h"
#include "edit/caret.h"
#include "edit/caretrect.h"
#include "edit/sel.h"
#include "frame/framelist.h"
#include "frame/framequery.h"
#include "host/geom.h"
#include "host/winview.h"
#include "host/wnd.h"
#include "pdf/printprev.h"
#include "platform/headless.h"
#include "ui/window.h"
#include "settings/printset.h"
#include "text/text.h"
#include "printfixture.h"
#include "view/dizaro.h"
#include "view/displine.h"

namespace {

class PrintPreview : public printtest::PrintFrameTest {
protected:
    const char* folder_tag() const override { return "pprev"; }
    HVIEW open_doc(const std::string& bytes = "text\n") { return open_view(file("doc.txt", bytes)); }
    static std::string lines(int n) {
        std::string s;
        for (int i = 1; i <= n; i++) s += "line " + std::to_string(i) + "\n";
        return s;
    }
};

TEST_F(PrintPreview, TogglingTwiceRestoresTheCaretOffset) {
    HVIEW v = open_doc(lines(200));
    ASSERT_NE(v, nullptr);
    text_setcur(v->text, 523);
    caret_sync(v);
    print_toggle_preview(v);
    EXPECT_TRUE(v->pagelayout);
    EXPECT_EQ(v->printdc, v->hwnd);
    EXPECT_GE(v->printzoom, 3);
    EXPECT_GT(v->rd.paperw, 0);
    EXPECT_GT(draw_page_count(v), 1) << "the pages of the text";
    EXPECT_EQ(text_getcur(v->text), 523);
    print_toggle_preview(v);
    EXPECT_FALSE(v->pagelayout);
    EXPECT_EQ(v->printdc, nullptr);
    EXPECT_EQ(v->dcuse, 0);
    EXPECT_EQ(text_getcur(v->text), 523);
    EXPECT_EQ(print_preview_cmd(v, PRINT_ZOOM_IN), 0) << "no page layout: not taken";
}

TEST_F(PrintPreview, ZoomStepsStopAtTheirFloor) {
    HVIEW v = open_doc(lines(10));
    ASSERT_NE(v, nullptr);
    print_toggle_preview(v);
    ASSERT_TRUE(v->pagelayout);
    EXPECT_EQ(print_default_zoom(v), 500);
    print_set_zoom(v, 500);
    EXPECT_EQ(print_preview_cmd(v, PRINT_ZOOM_IN), 1);
    EXPECT_EQ(v->printzoom, 550);
    for (int i = 0; i < 100; i++) print_preview_cmd(v, PRINT_ZOOM_OUT);
    EXPECT_EQ(v->printzoom, 10);
    v->pdfout = 1;
    for (int i = 0; i < 20; i++) print_preview_cmd(v, PRINT_ZOOM_OUT);
    EXPECT_EQ(v->printzoom, 1) << "PDF output steps by one per mille";
    v->pdfout = 0;
    // Fit: the smaller of the two fits, then the other.
    const int32_t w = print_fit_zoom(v, 0), h = print_fit_zoom(v, 1);
    print_preview_cmd(v, PRINT_ZOOM_FIT);
    EXPECT_EQ(v->printzoom, std::min(w, h));
    print_preview_cmd(v, PRINT_ZOOM_FIT);
    EXPECT_EQ(v->printzoom, std::max(w, h));
    print_toggle_preview(v);
}

TEST_F(PrintPreview, FitZoomOfANarrowWindowIsTheFloor) {
    HVIEW v = open_doc(lines(3));
    ASSERT_NE(v, nullptr);
    print_toggle_preview(v);
    RECT r{};
    GetClientRect(v->hwnd, &r);
    SetWindowPos(v->hwnd, nullptr, 0, 0, 8, 8, 0);
    EXPECT_EQ(print_fit_zoom(v, 0), 3);
    const int32_t keep = v->rd.paperw;
    v->rd.paperw = 0;
    EXPECT_EQ(print_fit_zoom(v, 0), 100) << "no page width";
    v->rd.paperw = keep;
    print_toggle_preview(v);
}

TEST_F(PrintPreview, NextAndPreviousPage) {
    HVIEW v = open_doc(lines(300));
    ASSERT_NE(v, nullptr);
    print_toggle_preview(v);
    // Redraws go through the window (not straight to the printer context).
    EXPECT_EQ(v->forcescreen, 1);
    ASSERT_GE(draw_page_count(v), 3);
    const int64_t p2 = draw_page_top(v, 2), p3 = draw_page_top(v, 3);
    EXPECT_EQ(print_preview_cmd(v, PRINT_NEXT_PAGE), 1);
    EXPECT_EQ(v->caretdisp, p2);
    EXPECT_EQ(v->toprow, p2);
    print_preview_cmd(v, PRINT_NEXT_PAGE);
    EXPECT_EQ(v->caretdisp, p3);
    print_preview_cmd(v, PRINT_PREV_PAGE);
    EXPECT_EQ(v->caretdisp, p2);
    EXPECT_EQ(v->toprow, p2);
    // A picture of the sheet for a look: VV_PRINT_PICTURES names a folder.
    if (const char* dir = getenv("VV_PRINT_PICTURES")) {
        HWND frame = win_get_frame(v->hwnd);
        if (frame && frame->nswindow) pf::headless()->screenshot(*frame->nswindow, std::string(dir) + "/preview.png");
    }
    EXPECT_TRUE(print_line_starts_page(v, p2));
    EXPECT_FALSE(print_line_starts_page(v, p2 + 1));
    print_toggle_preview(v);
    EXPECT_EQ(v->forcescreen, 0);
}

// A point inside the character at pos as the window shows it: a quarter into its cell, halfway
// down the caret the keys place there.
POINT point_on(HVIEW v, int64_t pos) {
    POINT a{}, b{};
    text_setcur(v->text, pos);
    caret_sync(v);
    caret_place(v, &a);
    text_setcur(v->text, pos + 1);
    caret_sync(v);
    caret_place(v, &b);
    return POINT{a.x + (b.x - a.x) / 4, a.y - draw_zoom(v, v->careth) / 2};
}

// A client pixel of the view in its window's base coordinates (y upward).
pf::Point base(HVIEW v, POINT p) {
    pf::Rect f = v->hwnd->nsview->frame();
    return v->hwnd->nsview->convertToWindow(pf::Point{double(p.x + v->hwnd->insetl), f.h - (p.y + v->hwnd->insett)});
}

void press(HVIEW v, POINT p) {
    ASSERT_TRUE(pf::headless()->mouseDown(*v->hwnd->nsview->window(), base(v, p), 1, 0));
    pf::headless()->pump();
}
void release(HVIEW v, POINT p) {
    ASSERT_TRUE(pf::headless()->mouseUp(*v->hwnd->nsview->window(), base(v, p), 0));
    pf::headless()->pump();
}

TEST_F(PrintPreview, AClickOrADragLandsOnTheCharacterUnderThePointer) {
    std::string bytes;
    for (int i = 1; i <= 120; i++) bytes += "line " + std::to_string(i) + " abcdefgh\n";
    HVIEW v = open_doc(bytes);
    ASSERT_NE(v, nullptr);
    const std::string held(text_cstr(v->text), size_t(text_len(v->text)));
    auto at = [&](const char* s) { return int64_t(held.find(s)); };
    pf::headless()->activate(*v->hwnd->nsview->window());
    print_toggle_preview(v);
    ASSERT_TRUE(v->pagelayout);
    const int32_t fit = v->printzoom;
    const int64_t c3 = at("line 3 ") + 9, f12 = at("line 12 ") + 13;  // line 3's "c", line 12's "f"
    for (int32_t zoom : {fit, fit + print_default_zoom(v) / 10, 1000, 1500}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        print_set_zoom(v, zoom);
        pf::headless()->pump();
        for (int64_t pos : {c3, f12}) {
            const POINT p = point_on(v, pos);
            text_setcur(v->text, 0);
            caret_sync(v);
            press(v, p);
            release(v, p);
            EXPECT_EQ(text_getcur(v->text), pos) << "at " << p.x << "," << p.y;
        }
        // A drag from line 3's "c" to line 12's "f" selects what lies between.
        const POINT from = point_on(v, c3), to = point_on(v, f12);
        press(v, from);
        ASSERT_TRUE(pf::headless()->drag(*v->hwnd->nsview->window(), base(v, to)));
        pf::headless()->pump();
        release(v, to);
        EXPECT_EQ(sel_start(v), c3);
        EXPECT_EQ(sel_end(v), f12);
        sel_clear(v);
        // The caret the points are taken from stands where the line was painted.
        pf::headless()->clearRecords();
        InvalidateRect(v->hwnd, nullptr);
        pf::headless()->pump();
        const POINT start = point_on(v, at("line 3 "));
        bool painted = false;
        for (const pf::DrawRecord& r : pf::headless()->drawCalls())
            if (r.kind == pf::DrawRecord::TextLine && r.view == v->hwnd->nsview && std::string(r.text.begin(), r.text.end()).rfind("line 3 ", 0) == 0) {
                EXPECT_NEAR(r.position.x - v->hwnd->insetl, start.x, 1.5);
                painted = true;
            }
        EXPECT_TRUE(painted);
    }
    // On the second page the sheet shows that page's lines at the same places.
    print_set_zoom(v, fit);
    print_preview_cmd(v, PRINT_NEXT_PAGE);
    const DISPLINE* r = view_line(v, draw_page_top(v, 2) + 2, 0);
    ASSERT_NE(r, nullptr);
    const int64_t pos = int64_t(r->pos) + int64_t(held.substr(size_t(r->pos)).find(' ', 5)) + 3;
    const POINT p = point_on(v, pos);
    press(v, p);
    release(v, p);
    EXPECT_EQ(text_getcur(v->text), pos);
    print_toggle_preview(v);
}

TEST(HeadFoot, TagsExpand) {
    chr_init();  // double-byte characters are told by the class table
    HEADFOOT f;
    f.page = 3;
    f.pages = 12;
    f.path = "/home/u/doc/story.txt";
    f.printtime = 1700000000;
    f.titles[0] = "Chapter";
    struct Case {
        const char* tpl;
        const char* want;
    };
    const Case cases[] = {
        {"<filename>||<page>", "story\t\t3"},
        {"<fname> <ext> <fullname>", "story.txt txt /home/u/doc/story.txt"},
        {"|<page>/<allpages>", "\t3/12"},
        {"<bl>x<br> <sepa>", "<x> |"},
        {"||<title1><title2>", "\t\tChapter"},
        {"a\tb <unknown>", "a b <unknown>"},
        // A trail byte that looks like "|" stays part of its character.
        {"\x83|<page>", "\x83|3"},
    };
    for (const Case& c : cases) EXPECT_EQ(draw_headfoot_expand(c.tpl, f), c.want) << c.tpl;
    const std::string d = draw_headfoot_expand("<date> <time>", f);
    EXPECT_EQ(d.size(), 19u) << d;
    EXPECT_EQ(d[4], '/');
    EXPECT_EQ(d[13], ':');
}

}  // namespace
