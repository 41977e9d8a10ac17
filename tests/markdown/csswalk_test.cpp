// The style records of Markdown lines drawn with a sheet: the element path of every line, the
// list markers and rules among the items, inline spans, and the item limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cp932.h"
#include "draw/drawcss.h"
#include "draw/drawstate.h"
#include "draw/headstyle.h"
#include "text/recfield.h"
#include "markdown/css.h"
#include "markdown/cssint.h"
#include "markdown/mdblock.h"
#include "tests/view/viewfixture.h"
#include "markup/linerule.h"
#include "text/linetab.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/window.h"
#include "view/dizaro.h"

namespace {

class CssWalk : public viewtest::ViewTest {
protected:
    std::vector<HTEXT> texts;
    void TearDown() override {
        for (HVIEW v : views) {
            view_css_free(v, 1);
            v->text = nullptr;
        }
        for (HTEXT t : texts) text_free(t);
        ViewTest::TearDown();
    }
    // A Markdown view (lines in UTF-8 with \n) drawing with the sheet, boxes laid out.
    HVIEW md(const std::string& u8, const char* sheet, int dialect = 2) {
        std::string s = testcp932::from_utf8(u8), crlf;
        for (char c : s) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        HTEXT t = text_new();
        t->dockind = 14;
        t->mddialect = uint32_t(dialect);
        t->notypeauto = 1;
        text_insert(t, crlf.c_str(), 0);
        text_linetabinit(t);
        return sheet_view(t, sheet);
    }
    // A view of the text (owned from here on) drawing with the sheet, boxes laid out.
    HVIEW sheet_view(HTEXT t, const char* sheet) {
        texts.push_back(t);
        HVIEW v = view(false);
        v->text = t;
        v->lineheight = 16;
        v->csslayout = 2;
        v->cssdraw = CSSD_ON;
        v->csssheet = css_normalize(sheet);
        return v;
    }
    // The element path of line n, "/"-separated.
    static std::string path(HVIEW v, int64_t n) {
        md_css_parse(v, n, CSSP_KEEPPATH, nullptr);
        std::string r;
        if (v->csspath)
            for (char c : text_string(v->csspath)) r += c == '\n' ? '/' : c == '\r' ? '\0' : c;
        std::string out;
        for (char c : r)
            if (c) out += c;
        if (!out.empty()) out.pop_back();
        text_free(v->csspath);
        v->csspath = nullptr;
        return out;
    }
    static std::vector<STYLEBOX> items(HVIEW v, int64_t n) {
        md_css_parse(v, n, 0, nullptr);
        return std::vector<STYLEBOX>(v->csspara->items, v->csspara->items + v->csspara->nitems);
    }
};

TEST_F(CssWalk, ElementPathsOfLines) {
    struct Case {
        const char* doc;
        std::vector<std::string> paths;  // per line
    } cases[] = {
        {"> - a\n> - b\n", {"blockquote/ul/li", "blockquote/ul/li"}},
        {"- a\n\n- b\n", {"ul/li/p", "ul/li/p", "ul/li/p"}},  // loose: every item a paragraph
        {"1. one\n2. two\n", {"ol/li", "ol/li"}},
        {"Title\n=====\n\nSub\n---\n", {"h1", "", "", "h2", ""}},
        {"para one\npara two\n\n***\n", {"p", "p", "", ""}},
        {"# Head\n\n```\ncode\n```\n", {"h1", "", "pre", "pre", ""}},  // the closing fence has no content
        {"> quoted\n", {"blockquote/p"}},
        {"- a\n    - b\n- c\n", {"ul/li", "ul/li/ul/li", "ul/li"}},
    };
    for (const Case& c : cases) {
        HVIEW v = md(c.doc, "");
        for (size_t i = 0; i < c.paths.size(); ++i)
            EXPECT_EQ(path(v, int64_t(i + 1)), c.paths[i]) << c.doc << " line " << i + 1;
    }
}

TEST_F(CssWalk, BoxesMarkersAndRules) {
    const char* sheet =
        "blockquote { margin-left: 10px; border-left: 3px solid #808080; padding-left: 4px; background: #eeeeee; }\n"
        "ul { margin-left: 20px; }\nol { margin-left: 20px; }\nli { color: #112233; }\n"
        "h2 { margin-top: 6px; }\nh2 strong { color: #00ff00; }\nh2>strong { font-style: italic; }\n"
        "div { margin-left: 2px; }\ndiv.note { margin-left: 5px; }\n";
    HVIEW v = md("> - item\n", sheet);
    md_css_parse(v, -1, 0, nullptr);
    HEADSTYLE* hs = md_css_parse(v, 1, 0, nullptr);
    ASSERT_TRUE(hs);
    // Quote: margin 10 (no fill: the first element), border 3, padding 4 as a fill; list 20.
    EXPECT_EQ(hs->box[HSIDE_LEFT].margin, 10 + 3 + 4 + 20);
    EXPECT_EQ(hs->textcolor, 0x332211u);
    std::vector<STYLEBOX> it = items(v, 1);
    ASSERT_GE(it.size(), 3u);
    EXPECT_EQ(it[0].kind, uint32_t(SBK_FILL));
    EXPECT_EQ(it[0].pos, 10);
    EXPECT_EQ(it[0].thick, 3);
    EXPECT_EQ(it[0].color, 0x808080u);
    EXPECT_TRUE(it[0].flags & SBF_EDGE);
    EXPECT_EQ(it[1].pos, 13);
    EXPECT_EQ(it[1].color, 0xEEEEEEu);
    const STYLEBOX& marker = it.back();
    EXPECT_EQ(marker.kind, uint32_t(SBK_BULLET));
    EXPECT_EQ(marker.pos, 37 - 3 * (16 / 4));
    EXPECT_EQ(marker.thick, 4);

    v = md("1. one\n", sheet);
    EXPECT_EQ(items(v, 1).back().kind, uint32_t(SBK_NUMBER));
    // A nested item's marker stands in by its list's margin.
    v = md("- a\n    - b\n", sheet);
    EXPECT_EQ(items(v, 2).back().pos - items(v, 1).back().pos, 20);
    // A sheet without a rule for li still gives its items their markers.
    v = md("- a\n", "p { color: #000000; }\n");
    it = items(v, 1);
    ASSERT_EQ(it.size(), 1u);
    EXPECT_EQ(it[0].kind, uint32_t(SBK_BULLET));
    v = md("a\n\n***\n", "");
    it = items(v, 3);
    ASSERT_EQ(it.size(), 1u);
    EXPECT_EQ(it[0].kind, uint32_t(SBK_RULE));
    EXPECT_EQ(it[0].side, uint32_t(SBS_RULE));

    // A container with a class takes "div" and then "div.note".
    v = md("% note\ntext\n%\n", sheet);
    EXPECT_EQ(path(v, 2), "div/p");
    hs = md_css_parse(v, 2, 0, nullptr);
    EXPECT_EQ(hs->box[HSIDE_LEFT].margin, 5);

    // Inline spans: strong inside an h2 takes strong, h2 strong and h2>strong; sub is half size.
    v = md("## A **b**\n", sheet);
    md_css_parse(v, 1, 0, nullptr);
    v->cssparano = 1;
    HEADSTYLE* in = css_inline_style(v, 2);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->textcolor, 0xFF00u);
    EXPECT_TRUE(in->flags & HSF_ITALIC);
    in = css_inline_style(v, 25382);
    ASSERT_TRUE(in);
    EXPECT_GT(in->size, 0);
    HEADSTYLE plain{};
    plain.basesize = 16;
    const char* half = "50%";
    EXPECT_EQ(in->size, css_length(&half, &plain, CSSL_FONT, v));
    EXPECT_EQ(css_inline_style(v, 7), nullptr);
}

// On the block-structure corpus, every line's kept path equals the chain of block elements
// cmark gives the line, but for the differences by design of the table.
TEST_F(CssWalk, PathsAgainstCmark) {
    namespace fs = std::filesystem;
    std::string py;
    for (const char* p : {"python3", "/usr/bin/python3"})
        if (system((std::string(p) + " -c 'import html5lib' 2>/dev/null").c_str()) == 0) {
            py = p;
            break;
        }
    if (py.empty() || system("cmark --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "cmark or python3-html5lib missing";
    const fs::path data = fs::path(VV_TEST_DATA) / "markdown";
    const fs::path out = fs::temp_directory_path() / ("csscmark-" + std::to_string(getpid()));
    fs::create_directories(out);
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(data / "corpus")) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::string args;
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string doc = ss.str();
        HVIEW v = md(doc, "", 1);
        const fs::path mine = out / (f.stem().string() + ".paths");
        std::ofstream o(mine);
        const int64_t lines = std::count(doc.begin(), doc.end(), '\n') + (doc.empty() || doc.back() == '\n' ? 0 : 1);
        for (int64_t n = 1; n <= lines; ++n) o << path(v, n) << "\n";
        args += " '" + f.string() + "' '" + mine.string() + "'";
    }
    const std::string cmd = py + " '" + (fs::path(VV_TEST_DATA).parent_path() / "markdown" / "css_cmark.py").string() + "' '" +
                            (data / "css-cmark-diffs.tsv").string() + "'" + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string report;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) report += buf;
    const int rc = pclose(p);
    fs::remove_all(out);
    EXPECT_EQ(rc, 0) << report;
}

// A tagged line takes the paragraph style of the text type's line-style rule it matches: its
// "div." class, with the edges where the neighbour's style differs; the rule's marked part gives
// the two positions. Lines of no style are paragraphs of "div.std".
TEST_F(CssWalk, TaggedLinesTakeTheirLineStyle) {
    const std::string doc = testcp932::from_utf8("1:見出し\r\n1:続き\r\n本文\r\n2:x\r\n");
    HTEXT t = text_newstr(doc.c_str());
    t->notypeauto = 1;
    HTEXT type = rec_new();
    t->texttype = type;  // the text owns it
    rec_settext(type, LINERULE_KEY1, "1:");
    rec_settext(type, LINERULE_KEY1 + 1, "2:");
    text_linetabinit(t);
    const std::string one = css_idname(5530) + "." + css_idname(20800), two = css_idname(5530) + "." + css_idname(20801);
    const std::string sheet = one + " { margin-left: 7px; border-top: 2px solid red; }\n" + two +
                              " { margin-left: 9px; }\np { margin-left: 3px; }\n";
    HVIEW v = sheet_view(t, sheet.c_str());

    struct Want {
        int style;
        int64_t from, to;  // the marked part
        int margin;
        bool top;  // the border above: the first line of its style
    } want[] = {{1, 2, 8, 7, true}, {1, 2, 6, 7, false}, {0, -1, -1, 3, false}, {2, 2, 3, 9, false}};
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const Want& w = want[n - 1];
        DRAWSTATE ds{};
        EXPECT_EQ(para_style_of_line(v, text_posptr(t, text_linerec(t, n, 1)->start), &ds), w.style);
        EXPECT_EQ(ds.md_pos[0], w.from);
        EXPECT_EQ(ds.md_pos[1], w.to);
        for (int again = 0; again < 2; ++again) {  // analysed, then from the line's cache
            DRAWSTATE c{};
            linehead_cached(v, text_linerec(t, n, 1), &c);
            EXPECT_EQ(c.para_style, w.style);
            EXPECT_EQ(c.md_pos[0], w.from);
            EXPECT_EQ(c.md_pos[1], w.to);
        }
        DRAWSTATE c{};
        linehead_cached(v, text_linerec(t, n, 1), &c);
        EXPECT_EQ(md_css_parse(v, n, CSSP_FIRSTROW, nullptr)->box[HSIDE_LEFT].margin, 0) << "nothing without a draw state";
        const HEADSTYLE* hs = md_css_parse(v, n, CSSP_FIRSTROW, &c);
        ASSERT_TRUE(hs);
        EXPECT_EQ(hs->box[HSIDE_LEFT].margin, w.margin);
        const auto& it = v->csspara->items;
        const bool top = std::any_of(it, it + v->csspara->nitems, [](const STYLEBOX& b) { return b.side == SBS_TOP; });
        EXPECT_EQ(top, w.top);
    }
}

TEST_F(CssWalk, ItemLimit) {
    // Every quote level adds its border on both sides: 60 levels make 120 items.
    std::string doc;
    for (int i = 0; i < 8; ++i) doc += "> ";
    doc += "deep\n";
    std::string sheet = "blockquote { border: 1px solid red; margin: 1px; }\n";
    HVIEW v = md(doc, sheet.c_str());
    CSSPARA para{};
    STYLEBOX b{};
    win_trace_clear();
    for (int i = 0; i < CSS_ITEMS_MAX + 2; ++i) css_add_item(&para, &b);
    EXPECT_EQ(para.nitems, CSS_ITEMS_MAX);
    const std::string trace = win_trace_contents();
    const std::string msg = testcp932::from_utf8("スタイルシート描画バッファがオーバーフローしました。\n");
    EXPECT_EQ(trace.find(msg), trace.rfind(msg) - msg.size()) << "one line per dropped item";
    EXPECT_LE(items(v, 1).size(), size_t(CSS_ITEMS_MAX));
}

}  // namespace
