// Frame characters of ruled tables and the rules they draw, on the fills the headless platform
// records.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "markup/rtable.h"
#include "pdf/pdf.h"
#include "pdf/pdfexport.h"
#include "pdf/pdfpage.h"
#include "tests/view/viewfixture.h"
#include "text/textchr.h"

using namespace viewtest;
using gditest::rgb;

namespace {

// The 41 frame characters: the Shift-JIS run and the nine of the extended form.
std::vector<uint32_t> frame_codes() {
    std::vector<uint32_t> c;
    for (uint32_t k = 0x849F; k <= 0x84BE; k++) c.push_back(k);
    for (uint32_t k : {0x807295u, 0x807296u, 0x807299u, 0x80729Au, 0x80729Du, 0x80729Eu, 0x8072A1u, 0x8072A2u, 0x8072FBu})
        c.push_back(k);
    return c;
}

std::string bytes_of_code(uint32_t code) {
    std::string s;
    if (code > 0xFFFF) s += char(code >> 16);
    s += char((code >> 8) & 0xFF);
    s += char(code & 0xFF);
    return s;
}

TEST(RtableBox, ArmsAgreeWithTheUnicodeNames) {
    if (system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    std::string cmd = "python3 " VV_SOURCE_DIR "/tests/markup/box_names.py";
    char hex[16];
    for (uint32_t c : frame_codes()) {
        snprintf(hex, sizeof hex, " %X", c);
        cmd += hex;
    }
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::map<uint32_t, std::tuple<int, int, int>> names;
    char line[128];
    while (fgets(line, sizeof line, p)) {
        unsigned code;
        int d, r, l;
        if (sscanf(line, "%X %d %d %d", &code, &d, &r, &l) == 4) names[code] = {d, r, l};
    }
    ASSERT_EQ(pclose(p), 0);
    ASSERT_EQ(names.size(), 41u);
    for (uint32_t c : frame_codes()) {
        DRAWSTATE ds{};
        ASSERT_EQ(rtable_box_class(c, &ds), 1) << std::hex << c;
        EXPECT_EQ(std::make_tuple(int(ds.down), int(ds.right), int(ds.left)), names[c]) << std::hex << c;
    }
}

TEST(RtableBox, OtherCodesLeavePendingArmsAndClearOnlyTheLeftArm) {
    DRAWSTATE ds{};
    ASSERT_EQ(rtable_box_class(0x84B4, &ds), 1);  // ╋ pending heavy down and right
    ds.spare = 3;
    for (uint32_t c : {0x41u, 0x8440u, 0x84BFu, 0x849Eu, 0x80728Cu, 0u}) {
        ds.left = ARM_HEAVY;
        EXPECT_EQ(rtable_box_class(c, &ds), 0) << std::hex << c;
        EXPECT_EQ(ds.left, ARM_NONE);
        EXPECT_EQ(ds.spare, 0);
        EXPECT_EQ(ds.down, ARM_HEAVY);
        EXPECT_EQ(ds.right, ARM_HEAVY);
    }
    // A frame character without a down or right arm keeps the pending ones too.
    ASSERT_EQ(rtable_box_class(0x84A3, &ds), 1);  // ┘
    EXPECT_EQ(ds.down, ARM_HEAVY);
    EXPECT_EQ(ds.left, ARM_LIGHT);
}

TEST(RtableBox, LengthStepsOverFrameCharactersAndNothingElse) {
    chr_init();
    // Every frame character, each between characters of the same byte lengths that are none.
    const std::string others[] = {"a", "\t", "\x88\x9f", "\x84\x40", "\x84\x9e", "\x80\x72\x8c", "\x80\x73\x40"};
    std::string line;
    std::vector<uint32_t> want = frame_codes();
    for (size_t i = 0; i < want.size(); i++) line += others[i % 7] + bytes_of_code(want[i]);
    line += "\r\n";
    line.append(10, '\0');
    std::vector<uint32_t> got;
    std::vector<int> lens;
    for (const char* p = line.c_str(); *p != '\r';) {
        DRAWSTATE ds{};
        int n = rtable_box_len(nullptr, p, &ds);
        if (n) {
            got.push_back(ds.framecode);
            lens.push_back(n);
            EXPECT_EQ(ds.framecode, rtable_chrcode(p));
            p += n;
        } else {
            p += text_chrlen(p);
        }
    }
    EXPECT_EQ(got, want);
    for (size_t i = 0; i < lens.size(); i++) EXPECT_EQ(lens[i], want[i] > 0xFFFF ? 3 : 2);
}

class RtableDraw : public ViewTest {
protected:
    HVIEW v = nullptr;
    const uint32_t rule = 0x000000FF, back = 0x00EEEEEE;

    void SetUp() override {
        ViewTest::SetUp();
        v = view_record_new(makeView(0, 0, 300, 200));
        views.push_back(v);
        v->rulecolor = rule;
        v->frameline = 1;
        v->drawtop = 10;
        v->drawheight = 20;
        v->drawgap = 4;
    }
    // What the drawing filled, with a background brush selected as the renderer leaves it.
    std::vector<pf::DrawRecord> drawn(const std::function<void()>& draw) {
        return paintWith([&](HWND w) {
            HBRUSH b = CreateSolidBrush(back);
            HGDIOBJ old = SelectObject(w, b);
            draw();
            w->selbrush = static_cast<HBRUSH>(old);
            DeleteObject(b);
        });
    }
};

TEST_F(RtableDraw, ScreenRulesAreOnePixelWhateverTheirWeight) {
    for (int heavy : {0, 1}) {
        SCOPED_TRACE(heavy);
        // A window without a brush has none after a rule, not the freed one.
        HGDIOBJ before = &before;
        auto recs = paintWith([&](HWND w) {
            before = w->selbrush;
            rtable_draw_rule(v, 10000, 5, 50000, 5, heavy);
            rtable_draw_rule(v, 20000, 5, 20000, 30, heavy);
            EXPECT_EQ(w->selbrush, nullptr);
        });
        ASSERT_EQ(recs.size(), 2u);
        EXPECT_EQ(before, nullptr);
        EXPECT_EQ(recs[0].color, rgb(rule));
        EXPECT_EQ(recs[0].rect.x, 10);
        EXPECT_EQ(recs[0].rect.w, 41);  // x1..x2 inclusive
        EXPECT_EQ(recs[0].rect.h, 1);
        EXPECT_EQ(recs[1].rect.x, 20);
        EXPECT_EQ(recs[1].rect.w, 1);
        EXPECT_EQ(recs[1].rect.h, 26);
    }
}

TEST_F(RtableDraw, PrinterRulesFollowTheResolution) {
    v->printdc = v->hwnd;
    v->devres = 600;
    v->printjob = 1;
    v->unitscale = 1;
    EXPECT_EQ(rtable_rule_thickness(v, 0), 2);
    EXPECT_EQ(rtable_rule_thickness(v, 1), 8);
    auto recs = drawn([&] {
        rtable_draw_rule(v, 10, 5, 50, 5, 0);
        rtable_draw_rule(v, 20, 5, 20, 30, 1);
    });
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].rect.h, 3);  // 2 dots, inclusive
    EXPECT_EQ(recs[1].rect.w, 9);
    // The same view outside a print job previews heavy rules at the screen's weight.
    v->printjob = 0;
    EXPECT_EQ(rtable_rule_thickness(v, 1), 16);
    v->printdc = nullptr;
    v->hasprinter = 0;
    EXPECT_EQ(rtable_rule_thickness(v, 1), 0);
    EXPECT_EQ(rtable_rule_thickness(v, 0), 0);
}

TEST_F(RtableDraw, PdfOutputGetsTheLineAndNoFill) {
    int pdfdc = 0;
    v->pdfdc = &pdfdc;
    v->rd.paperh = 100000;
    HTEXT text = text_new();
    v->text = text;
    ASSERT_EQ(pdf_export_begin(v, nullptr), 1);
    pdf_page_begin(v);
    HTEXT content = v->exportdoc->pdf->content;
    auto recs = drawn([&] {
        HGDIOBJ before = v->hwnd->selbrush;
        rtable_draw_rule(v, 1, 2, 3, 2, 1);
        rtable_draw_rule(v, 4, 5, 4, 9, 0);
        EXPECT_EQ(v->hwnd->selbrush, before);
    });
    EXPECT_TRUE(recs.empty());
    // The heavy rule at 1.5 points, the light one at 1, both solid and black.
    text_movegap(content, -1);
    EXPECT_EQ(std::string(content->buf, size_t(text_len(content))),
              "0 0 0 RG\n1.5 w [] 0 d 0 833.31 m 0.02 833.31 l S\n"
              "0 0 0 RG\n1 w [] 0 d 0.03 833.29 m 0.03 833.25 l S\n");
    pdf_finish_doc(v, nullptr);
    v->text = nullptr;
    text_free(text);
}

// A cell of 12 pixels at x 0 whose next cell begins at 40 pixels.
TEST_F(RtableDraw, ACellDrawsItsRightArmToTheNextCellAndItsDownArm) {
    const char corner[] = "\x84\xa1";  // ┌
    DRAWSTATE ds{};
    ASSERT_EQ(rtable_box_len(nullptr, corner, &ds), 2);
    ds.cellx = 0;
    ds.cellw = 12000;
    v->drawcurx = 40000;
    auto recs = drawn([&] { rtable_draw_cell(v, &ds, RTD_CELL); });
    // Background, the band of the next cell, the top rule, the left rule.
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].color, rgb(back));
    EXPECT_EQ(std::make_tuple(recs[0].rect.x, recs[0].rect.w, recs[0].rect.h), std::make_tuple(0.0, 13.0, 21.0));
    EXPECT_EQ(std::make_tuple(recs[1].rect.x, recs[1].rect.w), std::make_tuple(40.0, 7.0));
    EXPECT_EQ(recs[2].color, rgb(rule));
    EXPECT_EQ(std::make_tuple(recs[2].rect.x, recs[2].rect.w, recs[2].rect.h), std::make_tuple(6.0, 41.0, 1.0));
    EXPECT_EQ(std::make_tuple(recs[3].rect.x, recs[3].rect.w, recs[3].rect.h), std::make_tuple(6.0, 1.0, 23.0));  // 8..30
    EXPECT_EQ(ds.right, ARM_NONE);
    EXPECT_EQ(ds.down, ARM_NONE);
    EXPECT_EQ(ds.savedright, ARM_LIGHT);

    // Without background fills only the rules are drawn; with the frame-line switch off nothing.
    rtable_box_len(nullptr, corner, &ds);
    v->nobgfill = 1;
    EXPECT_EQ(drawn([&] { rtable_draw_cell(v, &ds, RTD_CELL); }).size(), 2u);
    rtable_box_len(nullptr, corner, &ds);
    v->frameline = 0;
    EXPECT_TRUE(drawn([&] { rtable_draw_cell(v, &ds, RTD_CELL); }).empty());
}

TEST_F(RtableDraw, TheCrossTakesACellAndDrawsNothing) {
    const char cross[] = "\x80\x72\xfb\t";
    DRAWSTATE ds{};
    ds.tablerow = 1;
    ASSERT_EQ(rtable_box_len(nullptr, cross, &ds), 3);
    ds.cellw = 12000;
    EXPECT_TRUE(drawn([&] {
        rtable_draw_cell(v, &ds, RTD_CELL);
        rtable_draw_cell(v, &ds, RTD_LINEEND);
    }).empty());
}

// The last row's closing corner at 30: the bottom rule from the left (a saved right arm) keeps
// its end, and the joint covers the width of the rule from above in the bottom rule's weight.
TEST_F(RtableDraw, ARowClosedByAnUpAndLeftCornerGetsTheJoint) {
    struct Case {
        const char* closer;
        bool joint;
        double w, h;
    } cases[] = {
        {"\x84\xae", true, 1, 1},      // ┛
        {"\x84\xa3", true, 1, 1},      // ┘
        {"\x80\x72\xa2", true, 1, 1},  // ┚ up heavy, left light
        {"\x80\x72\xa1", true, 1, 1},  // ┙ up light, left heavy
        {"\x84\xa7", false, 0, 0},     // ┤
    };
    for (const Case& c : cases) {
        for (int saved : {ARM_NONE, ARM_LIGHT}) {
            SCOPED_TRACE(saved);
            DRAWSTATE ds{};
            ds.tablerow = 1;
            ds.lastrow = 1;
            ds.cellx = 24000;
            ds.cellw = 12000;
            ds.savedright = uint8_t(saved);
            ASSERT_GT(rtable_box_len(nullptr, c.closer, &ds), 0);
            auto recs = drawn([&] { rtable_draw_cell(v, &ds, RTD_LINEEND); });
            if (!c.joint) {  // its down arm only
                ASSERT_FALSE(recs.empty());
                EXPECT_GT(recs.back().rect.h, 2);
                continue;
            }
            ASSERT_EQ(recs.size(), 2u) << std::hex << ds.framecode;
            EXPECT_EQ(recs[0].color, rgb(back));
            EXPECT_EQ(recs[0].rect.x, saved ? 30 : 24);  // the cell, but the end of a rule into it
            EXPECT_EQ(recs[1].color, rgb(rule));
            EXPECT_EQ(std::make_tuple(recs[1].rect.x, recs[1].rect.w, recs[1].rect.h), std::make_tuple(30.0, c.w, c.h))
                << std::hex << ds.framecode;
            EXPECT_EQ(recs[1].rect.y + recs[1].rect.h, recs[0].rect.y + recs[0].rect.h);  // on the row's top

        }
    }
}

TEST_F(RtableDraw, AWrappedRowClosesAtTheColumnEdge) {
    v->text = text_newstr("\x84\xa5\tx\r\nplain\r\n");  // the next line is no row
    v->wrapwidth = 100;
    v->drawcolx = 10;
    DRAWSTATE ds{};
    ASSERT_EQ(rtable_box_len(v->text, "\x84\xa5", &ds), 2);  // ├
    ds.cellw = 12000;
    ds.lineend = 1;
    ds.nextline = 6;
    auto recs = drawn([&] { rtable_draw_cell(v, &ds, RTD_WRAPEND); });
    // Top rule to the edge, the edge, the closing rule, the left rule.
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].rect.w, 111);  // 6 .. 110 + 6
    EXPECT_EQ(recs[1].rect.x, 116);
    EXPECT_EQ(recs[2].rect.h, 1);
    EXPECT_EQ(ds.right, ARM_LIGHT);  // kept for the next display line
    EXPECT_EQ(ds.down, ARM_NONE);
    text_free(v->text);
    v->text = nullptr;
}

}  // namespace
