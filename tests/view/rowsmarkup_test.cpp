// Structure rows of HTML and TeX texts, and HTML text files shown as their body.
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

#include "markup/heading.h"
#include "tests/view/rowsfixture.h"
#include "text/search.h"
#include "view/rowsmarkup.h"

using layouttest::LayoutTest;
using rowstest::described;
using rowstest::expect_partition;

namespace {

constexpr uint32_t kStructure = 33648600;

class MarkupRows : public LayoutTest {
protected:
    void TearDown() override {
        for (HVIEW v : views) text_patfree(v->filterpat);
        LayoutTest::TearDown();
    }
    HVIEW structure(const std::string& text, uint8_t dockind = 0) {
        HVIEW v = view(text);
        v->kind = int32_t(kStructure);
        v->minheading = 6;
        v->text->dockind = dockind;
        return v;
    }
    // Levels of the structure rows, in order.
    static std::vector<int> levels(HVIEW v) {
        while (layout_extend(v, 0) > 0) {
        }
        std::vector<int> out;
        for (int64_t n = 1, total = view_line_total(v); n <= total; n++)
            if (DISPLINE* r = view_line(v, n, 0); r->markup & 1) out.push_back(int(r->level));
        return out;
    }
};

TEST_F(MarkupRows, StructureRowsOfALine) {
    struct Case {
        const char* name;
        const char* text;
        uint8_t dockind;
        std::vector<std::string> rows;
    } cases[] = {
        {"start tag, word, end tag; the next line starts at the same depth", "<p>word</p>\n<b>x</b>\n", 0,
         {"'<p>' L1 OM h20", "'word' L0 X h0", "'</p>' L2 CM h20", "'\\n' L0 EX h0", "'<b>' L1 OM h20", "'x' L0 X h0",
          "'</b>' L2 CM h20", "'\\n' L0 EX h0", "'' L0 HX h20"}},
        {"a br tag and a comment neither open nor close", "<div><br><!-- c --><hr/></div>\n", 0,
         {"'<div>' L1 OM h20", "'<br>' L2 M h20", "'<!-- c -->' L2 M h20", "'<hr/>' L2 M h20", "'</div>' L2 CM h20",
          "'\\n' L0 EX h0", "'' L0 HX h20"}},
        {"a tag that does not close takes the rest of the line", "a <span\nb\n", 0,
         {"'a ' L0 X h0", "'<span\\n' L1 EOM h20", "'b\\n' L0 EX h0", "'' L0 HX h20"}},
        {"TeX environments open and close; a section command is a hidden stretch",
         "\\begin{itemize}\n\\section{x}\n\\item a\n\\end{itemize}\n", TEXTK_TEX,
         {"'\\begin{itemize}' L1 OM h20", "'\\n' L0 EX h0", "'\\section{x}\\n' L0 EX h0", "'\\item a\\n' L0 EX h0",
          "'\\end{itemize}' L2 CM h20", "'\\n' L0 EX h0", "'' L0 HX h20"}},
        {"a backslash inside a double-byte character is no command", "\x95\\begin{x}\n", TEXTK_TEX,
         {"'\x95\\begin{x}\\n' L0 EX h0", "'' L0 HX h20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = structure(c.text, c.dockind);
        EXPECT_EQ(described(v), c.rows);
        expect_partition(v);
    }
}

TEST_F(MarkupRows, DepthIsCappedAndNeverBelowOne) {
    std::string deep;
    for (int i = 0; i < 300; i++) deep += "<a>\n";
    deep += "</a></a>\n";
    HVIEW v = structure(deep);
    std::vector<int> l = levels(v);
    ASSERT_EQ(l.size(), 302u);
    EXPECT_EQ(l[254], 255);
    EXPECT_EQ(l[299], 255);
    EXPECT_EQ(l[300], 255);
    EXPECT_EQ(l[301], 254);
    HVIEW w = structure("</a>\n</a>\n<b>\n");
    EXPECT_EQ(levels(w), (std::vector<int>{1, 1, 1}));
}

TEST_F(MarkupRows, AFilterPatternHidesTheTagsWithoutIt) {
    HVIEW v = structure("<p>x</p><em>y</em>\n");
    v->filterpat = text_patnew(v->text, "em", 0);
    EXPECT_EQ(described(v), (std::vector<std::string>{"'<p>' L1 XOM h0", "'x' L0 X h0", "'</p>' L2 XCM h0",
                                                      "'<em>' L1 OM h20", "'y' L0 X h0", "'</em>' L2 CM h20",
                                                      "'\\n' L0 EX h0", "'' L0 HX h20"}));
    expect_partition(v);
}

// The level of each tag row is the nesting depth Python's html.parser finds before the tag,
// plus one.
TEST_F(MarkupRows, StructureLevelsAgreeWithPythonsParser) {
    const char* fixtures[] = {
        "<?xml version=\"1.0\"?>\n<!DOCTYPE html>\n<html>\n<head><title>t</title>\n<meta charset=\"x\" />\n</head>\n"
        "<body>\n<div class=\"a\"><p>one <em>two</em></p>\n<ul><li>a</li><li>b<br />c</li></ul>\n</div>\n"
        "<!-- note -->\n<table><tr><td>1</td><td><img src=\"x\" /></td></tr></table>\n</body>\n</html>\n",
        "<html><body><div><div><div><span>deep</span></div></div></div>\n<p>a</p><p>b</p>\n</body></html>\n",
        "<html>\n  <body>\n    <h1>T</h1>\n    <p>x<input type=\"t\" />y</p>\n  </body>\n</html>",
    };
    const char* script = R"(
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(s):
        super().__init__(convert_charrefs=True); s.d = 0; s.out = []
    def handle_starttag(s, tag, a): s.out.append(s.d + 1); s.d += 1
    def handle_endtag(s, tag): s.out.append(s.d + 1); s.d -= 1
    def handle_startendtag(s, tag, a): s.out.append(s.d + 1)
    def handle_comment(s, d): s.out.append(s.d + 1)
    def handle_decl(s, d): s.out.append(s.d + 1)
    def handle_pi(s, d): s.out.append(s.d + 1)
p = P(); p.feed(open(sys.argv[1]).read()); p.close()
print(' '.join(map(str, p.out)))
)";
    for (const char* f : fixtures) {
        SCOPED_TRACE(f);
        char path[] = "/tmp/rowsmarkupXXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, f, strlen(f)), ssize_t(strlen(f)));
        close(fd);
        std::string cmd = "python3 -c \"$VV_PY\" " + std::string(path);
        setenv("VV_PY", script, 1);
        FILE* out = popen(cmd.c_str(), "r");
        ASSERT_TRUE(out);
        std::vector<int> expected;
        for (int n; fscanf(out, "%d", &n) == 1;) expected.push_back(n);
        ASSERT_EQ(pclose(out), 0);
        unlink(path);
        ASSERT_FALSE(expected.empty());
        HVIEW v = structure(f);
        EXPECT_EQ(levels(v), expected);
        expect_partition(v);
    }
}

// An HTML text file the system wrote, shown as a document.
const char kFile[] =
    "<html>\n<head>\n<meta name=\"generator\" content=\"VoveRedoRuza\" />\n<title>t</title>\n</head>\n<body>\n"
    "intro\n<div>\n<div>\n<div>\ntext\n<script type=\"x\">\n</body>\n</html>\n";

TEST_F(MarkupRows, AnHtmlTextFileShowsItsBody) {
    HVIEW v = view(kFile);
    v->layoutstate |= LS_HTMLPART;
    std::vector<std::string> rows = described(v);
    const std::vector<std::string> want = {
        "'<html>\\n' L0 HEX p1 h0",
        "'<head>\\n' L0 HEX p1 h0",
        "'<meta name=\"generator\" content=\"VoveRedoRuza\" />\\n' L0 EX p1 h0",
        "'<title>t</title>\\n' L0 EX p1 h0",
        "'</head>\\n' L0 EX p1 h0",
        "'<body>\\n' L0 EX h0",
        "'intro\\n' L0 HE h20",
        "'<div>\\n' L0 HE h20",
        "'<div>\\n' L0 HE h20",
        "'<div>\\n' L0 HE h20",
        "'text\\n' L0 HE h20",
        "'<script type=\"x\">\\n' L0 HE h20",
        "'</body>\\n' L0 EX p1 h0",
        "'</html>\\n' L0 EX p1 h0",
        "'' L0 HX h20",
    };
    EXPECT_EQ(rows, want);
    EXPECT_TRUE(v->layoutstate & LS_HTMLFILE);
    EXPECT_EQ(v->layout.shownrows, 6);
    expect_partition(v);

    HVIEW t = view(kFile);
    t->layoutstate |= LS_HTMLPART;
    t->astext = 1;
    for (const std::string& r : described(t)) EXPECT_EQ(r.find(" X"), std::string::npos) << r;
}

TEST_F(MarkupRows, TagOnlyLinesShrinkAndScriptLinesHide) {
    HVIEW v = view(kFile);
    v->layoutstate |= LS_HTMLPART;
    v->markupreq = 1;
    v->text->style = static_cast<TEXTSTYLE*>(calloc(1, sizeof(TEXTSTYLE)));
    std::vector<std::string> rows = described(v);
    free(v->text->style);
    v->text->style = nullptr;
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_TRUE(v->markup);
    EXPECT_EQ(rows[6], "'intro\\n' L0 HE h20");
    EXPECT_EQ(rows[7], "'<div>\\n' L0 HE K3 h6");  // a third of 20 and no leading
    EXPECT_EQ(rows[8], "'<div>\\n' L0 HEX K3 h0");
    EXPECT_EQ(rows[9], "'<div>\\n' L0 HEX K3 h0");
    EXPECT_EQ(rows[10], "'text\\n' L0 HE h20");
    EXPECT_EQ(rows[11], "'<script type=\"x\">\\n' L0 HEX h0");
    expect_partition(v);
}

TEST_F(MarkupRows, TheOptionLineSetsTableLineFeeds) {
    const std::string text = std::string("<meta name=\"generator\" content=\"VoveRedoRuza\">\n") +
                             "<meta name=\"htf-option\" content=\"tablelf=1\" />\n<body>\nx\n";
    HVIEW v = view(text);
    v->layoutstate |= LS_HTMLPART;
    described(v);
    EXPECT_TRUE(v->tablelf);
    HVIEW fixed = view(text);
    fixed->layoutstate |= LS_HTMLPART;
    fixed->tablelffixed = 1;
    described(fixed);
    EXPECT_FALSE(fixed->tablelf);
    // Outside an HTML part or mail message nothing is recognised.
    HVIEW plain = view(text);
    described(plain);
    EXPECT_FALSE(plain->layoutstate & LS_HTMLFILE);
}

// A line holding only a page or column break annotation is hidden where annotations are
// interpreted; text after the annotation, or another annotation, keeps the line.
TEST_F(MarkupRows, AnnotationOnlyLinesAreHidden) {
    const struct {
        const char* u8;
        bool hidden;
    } cases[] = {
        {"［＃改ページ］\n", true}, {"［＃改丁］\r\n", true}, {"［＃改ページ］x\n", false}, {"［＃太字］\n", false},
        {"x［＃改ページ］\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.u8);
        for (int annotation : {1, 0}) {
            HVIEW v = view("a\n" + layouttest::sjis(c.u8) + "b\n");
            TEXTSTYLE st{};
            st.notation = 86893561;  // bracket annotations
            st.flags = 2 | 4 | 8;
            v->text->style = style_copy(&st);
            v->markup = 1;
            v->annotation = uint32_t(annotation);
            std::vector<std::string> rows = described(v);
            style_free(v->text->style);
            v->text->style = nullptr;
            ASSERT_GE(rows.size(), 3u);
            bool hidden = rows[1].find(" K3 h0") != std::string::npos && rows[1].find('X') != std::string::npos;
            EXPECT_EQ(hidden, c.hidden && annotation) << rows[1];
            expect_partition(v);
        }
    }
}

}  // namespace
