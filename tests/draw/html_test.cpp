// HTML elements in rows: what a view with tag display makes of each tag, read from the capture
// text and from the x the renderer measures; feed dates against Python's mail-date reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/datetime.h"
#include "draw/draw.h"
#include "draw/drawhtml.h"
#include "host/gdifixture.h"
#include "tests/draw/drawfixture.h"

using namespace drawtest;

namespace {

class HtmlDrawTest : public DrawTest {
protected:
    HVIEW html(const std::string& bytes, bool rendered = true, bool feed = false) {
        HVIEW v = doc(bytes);
        v->tagdisp = 1;
        v->htmlrender = rendered;
        v->htmlfeed = feed;
        view_layout_reset(v);
        rows(v);
        return v;
    }
    std::string capture(HVIEW v, int64_t row) {
        v->rd.capture = text_new();
        draw_rows(v, row, row);
        std::string s(text_cstr(v->rd.capture), size_t(text_len(v->rd.capture)));
        text_free(v->rd.capture);
        v->rd.capture = nullptr;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        return s;
    }
    // px from byte offset a of the row to byte offset b.
    static int64_t span(HVIEW v, int64_t row, int64_t a, int64_t b) {
        return op(v, row, DRAWOP_OFFSET_X, b) - op(v, row, DRAWOP_OFFSET_X, a);
    }
};

TEST_F(HtmlDrawTest, EveryLineShowsWhatItsTagsStandFor) {
    const struct {
        const char* line;
        const char* shown;  // the capture text, UTF-8
    } cases[] = {
        {"<input type=password value=abcdefghijk>", "**********"},
        {"<input type=password value=\"&amp;&amp;\">", "**"},
        {"<input value=\"a &lt;b&gt;\" size=3>", "a <b>"},
        {"x<img src=\"a.gif\">y", "xy"},
        {"x<img src=\"pic.png\">y", "ximgy"},
        {"<img src=\"logo.JPG\" alt=\"Logo\">", "Logojpg"},
        {"<img alt=\"\" src=b.gif>", ""},
        {"<a href=\"t.html\"><img src=a.gif></a>", "link"},
        {"<select name=s><option value=1>One<option value=2 selected>Two</select>after", "Two▼after"},
        {"<select><option>One<option>Two</select>", "    ▼"},
        {"<input type=submit>", "検索"},
        {"<input type=submit value=\"Send\">", "Send"},
        {"<input type=image alt=\"Go\"><input type=image>", "Go"},
        {"<input type=hidden value=secret><input type=file value=f>", ""},
        {"<textarea cols=5 rows=2>", "(テキストボックス)"},
        {"<form action=x>a</form>", "a(送信)"},
        {"<p>para <b>bold</b></p><!-- note -->", "para bold"},
        {"<iframe src=\"m.html\"><area href=x alt=y><area nohref>", "linklink"},
        {"a < b and c<d", "a < b and c<d"},  // no tag starts there
    };
    std::string text;
    for (const auto& c : cases) text += sjis(c.line) + "\n";
    HVIEW v = html(text);
    ASSERT_EQ(rows(v), int64_t(std::size(cases)) + 1);
    for (size_t i = 0; i < std::size(cases); i++) EXPECT_EQ(capture(v, int64_t(i) + 1), sjis(cases[i].shown)) << cases[i].line;
    // With the show-URLs flag links and images show their addresses.
    HVIEW u = html("<iframe src=\"m.html\">|<img src=a.gif>|<a href=t><img src=b.jpg></a>\n");
    u->htmlurls = 1;
    EXPECT_EQ(capture(u, 1), "m.html|a.gif|b.jpg");
    // A select whose options run on: its line shows the chosen option, the next line its own text.
    HVIEW s = html("<select><option>A<option selected>B\n<option>C</select>after\n");
    EXPECT_EQ(capture(s, 1), sjis("B▼"));
    EXPECT_EQ(capture(s, 2), "Cafter");
}

TEST_F(HtmlDrawTest, BoxesAreTheirSizeWideAndClampedToTheRow) {
    const std::string pw = "<input type=password value=abcdefghijk>";
    HVIEW v = html(pw + "\n<input size=4>\n<textarea cols=2>\n<input size=100000>\n<br><input type=checkbox checked>\n");
    const int64_t cw = v->halfwidth;
    // The box reaches "size" character widths from its start; its closing bracket follows.
    EXPECT_EQ(span(v, 1, 0, int64_t(pw.size())), 15 * cw + 4);
    EXPECT_EQ(span(v, 2, 0, 14), 4 * cw + 4);
    // Text longer than its box runs on, and the bracket closes after it.
    EXPECT_GT(span(v, 3, 0, 17), 2 * cw + 4);
    EXPECT_EQ(span(v, 4, 0, 19), 1000 * cw + 4);
    // The line break's cell and a check box after a gap.
    EXPECT_EQ(span(v, 5, 0, 4), v->digitwidth + v->charspacing);
    EXPECT_EQ(span(v, 5, 4, 34), 8 + v->lineheight + 2);

    HVIEW narrow = html("<input size=100000>after\n");
    narrow->wrapwidth = 200;
    view_layout_reset(narrow);
    rows(narrow);
    const int64_t w = span(narrow, 1, 0, 19);
    EXPECT_LE(w, view_column_width(narrow));
    EXPECT_GT(w, view_column_width(narrow) - 2 * cw);
}

TEST_F(HtmlDrawTest, OutsideRenderedModeEveryTagIsOneMarkCell) {
    HVIEW v = html("<p>x</p><img src=a.gif><input type=password value=abc>\n", false);
    const int64_t mark = v->digitwidth + v->charspacing;
    EXPECT_EQ(span(v, 1, 0, 3), mark);
    EXPECT_EQ(span(v, 1, 4, 8), mark);
    EXPECT_EQ(span(v, 1, 8, 23), mark);  // nothing else for a .gif
    EXPECT_GT(span(v, 1, 23, 55), mark + 15 * v->halfwidth);  // the mark and the box
    EXPECT_EQ(capture(v, 1), "x***");
}

TEST_F(HtmlDrawTest, TagsOfTheHeadStayTextAndLinksTakeTheLinkColour) {
    HVIEW v = html("<head><title>T</title></head>\n<body>\n<a href=\"u\">Top</a> end\n");
    EXPECT_EQ(capture(v, 1), "<head><title>T</title></head>");
    EXPECT_EQ(capture(v, 2), "");
    EXPECT_EQ(capture(v, 3), "Top end");
    v->colors[0] = 0xFF0000;
    draw_setup_colors(v);
    auto recs = texts(draw_rows(v, 3, 3, 1000));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].text, u"Top");
    ASSERT_FALSE(recs[0].foregroundRuns.empty());
    EXPECT_EQ(recs[0].foregroundRuns[0].color, gditest::rgb(0xFF0000));
    EXPECT_EQ(recs[1].text, u" end");
    ASSERT_FALSE(recs[1].foregroundRuns.empty());
    EXPECT_EQ(recs[1].foregroundRuns[0].color, gditest::rgb(v->textfg));
    // A row that starts inside a link keeps its colour.
    HVIEW w = html("<a href=u>" + std::string(60, 'a') + "</a>\n");
    w->wrapwidth = 200;
    view_layout_reset(w);
    ASSERT_GT(rows(w), 2);
    w->colors[0] = 0xFF0000;
    draw_setup_colors(w);
    recs = texts(draw_rows(w, 2, 2, 1000));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].foregroundRuns[0].color, gditest::rgb(0xFF0000));
}

// "<b>" draws its text a second time one pixel on, "<u>" a line under its text only; both end
// with their closing tags.
TEST_F(HtmlDrawTest, BoldAndUnderlineTagsAreDrawn) {
    HVIEW v = html("<body>\n<b>B</b> <u>UU</u> x\n");
    draw_setup_colors(v);
    const auto recs = draw_rows(v, 2, 2, 1000);
    int bold = 0, plain = 0;
    int64_t under_x0 = -1, under_x1 = -1;
    for (const auto& r : texts(recs)) {
        if (r.text == u"B") bold++;
        if (r.text.find(u'x') != std::u16string::npos) plain++;
        if (r.text.find(u"UU") != std::u16string::npos) under_x0 = int64_t(r.rect.x), under_x1 = int64_t(r.rect.x + r.rect.w);
    }
    EXPECT_EQ(bold, 2);
    EXPECT_EQ(plain, 1);
    ASSERT_GE(under_x0, 0);
    int lines = 0;
    for (const auto& r : recs)
        if (r.kind == pf::DrawRecord::FillRect && r.rect.h == 1 && r.color == gditest::rgb(v->textfg)) {
            lines++;
            EXPECT_GE(int64_t(r.rect.x), under_x0 - 1);
            EXPECT_LE(int64_t(r.rect.x + r.rect.w), under_x1 + 1);
        }
    EXPECT_EQ(lines, 1);
}

// The local "YYYY-MM-DD hh:mm:ss" Python gives the mail date in the zone tz.
std::string python_date(const char* tz, const std::string& value) {
    std::string cmd = std::string("TZ=") + tz +
                      " python3 -c \"import sys,email.utils;print(email.utils.parsedate_to_datetime(sys.argv[1])"
                      ".astimezone().strftime('%Y-%m-%d %H:%M:%S'))\" '" + value + "'";
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return "";
    char buf[64] = {0};
    if (!fgets(buf, sizeof buf, f)) buf[0] = 0;
    pclose(f);
    std::string s = buf;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

TEST_F(HtmlDrawTest, FeedFieldsAreLabelledAndDatesShownInTheLocalZone) {
    const char* const dates[] = {"06 May 2024 07:08:09 +0900", "31 Dec 2023 23:59:59 +0000", "01 Mar 2024 00:30:00 -0500",
                                 "29 Feb 2024 12:00:00 +0530"};
    const char* keep = getenv("TZ");
    const std::string saved = keep ? keep : "";
    for (const char* tz : {"Asia/Tokyo", "Asia/Kolkata", "UTC"}) {
        setenv("TZ", tz, 1);
        time_init();
        for (const char* d : dates) {
            HVIEW v = html(std::string("<item><dc:date>") + d + "</dc:date>\n", true, true);
            const std::string want = python_date(tz, d);
            ASSERT_EQ(want.size(), 19u) << "python3 gave no date for " << d;
            EXPECT_EQ(capture(v, 1), sjis("日付:") + want) << tz << " " << d;
        }
    }
    if (keep)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    time_init();

    HVIEW v = html("<dc:subject>News</dc:subject>\n<dc:creator>Ann</dc:creator>\n<description>Sum</description>\n"
                   "<link>http://x/</link>\n<dc:date>soon</dc:date>\n<dc:date>7 pm</dc:date>\n",
                   true, true);
    const char* const shown[] = {"分類:News", "著者:Ann", "概要:Sum", "link:http://x/", "日付:soon", "日付:7 pm"};
    for (int i = 0; i < 6; i++) EXPECT_EQ(capture(v, i + 1), sjis(shown[i])) << i;
    // The feed's link takes the link colour up to its end.
    v->colors[0] = 0xFF0000;
    draw_setup_colors(v);
    auto recs = texts(draw_rows(v, 4, 4, 1000));
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs.back().text, u"http://x/");
    EXPECT_EQ(recs.back().foregroundRuns[0].color, gditest::rgb(0xFF0000));
    HVIEW after = html("<link>u</link>tail\n", true, true);
    after->colors[0] = 0xFF0000;
    draw_setup_colors(after);
    recs = texts(draw_rows(after, 1, 1, 1000));
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs.back().text, u"tail");
    EXPECT_EQ(recs.back().foregroundRuns[0].color, gditest::rgb(after->textfg));
    // Not a news feed: the same tags vanish.
    HVIEW plain = html("<dc:subject>News</dc:subject>\n");
    EXPECT_EQ(capture(plain, 1), "News");
}

TEST_F(HtmlDrawTest, TheRendererAsksForNoSpannedCells) {
    HVIEW v = html("<table>\n");
    DRAWSTATE ds{};
    EXPECT_EQ(html_rowspan_pending(v, 1, &ds), 0);
}

}  // namespace
