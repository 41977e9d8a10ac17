// Heading detection: every text kind's convention as a table of lines, the attributes that steer
// it, the level caps, a line the gap splits, and the small readers (HTML, RSS, tags, PDF heads).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/mem.h"
#include "markup/htmltag.h"
#include "markup/textstyle.h"
#include "pdf/pdf.h"
#include "markup/heading.h"
#include "text/text.h"
#include "text/textline.h"
#include "view/dizaro.h"

namespace {

struct Setup {
    uint8_t kind = 0;
    uint8_t variant = 0;   // Markdown variant
    uint8_t dotstoo = 0;   // kind 22 with heading setting 612335
    uint8_t tabs = 0;      // heading dots may follow tabs
    uint8_t langclass = 0;
    uint8_t pdfmode = 0;
    uint8_t tagmode = 0;   // heading-tag mode of the compiled type
};

// A text of the bytes whose type is settled: detection reads only the attributes set here.
struct Doc {
    HTEXT t;
    TEXTSTYLE style{};
    Doc(const std::string& bytes, const Setup& s = {}) {
        t = text_newdoc();
        if (!bytes.empty()) text_insert(t, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
        text_rewind(t);
        t->notypeauto = 1;
        t->dockind = s.kind;
        t->mddialect = s.variant;
        t->mdvariant = s.dotstoo;
        t->headopt = s.tabs;
        t->langclass = s.langclass;
        t->pdfmode = s.pdfmode;
        if (s.tagmode) {
            style.flags = uint32_t(s.tagmode) << STYLEF_SYNTAX_SHIFT;
            t->style = &style;
        }
    }
    ~Doc() {
        t->style = nullptr;
        text_free(t);
    }
    // The physical start of the 0-based line n.
    int64_t line(int n) const {
        int64_t p = 0;
        for (int i = 0; i < n; i++) p = text_nextlinelog(t, p);
        return text_physpos(t, p);
    }
    std::string title(int64_t phys, const HEADRANGE& r) const {
        std::string s;
        int64_t log = text_logpos(t, phys) + int64_t(r.start);
        for (uint64_t i = 0; i < r.len; i++) s += t->buf[text_physpos(t, log + int64_t(i))];
        return s;
    }
};

class Heading : public ::testing::Test {
protected:
    static void SetUpTestSuite() { chr_init(); }
};

struct Case {
    const char* what;
    Setup setup;
    const char* bytes;
    int line;
    int level;         // with a range request
    const char* title; // null: no heading
    uint8_t kind;
    int bare = -1;     // level without a range request when it differs
};

const Setup kDots{}, kMd{.kind = 14}, kMd1{.kind = 14, .variant = 1}, kMd2{.kind = 22, .variant = 2},
    kTex{.kind = 5}, kHtml{.kind = 1}, kRss{.kind = 2}, kCss{.kind = 15}, kScene{.kind = 16},
    kList{.kind = 100}, kPdf{.pdfmode = 1}, kTags{.tagmode = 3};

const Case kCases[] = {
    // Dots: the level is their count, bit 1 of the flags says so; the date stamp is cut.
    {"four dots", kDots, "....four\r\n", 0, 4, "four", 1},
    {"ten dots", kDots, "..........ten", 0, 10, "ten", 1},
    {"no dots", kDots, "plain . text", 0, 0, nullptr, 0},
    {"dot alone", kDots, ".", 0, 1, "", 1},
    {"date stamp", kDots, ".with stamp:261228:093000\r\n", 0, 1, "with stamp", 1},
    {"short stamp kept", kDots, ".short:2612:0930", 0, 1, "short:2612:0930", 1},
    {"tab before dots, no option", kDots, "\t..x", 0, 0, nullptr, 0},
    {"tab before dots, option", {.tabs = 1}, "\t\t..x", 0, 2, "x", 1},
    {"second line", kDots, "x\n...y\n", 1, 3, "y", 1},
    // "#" headings and underlines.
    {"hash, variant 0", kMd, "#Title", 0, 1, "Title", 14},
    {"hash then letter, variant 1", kMd1, "#Title", 0, 0, nullptr, 0},
    {"hash, space, trailing marks", kMd1, "# Title ##", 0, 1, "Title", 14},
    {"trailing blanks and marks", kMd1, "### A # b #  \t", 0, 3, "A # b", 14},
    {"only marks", kMd1, "## ##", 0, 2, "", 14},
    {"quotes before", kMd1, ">\x81\x84>## Q", 0, 2, "Q", 14},
    {"blank before hash", kMd1, " # no", 0, 0, nullptr, 0},
    {"blank after a quote", kMd1, "> # no", 0, 0, nullptr, 0},
    {"underline =", kMd1, "Title\n==\nx", 0, 1, "Title", 13},
    {"underline -", kMd1, "Sub\n-----\n", 0, 2, "Sub", 13},
    {"underline with blank after", kMd1, "Title\n== \n", 0, 0, nullptr, 0},
    {"one = is no underline", kMd1, "Title\n=\n", 0, 0, nullptr, 0},
    {"quoted underline", kMd1, "> T\n>==\n", 0, 1, "> T", 13},
    {"last line", kMd1, "Title", 0, 0, nullptr, 0},
    {"dots in kind 14, variant 0", kMd, "..two", 0, 2, "two", 1},
    {"dots in kind 14, variant 1", kMd1, "..two", 0, 0, nullptr, 0},
    {"dots in kind 22, variant 2, dots on", {.kind = 22, .variant = 2, .dotstoo = 1}, "..two", 0, 2, "two", 1},
    {"dots in kind 22 without the setting", kMd2, "..two", 0, 0, nullptr, 0},
    // TeX.
    {"section", kTex, "\\section{Word} more", 0, 4, "Word", 10},
    {"indented title", kTex, "  \t\\title{T}", 0, 1, "T", 10},
    {"subsubsection", kTex, "\\subsubsection{S}", 0, 6, "S", 10},
    {"starred section", kTex, "\\section*{Word}", 0, 0, nullptr, 0},
    {"no brace closing", kTex, "\\chapter{open", 0, 3, "", 10},
    {"end of document", kTex, "\\end{document}", 0, 1, "document", 99},
    {"other command", kTex, "\\begin{document}", 0, 0, nullptr, 0},
    // HTML.
    {"h2", kHtml, "<h2>Two</h2> tail", 0, 2, "Two", 1},
    {"indented H1 with attributes", kHtml, "  <H1 id=x>One</H1>", 0, 1, "One", 1},
    {"no closing tag", kHtml, "<h3>Three", 0, 3, "Three", 1},
    {"h7", kHtml, "<h7>x</h7>", 0, 0, nullptr, 0},
    {"closing tag first", kHtml, "</h2>", 0, 0, nullptr, 0},
    {"header tag", kHtml, "<header>", 0, 0, nullptr, 0},
    // Scenario marks, each kind in order.
    {"scene ○", kScene, "\x81\x9B" "A", 0, 3, "A", 51},
    {"scene ●", kScene, "\x81\x9C" "B", 0, 3, "B", 52},
    {"scene ◎ after spaces", kScene, "\x81\x40\x81\x40\x81\x9D" "C", 0, 3, "C", 53},
    {"scene □", kScene, "\x81\xA0" "D", 0, 3, "D", 54},
    {"scene ■", kScene, "\x81\xA1" "E", 0, 3, "E", 55},
    {"scene △", kScene, "\x81\xA2" "F", 0, 3, "F", 56},
    {"scene ▲", kScene, "\x81\xA3" "G\r\n", 0, 3, "G", 57},
    {"no mark", kScene, " \x81\x9B" "x", 0, 0, nullptr, 0},
    // Language classes.
    {"class 4 Sub", {.langclass = 4}, "Private Sub Name(a)", 0, 3, "Name", 6},
    {"class 4 End Sub", {.langclass = 4}, "End Sub", 0, 0, nullptr, 0, 3},
    {"class 4 any case", {.langclass = 4}, "FUNCTION f", 0, 3, "f", 6},
    {"class 2 exact case", {.langclass = 2}, "Sub f", 0, 0, nullptr, 0},
    {"class 2 sub", {.langclass = 2}, "sub f {", 0, 3, "f", 6},
    {"class 3 class", {.langclass = 3}, "class A(B):", 0, 2, "A", 6},
    {"class 3 def after a non-word", {.langclass = 3}, "def (x)", 0, 3, "(x)", 6},
    {"class 3 quoted keyword", {.langclass = 3}, "\"def\" x", 0, 0, nullptr, 0},
    {"class 3 word inside a word", {.langclass = 3}, "undef x", 0, 0, nullptr, 0},
    {"class 1 program", {.langclass = 1}, "Program Main;", 0, 2, "Main", 6},
    {"class 5 never", {.langclass = 5}, ".dots", 0, 0, nullptr, 0},
    {"class without keyword: dots", {.langclass = 3}, "..x", 0, 2, "x", 1},
    // RSS.
    {"item", kRss, "<item>x</item>\n", 0, 1, "<item>", 8},
    {"channel with attributes", kRss, "<channel a=\"1\">\n", 0, 1, "<channel a=\"1\">", 8},
    {"link", kRss, "<link>u</link>\r\nz", 0, 2, "<link>u</link>\r\n", 1},
    {"open description", kRss, "<description>d\nmore\n", 0, 2, "<description>d\n", 9, 3},
    {"closed description", kRss, "<description>d</description>\n", 0, 2, "<description>d</description>\n", 1, 3},
    {"self-closed description", kRss, "<description/>\n", 0, 2, "<description/>\n", 1},
    {"dc:date", kRss, "<dc:date>2026</dc:date>\n", 0, 2, "<dc:date>2026</dc:date>\n", 1},
    {"itemx", kRss, "<items>\n", 0, 0, nullptr, 0},
    {"at the end", kRss, "x\n", 1, 0, nullptr, 0},
    // Style sheets.
    {"selector", kCss, "body, p {color:red}", 0, 3, "body, p ", 1},
    {"no brace", kCss, "color: red;", 0, 0, nullptr, 0},
    // Level-numbered lists.
    {"0A and TAB", kList, "0A\tten", 0, 10, "ten", 1},
    {"01 and TAB", kList, "01\tone", 0, 1, "one", 1},
    {"0A and blank", kList, "0A ten", 0, 0, nullptr, 0},
    {"lower case", kList, "z\tz", 0, 35, "z", 1},
    {"00", kList, "00\tx", 0, 0, nullptr, 0},
    {"base 36 capped", kList, "ZZZZ\tx", 0, 255, "x", 1},
    {"no headings", {.kind = 101}, ".x", 0, 0, nullptr, 0},
    {"image", {.kind = 4}, ".x", 0, 0, nullptr, 0},
    // PDF source lines.
    {"obj", kPdf, "12 0 obj\n<<>>", 0, 2, "12 0 obj", 11},
    {"obj with more blanks", kPdf, "1  0   obj<<", 0, 2, "1  0   obj", 11},
    {"obj then letter", kPdf, "12 0 objx", 0, 0, nullptr, 0},
    {"xref", kPdf, "xref\n", 0, 2, "xref", 11},
    {"trailer", kPdf, "trailer<<", 0, 2, "trailer", 11},
    {"trailers", kPdf, "trailers", 0, 0, nullptr, 0},
    {"dots in PDF source", kPdf, ".x", 0, 0, nullptr, 0},
    // Inline heading tags.
    {"H tag", kTags, "\x1F#!H\x1D=2\x1ETitle", 0, 2, "Title", 1},
    {"h tag, no marks", kTags, "\x1Fh\x1D" "3\x1ET", 0, 3, "T", 1},
    {"INDENT wrapper", kTags, "\x1FINDENT\x1D=1\x1E\x1F#H\x1D=4\x1EIn", 0, 4, "In", 1},
    {"INDENT without a second tag", kTags, "\x1FINDENT\x1D=1\x1Ex", 0, 0, nullptr, 0},
    {"level 0", kTags, "\x1FH\x1D=0\x1Ex", 0, 0, nullptr, 0},
    {"other tag", kTags, "\x1FHR\x1D=2\x1Ex", 0, 0, nullptr, 0},
    {"dots are no tags", kTags, "..x", 0, 0, nullptr, 0},
    {"level capped", kTags, "\x1FH\x1D=99999\x1Ex", 0, 255, "x", 1},
};

TEST_F(Heading, EveryKindAsATable) {
    for (const Case& c : kCases) {
        Doc d(c.bytes, c.setup);
        const int64_t p = d.line(c.line);
        HEADRANGE r{};
        r.kind = 0xEE;
        EXPECT_EQ(outline_heading_level(d.t, p, &r), c.level) << c.what;
        EXPECT_EQ(outline_heading_level(d.t, p, nullptr), c.bare < 0 ? c.level : c.bare) << c.what;
        if (!c.title) {
            EXPECT_EQ(r.kind, 0xEE) << c.what << ": the range is filled only for a heading";
            continue;
        }
        EXPECT_EQ(d.title(p, r), c.title) << c.what;
        EXPECT_EQ(int(r.kind), int(c.kind)) << c.what;
        const bool dots = c.setup.kind == 0 && !c.setup.pdfmode && !c.setup.tagmode && c.kind == 1;
        EXPECT_EQ(r.flags, dots ? HEADF_DOTS : 0) << c.what;
    }
}

TEST_F(Heading, LevelsCapAtAByte) {
    // 256 dots or "#" marks must not wrap to level 0 in the display lines' byte.
    Doc d(std::string(256, '.') + "x");
    HEADRANGE r{};
    EXPECT_EQ(outline_heading_level(d.t, d.line(0), &r), 255);
    EXPECT_EQ(r.start, 256u);
    Doc h(std::string(300, '#') + " x", {.kind = 14});
    EXPECT_EQ(outline_heading_level(h.t, h.line(0), &r), 255);
    EXPECT_EQ(h.title(h.line(0), r), "x");
}

TEST_F(Heading, BadArgumentsLeaveTheRange) {
    Doc d(".x");
    HEADRANGE r{};
    r.len = 77;
    EXPECT_EQ(outline_heading_level(d.t, -1, &r), 0);
    EXPECT_EQ(outline_heading_level(d.t, 1000, &r), 0);
    EXPECT_EQ(outline_heading_level(nullptr, 0, &r), 0);
    EXPECT_EQ(r.len, 77u);
    EXPECT_EQ(outline_heading_at(d.t, nullptr, &r), 0);
    EXPECT_EQ(outline_heading_at(d.t, d.t->buf + d.line(0), &r), 1);
    HTEXT empty = text_newdoc();
    EXPECT_EQ(outline_heading_level(empty, 0, nullptr), 0);
    text_free(empty);
}

TEST_F(Heading, LineSplitByTheGap) {
    // The gap inside a heading line: the title is still the whole logical line.
    Doc d("x\n..Title here\nnext\n");
    text_setcur(d.t, 6);
    text_insert(d.t, "!", TI_BYTES | 1);
    ASSERT_GT(d.t->gapend, d.t->gapstart);
    ASSERT_LT(d.t->gapend, d.t->buffsize);
    const int64_t p = text_physpos(d.t, 2);
    HEADRANGE r{};
    EXPECT_EQ(outline_heading_level(d.t, p, &r), 2);
    EXPECT_EQ(d.title(p, r), "Ti!tle here");
    // And an underline behind the gap.
    Doc m("Title\n=\nx", {.kind = 14});
    text_setcur(m.t, 7);
    text_insert(m.t, "=", TI_BYTES | 1);
    EXPECT_EQ(outline_heading_level(m.t, m.line(0), &r), 1);
    EXPECT_EQ(r.kind, HEADK_UNDERLINE);
}

TEST_F(Heading, LongLinesAsWholeLines) {
    // A level read from a long line's start is the whole line's, wherever the gap splits it
    // (the gap far into a long line splits it after its last byte below 0x40 well before the
    // caret) and however far its marks run.
    const std::string tail(70000, 'x');
    struct Long {
        const char* what;
        ::Setup setup;
        std::string bytes;
        int level;
    } cases[] = {
        {"dots", {}, "..." + tail, 3},
        {"dots past the first bytes", {}, std::string(600, '.') + tail, 255},
        {"dots up to the first bytes", {}, std::string(254, '.') + "x" + tail, 254},
        {"no dots", {}, tail + ".", 0},
        {"tabs before dots", {.tabs = 1}, std::string(400, '\t') + ".." + tail, 2},
        {"tabs alone", {.tabs = 1}, std::string(70000, '\t'), 0},
        {"TeX after blanks", {.kind = TEXTK_TEX}, std::string(250, ' ') + "\\section{" + tail + "}", 4},
        {"HTML after blanks", {.kind = TEXTK_HTML}, std::string(252, ' ') + "<h3>" + tail, 3},
        {"a long level list mark", {.kind = TEXTK_LEVELLIST}, tail + "\tT", 255},
        {"a level list without a tab", {.kind = TEXTK_LEVELLIST}, tail, 0},
        {"CSS brace far on", {.kind = TEXTK_CSS}, tail + "{", 3},
    };
    for (const Long& c : cases) {
        const int64_t n = int64_t(c.bytes.size());
        for (int64_t typed : {int64_t(-1), int64_t(100), n - 10}) {
            Doc d(c.bytes + "\nnext\n", c.setup);
            if (typed >= 0) text_movegap(d.t, text_physpos(d.t, typed));  // as the caret brings it
            const int64_t p = d.line(0);
            HEADRANGE r{};
            EXPECT_EQ(outline_heading_level(d.t, p, nullptr), c.level) << c.what << ", typed at " << typed;
            EXPECT_EQ(outline_heading_level(d.t, p, &r), c.level) << c.what << ", typed at " << typed;
        }
    }
}

TEST_F(Heading, CursorLineAndMenuViews) {
    Doc d("a\n...b\n");
    text_setcur(d.t, 4);
    EXPECT_EQ(outline_heading_cur(d.t), 3);
    EXPECT_EQ(outline_uses_rules(d.t), 0);
    d.t->headpatmode = 1;
    d.t->notypeauto = 0;
    EXPECT_EQ(outline_uses_rules(d.t), 1);
    d.t->notypeauto = 1;
    EXPECT_EQ(outline_uses_rules(d.t), 0);
    // A text first shown in a menu-like view is marked as having no type, and is read as such.
    for (uint32_t kind : {32292632u, 613533u, 22087196u, 0u}) {
        auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->kind = int32_t(kind);
        if (!kind) v->role = 46;
        Doc m(".x");
        m.t->notypeauto = 0;
        m.t->headpatmode = 1;
        m.t->view = v;
        EXPECT_EQ(outline_heading_level(m.t, m.line(0), nullptr), 1) << kind;
        EXPECT_EQ(m.t->notypeauto, 1u) << kind;
        m.t->view = nullptr;
        mem_free(v);
    }
}

TEST_F(Heading, SmallReaders) {
    EXPECT_EQ(outline_dot_level("...x"), 3);
    EXPECT_EQ(outline_dot_level("x."), 0);
    EXPECT_EQ(outline_dot_level(nullptr), 0);
    struct {
        const char* s;
        int level;
    } html[] = {{"<h1>", 1}, {" \t<H6 a>", 6}, {"</h3>", -3}, {"<h0>", 0}, {"<h7>", 0},
                {"<h1x>", 0}, {"<h1_>", 0}, {"<h12>", 0}, {"<hr>", 0}, {"x<h1>", 0}};
    for (auto& c : html) EXPECT_EQ(outline_html_level(c.s), c.level) << c.s;
    struct {
        const char* s;
        int level;
    } rss[] = {{"<item>", 1}, {"<channel>", 1}, {"<link>", 2}, {"<description>", 3}, {"<description/>", 2},
               {"<dc:creator>", 2}, {"<dc:subject>", 2}, {"<dc:other>", 0}, {" <item>", 0}, {"<itemx>", 0},
               {"</item>", 0}};
    for (auto& c : rss) EXPECT_EQ(outline_rss_level(c.s), c.level) << c.s;

    int n = 0;
    EXPECT_EQ(html_tag_is("<input type=x>", "input", &n), 1);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(html_tag_is("/textarea>", "textarea"), 2);
    EXPECT_EQ(html_tag_is("inputs", "input"), 0);
    EXPECT_EQ(html_tag_is("<Input>", "input"), 0);
    EXPECT_EQ(html_tag_is("<input", "input"), 1);
    EXPECT_EQ(html_tag_is(nullptr, "input"), 0);

    const char tagged[] = "\x1FH\x1D=1\x1Etitle\x1E\r\n";
    EXPECT_EQ(html_tag_end(tagged), tagged + 6);
    const char none[] = "abc\ndef\x1E";
    EXPECT_EQ(html_tag_end(none), none + 3);
    const char* empty = "";
    EXPECT_EQ(html_tag_end(empty), empty);

    struct {
        const char* s;
        int len;
    } obj[] = {{"10 0 obj", 8}, {"1 0 obj ", 7}, {"1 0 obj1", 0}, {"1 0obj", 0}, {"1 x obj", 0},
               {" 1 0 obj", 0}, {"1\t0 obj", 0}, {"1 0 ob", 0}};
    for (auto& c : obj) EXPECT_EQ(pdf_match_obj(c.s, c.s + strlen(c.s)), c.len) << c.s;
    EXPECT_EQ(pdf_match_obj("1 0 obj", nullptr), 0);
}

// Unset, the road to PDF leaves a PDF source with only its "xref" and "trailer" lines; the other
// kinds do not ask it.
TEST_F(Heading, WithoutThePdfRoad) {
    struct Unset {
        const HEADINGROADS saved = heading_roads;
        Unset() { heading_roads = {}; }
        ~Unset() { heading_roads = saved; }
    } unset;
    const struct {
        ::Setup setup;
        const char* bytes;
        int level;
    } cases[] = {{kRss, "<item>x</item>\n", 1}, {kRss, "<dc:date>2026</dc:date>\n", 2},
                 {kPdf, "12 0 obj\n<<>>", 0}, {kPdf, "xref\n", 2},
                 {kPdf, "trailer<<", 2},      {kHtml, "<h2>t</h2>", 2},
                 {kDots, "..x", 2}};
    for (const auto& c : cases) {
        Doc d(c.bytes, c.setup);
        HEADRANGE r{};
        EXPECT_EQ(outline_heading_level(d.t, d.line(0), &r), c.level) << c.bytes;
    }
}

}  // namespace
