// Drawing rows on the headless host: what DRAW, OVERDRAW, PREPASS and the capture text make of a
// row with colour runs, a search-match highlight, TABs, hidden tags and ruled-table frames.
#include "draw/draw.h"
#include "host/textout.h"
#include "host/wnd.h"
#include "markup/rtable.h"
#include "markup/syncolor.h"
#include "markup/syndef.h"
#include "markup/synhl.h"
#include "markup/synrule.h"
#include "markup/synset.h"
#include "settings/cfgset.h"
#include "tests/draw/drawfixture.h"

using namespace drawtest;

namespace {

SYNRUN run(uint64_t start, uint64_t len, uint32_t colour, uint8_t index, uint8_t attr = 8) {
    SYNRUN r{};
    r.start = start;
    r.len = len;
    r.colour = colour;
    r.index = index;
    r.attr = attr;
    return r;
}

// A rule list of two: a keyword-like rule (index 0) and the search highlight (index 1).
struct Rules {
    COLORRULE* first;
    Rules() {
        first = static_cast<COLORRULE*>(calloc(1, sizeof(COLORRULE)));
        COLORRULE* hl = static_cast<COLORRULE*>(calloc(1, sizeof(COLORRULE)));
        first->kind = RULE_KEYWORDS;
        first->index = 0;
        first->next = hl;
        hl->kind = RULE_HIGHLIGHT;
        hl->index = 1;
    }
    ~Rules() {
        free(first->next);
        free(first);
    }
};

}  // namespace

TEST_F(DrawTest, ARowGoesOutAsOneLinePerStretchWithItsColourRunsAndHighlight) {
    HVIEW v = doc(sjis("ab漢字") + "\x1F" "b" "\x1E" + sjis("かな\tend\n"));
    ASSERT_EQ(rows(v), 2);
    Rules rules;
    v->currules = rules.first;
    draw_setup_colors(v);
    v->hlbg = 0x00FFFF;
    DISPLINE rec = *view_line(v, 1, 0);
    rec.runs = run_block({run(2, 4, 0x0000FF, 0), run(9, 2, 0xFF0000, 1)});  // 漢字 red, か highlighted
    rec.flags |= DLF_RUNS;
    const int32_t x0 = 5000;
    auto recs = texts(draw_rows(v, 1, 1, x0, DRAWOP_DRAW, &rec));
    ASSERT_EQ(recs.size(), 2u);  // the TAB starts a line of its own
    EXPECT_EQ(recs[0].text, u"ab漢字かな");
    ASSERT_EQ(recs[0].foregroundRuns.size(), 4u);
    EXPECT_EQ(recs[0].foregroundRuns[0].length, 2u);
    EXPECT_EQ(recs[0].foregroundRuns[1].color, gditest::rgb(0x0000FF));
    EXPECT_EQ(recs[0].foregroundRuns[1].length, 2u);
    EXPECT_EQ(recs[0].foregroundRuns[2].color, gditest::rgb(0));  // the highlight keeps the text colour
    ASSERT_EQ(recs[0].backgroundRuns.size(), 1u);
    EXPECT_EQ(recs[0].backgroundRuns[0].start, 4u);
    EXPECT_EQ(recs[0].backgroundRuns[0].length, 1u);
    EXPECT_EQ(recs[0].backgroundRuns[0].color, gditest::rgb(0x00FFFF));
    EXPECT_EQ(recs[1].text, u"end");
    // Each line starts where the renderer measured it: the text start, then the TAB's stop.
    double tabx = (x0 + op(v, 1, DRAWOP_OFFSET_X, 14) * v->unitscale) / 1000.0;
    EXPECT_EQ(recs[0].position.x, x0 / 1000.0 + v->hwnd->insetl);
    EXPECT_NEAR(recs[1].position.x, tabx + v->hwnd->insetl, 1.0);
    EXPECT_GT(v->drawcurx, tabx * 1000);  // the pen ends after "end"
    mem_free(rec.runs);

    // OVERDRAW draws nothing without a request, and only the bold run with one, a pixel on.
    rec = *view_line(v, 1, 0);
    EXPECT_TRUE(texts(draw_rows(v, 1, 1, x0, DRAWOP_OVERDRAW, &rec)).empty());
    rec.runs = run_block({run(2, 4, 0x0000FF, 0, 9)});
    rec.flags |= DLF_RUNS;
    v->rd.overdraw = 1;
    auto bold = texts(draw_rows(v, 1, 1, x0, DRAWOP_OVERDRAW, &rec));
    // The bold run, and what follows the row's bold tag (it has no close).
    ASSERT_EQ(bold.size(), 2u);
    EXPECT_EQ(bold[0].text, u"漢字かな");
    EXPECT_EQ(bold[1].text, u"end");
    EXPECT_NEAR(bold[0].position.x, recs[0].position.x + 1 + (op(v, 1, DRAWOP_OFFSET_X, 2)), 1.0);

    // PREPASS collects the runs as style records.
    EXPECT_EQ(op(v, 1, DRAWOP_PREPASS, 0, &rec), 1);
    ASSERT_NE(v->styleruns, nullptr);
    ASSERT_EQ(text_len(v->styleruns), 12);
    STYLERUN s;
    memcpy(&s, text_cstr(v->styleruns), sizeof s);
    EXPECT_EQ(s.off, 2u);
    EXPECT_EQ(s.len, 4u);
    EXPECT_EQ(s.style, 0x0000FFu | (9u << 24));
    mem_free(rec.runs);
    v->currules = nullptr;
}

TEST_F(DrawTest, ACaptureTextTakesTheRowAsTextAndNothingIsDrawn) {
    HVIEW v = doc(sjis("a") + "\x1F" "b" "\x1E" + sjis("字\tz\nnext"));
    ASSERT_EQ(rows(v), 2);
    v->rd.capture = text_new();
    v->capplain = 1;  // a TAB for the gap
    auto recs = draw_rows(v, 1, 2);
    EXPECT_TRUE(texts(recs).empty());
    EXPECT_EQ(std::string(text_cstr(v->rd.capture), size_t(text_len(v->rd.capture))), sjis("a字\tz\r\nnext"));
    // Without the TAB flag the gap becomes as many whole spaces as fill it.
    v->capplain = 0;
    text_clear(v->rd.capture);
    draw_rows(v, 1, 1);
    const int64_t gap = op(v, 1, DRAWOP_OFFSET_X, 7) - op(v, 1, DRAWOP_OFFSET_X, 6);
    EXPECT_EQ(std::string(text_cstr(v->rd.capture), size_t(text_len(v->rd.capture))),
              sjis("a字") + std::string(size_t(gap / v->spacewidth), ' ') + "z\r\n");
}

TEST_F(DrawTest, VerticalRowsDrawTheSameClientCoordinatesTurned) {
    for (bool vertical : {false, true}) {
        HVIEW v = doc(sjis("縦書き、「かな」。\n"), 0, vertical);
        auto recs = texts(draw_rows(v, 1, 1, 2000));
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(recs[0].text, u"縦書き、「かな」。");
        EXPECT_EQ(recs[0].mode, vertical ? pf::TextMode::VerticalUpright : pf::TextMode::Horizontal);
        EXPECT_EQ(recs[0].position.x, 2 + v->hwnd->insetl);
    }
}

// Where each character is painted, read from the host's text lines (a line's origin plus the
// host's own width of the characters before it in that line), against where the row measures it:
// in both writing directions, at three zooms, with and without letter spacing.
TEST_F(DrawTest, EveryPaintedCharacterStandsWhereTheRowMeasuresIt) {
    const std::string line = sjis("Spacing 漢字かなカナ ok, AVATAR「括弧」。");
    for (bool vertical : {false, true}) {
        for (uint8_t zoom : {50, 0, 200}) {
            for (int32_t spacing : {0, 3}) {
                SCOPED_TRACE(testing::Message() << (vertical ? "vertical" : "horizontal") << " zoom " << int(zoom)
                                                << " spacing " << spacing);
                HVIEW v = doc(line + "\n", 0, vertical, zoom);
                v->charspacing = spacing;
                view_layout_reset(v);
                ASSERT_EQ(rows(v), 2);
                const int32_t x0 = 3000;
                const double zf = zoom ? zoom / 100.0 : 1.0, u = v->unitscale;
                auto recs = texts(draw_rows(v, 1, 1, x0));
                ASSERT_FALSE(recs.empty());
                std::string pad = line + std::string(4, '\0');
                int64_t off = 0;
                int checked = 0;
                draw_get_dc(v);
                for (const auto& r : recs) {
                    for (size_t i = 0; i < r.text.size(); i++, checked++) {
                        ASSERT_LT(off, int64_t(line.size()));
                        double along = i ? draw_wtext_width(v, nullptr, reinterpret_cast<const uint16_t*>(r.text.data()),
                                                             int(i), nullptr, 0) / u : 0;
                        double painted = r.position.x - v->hwnd->insetl + along * zf;
                        double measured = (x0 / u + double(op(v, 1, DRAWOP_OFFSET_X, off))) * zf;
                        // The measure answers whole pixels, cut towards the row's start.
                        ASSERT_NEAR(painted, measured + zf / 2, zf / 2 + 0.35) << "character " << checked << " at byte " << off;
                        off += text_chrlen(pad.data() + off);
                    }
                }
                draw_release_dc(v);
                EXPECT_EQ(off, int64_t(line.size())) << "every character was painted once";
            }
        }
    }
}

TEST_F(DrawTest, ZoomScalesTheOutputNotTheMeasures) {
    HVIEW plain = doc(sjis("漢字かな\n"));
    HVIEW big = doc(sjis("漢字かな\n"), 0, false, 200);
    EXPECT_EQ(op(plain, 1, DRAWOP_OFFSET_X, 8), op(big, 1, DRAWOP_OFFSET_X, 8));
    auto a = texts(draw_rows(plain, 1, 1, 10000));
    auto b = texts(draw_rows(big, 1, 1, 10000));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].size, a[0].size * 2);
    EXPECT_EQ(b[0].position.x - big->hwnd->insetl, (a[0].position.x - plain->hwnd->insetl) * 2);
    EXPECT_EQ(draw_zoom(big, 30), 60);
    EXPECT_EQ(draw_unzoom(big, 60), 30);
    EXPECT_EQ(draw_zoom(plain, 30), 30);
}

TEST_F(DrawTest, RuledTableRowsDrawRulesInsteadOfFrameCharacters) {
    HVIEW v = doc(sjis("┏表\t┳組\t┓\n┣横\t╋縦\t┫\n┗　\t┻　\t┛\n"));
    ASSERT_EQ(rows(v), 4);
    v->frameline = 1;
    v->rulecolor = 0x0000FF;
    draw_setup_colors(v);
    auto recs = draw_rows(v, 1, 3, 4000);
    auto lines = texts(recs);
    for (const auto& t : lines) {
        for (char16_t c : t.text) EXPECT_TRUE(c < 0x2500 || c > 0x257F) << "a frame character was drawn as text";
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, u"表");
    EXPECT_EQ(lines[1].text, u"組");
    int horizontal = 0, vertical = 0;
    for (const auto& r : recs) {
        if (r.kind != pf::DrawRecord::FillRect || r.color != gditest::rgb(0x0000FF)) continue;
        horizontal += r.rect.h == 1 && r.rect.w > 3;
        vertical += r.rect.w == 1 && r.rect.h > 3;
    }
    EXPECT_EQ(horizontal, 6);  // the top rules of the three rows' two cells
    EXPECT_EQ(vertical, 6);    // the down arms of the first two rows' three cells
}

TEST_F(DrawTest, RowsWithoutRunsAreColouredByTheViewsRulesWhenDrawn) {
    HVIEW v = doc(sjis("日本語 ABC と検索語\n"));
    ASSERT_EQ(rows(v), 2);
    SYNTHEME theme{};
    syn_view_colours(v, nullptr, &theme);
    HTEXT rec = text_newstr("Subject: rules\r\n\r\n"
                            "USE=\"1\" colsty=\"0\" COL=\"255\" OP=\"words\" ATR=\"0\" S1=\"ABC\" \r\n"
                            "USE=\"1\" colsty=\"1157325524\" COL=\"0\" OP=\"search\" ATR=\"0\" \r\n");
    v->coloring = 1;
    v->rules = v->currules = syn_parse_rules(v, rec);
    ASSERT_NE(v->rules, nullptr);
    ASSERT_EQ(syn_set_highlight(v, sjis("検索").c_str(), 0), 1);
    draw_setup_colors(v);
    v->hlbg = 0x80FFFF;
    auto recs = texts(draw_rows(v, 1, 1, 0));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_TRUE(view_line(v, 1, 0)->flags & DLF_RUNS);
    bool red = false;
    for (const auto& r : recs[0].foregroundRuns) red |= r.color == gditest::rgb(0x0000FF) && r.length == 3;
    EXPECT_TRUE(red) << "ABC in the rule's colour";
    ASSERT_EQ(recs[0].backgroundRuns.size(), 1u);
    EXPECT_EQ(recs[0].backgroundRuns[0].start, 9u);
    EXPECT_EQ(recs[0].backgroundRuns[0].length, 2u);
    syn_reset(v);
    text_free(rec);
}

// Upright runs of vertical writing: one or two digits are drawn with the rotation suspended,
// centred across the column on the line the upright glyphs stand on, and along it in their cell.
TEST_F(DrawTest, UprightRunsAreCentredInTheirCellOfTheColumn) {
    HVIEW v = doc(sjis("月12日3月!?x123\n"), 0, true);
    auto recs = texts(draw_rows(v, 1, 1, 0));
    std::vector<std::u16string> got;
    for (const auto& r : recs) got.push_back(r.text);
    EXPECT_EQ(got, (std::vector<std::u16string>{u"月", u"12", u"日", u"3", u"月", u"!?", u"x123"}));
    ASSERT_EQ(recs.size(), 7u);
    const pf::DrawRecord& upright = recs[0];
    const pf::DrawRecord& run = recs[1];
    EXPECT_EQ(upright.mode, pf::TextMode::VerticalUpright);
    EXPECT_EQ(run.mode, pf::TextMode::RotatedRun);
    // Across the column (device x): the run's box and the upright glyphs' box share their middle.
    double mid_up = upright.device.x + upright.device.w / 2, mid_run = run.device.x + run.device.w / 2;
    EXPECT_NEAR(mid_run, mid_up, 1.0);
    // Along the column (device y): the run's box has the middle of its cell.
    double cell0 = op(v, 1, DRAWOP_OFFSET_X, 2), cell1 = op(v, 1, DRAWOP_OFFSET_X, 4);
    double y0 = v->hwnd->insetl;
    EXPECT_NEAR(run.device.y + run.device.h / 2, y0 + (cell0 + cell1) / 2, 1.0);
    EXPECT_EQ(draw_tcy_length(v, v->text, "123", "123" + 3, 0), 0);
    v->vertical = 0;
    EXPECT_EQ(draw_tcy_length(v, v->text, "12", "12" + 2, 0), 0);
}

// A C comment over several lines: the rows it runs into take the comment's colour over their
// own runs (the number, the operator) up to where it ends; what follows keeps its colours.
TEST_F(DrawTest, RowsInsideAnOpenCommentAreDrawnInTheCommentsColour) {
    HVIEW v = doc("/* a\n 42 * b\n c */ 7\n");
    ASSERT_GE(rows(v), 3);
    SYNTHEME theme{};
    syn_view_colours(v, nullptr, &theme);
    constexpr uint32_t kLangC = 3;  // the factory set of C
    RECID id{1, 2, 3, kLangC};
    HTEXT rec = cfg_rec_make(&id, "set");
    syn_builtin_def(rec, kLangC, 0);
    v->coloring = 1;
    v->rules = v->currules = syn_parse_rules(v, rec);
    ASSERT_NE(v->rules, nullptr);
    while (syn_color_lines(v)) {
    }
    draw_setup_colors(v);
    // The colour of each character of a drawn row.
    auto colours = [&](int64_t row) {
        auto recs = texts(draw_rows(v, row, row));
        std::vector<pf::Color> out;
        for (const auto& r : recs) {
            std::vector<pf::Color> c(r.text.size(), r.color);
            for (const auto& run : r.foregroundRuns)
                for (size_t i = run.start; i < run.start + run.length && i < c.size(); i++) c[i] = run.color;
            out.insert(out.end(), c.begin(), c.end());
        }
        return out;
    };
    auto same = [](const pf::Color& a, const pf::Color& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b;
    };
    const auto first = colours(1);
    ASSERT_FALSE(first.empty());
    const pf::Color comment = first[0];
    const auto inside = colours(2);
    ASSERT_FALSE(inside.empty());
    for (size_t i = 0; i < inside.size(); i++) EXPECT_TRUE(same(inside[i], comment)) << "row 2, character " << i;
    const auto last = colours(3);
    ASSERT_FALSE(last.empty());
    EXPECT_TRUE(same(last[0], comment)) << "the comment's end";
    EXPECT_FALSE(same(last.back(), comment)) << "the number after it";
    syn_reset(v);
    text_free(rec);
}

// A status bar's text carries command buttons and check icons as tags: in a line they take their
// room, the button's caption drawn underlined in it and the icon as wide as the view's icons.
TEST_F(DrawTest, ButtonAndIconTagsInALineTakeTheirRoomAndAreDrawn) {
    const std::string button = "\x1F" "cmd\x1D" "=insert\x1D" "d=Ins\x1E";
    const std::string icon = "\x1F" "g\x1D" "=1o\x1E";
    HVIEW v = doc("a" + button + "a" + icon + "y\n");
    layout_set_tag_proc(nullptr);
    v->text->style->flags = 3u << STYLEF_SYNTAX_SHIFT;  // the control tags a status text carries
    v->iconsize = 16;
    ASSERT_EQ(rows(v), 2);
    const int64_t at_button = 1, at_z = 1 + int64_t(button.size()), at_icon = at_z + 1, at_y = at_icon + int64_t(icon.size());
    const int64_t xb = op(v, 1, DRAWOP_OFFSET_X, at_button), xz = op(v, 1, DRAWOP_OFFSET_X, at_z);
    const int64_t xi = op(v, 1, DRAWOP_OFFSET_X, at_icon), xy = op(v, 1, DRAWOP_OFFSET_X, at_y);
    EXPECT_EQ(xi - xz, op(v, 1, DRAWOP_OFFSET_X, 1)) << "the second a as wide as the first";
    EXPECT_EQ(xy - xi, 16) << "the icon's room";
    auto recs = texts(draw_rows(v, 1, 1));
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[0].text, u"a");
    EXPECT_EQ(recs[1].text, u"Ins");
    EXPECT_EQ(recs[2].text, u"a");
    EXPECT_EQ(recs[3].text, u"y");
    EXPECT_NEAR(recs[1].position.x, recs[0].position.x + double(xb), 1.0);
    EXPECT_NEAR(recs[2].position.x, recs[0].position.x + double(xz), 1.0);
    EXPECT_NEAR(recs[3].position.x, recs[0].position.x + double(xy), 1.0);
    EXPECT_GT(xz - xb, xi - xz) << "the caption's room";
}
