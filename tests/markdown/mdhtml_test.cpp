// Markdown to HTML pages: the block and inline rules as data cases, the pages with their table of
// contents and footnotes, the page files written only when they changed and left alone when
// edited, and the PlantUML address decoded by Python.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/mem.h"
#include "text/recfield.h"
#include "cp932.h"
#include "edit/editfixture.h"
#include "html/html5check.h"
#include "markdown/mdblock.h"
#include "markdown/mdhtml.h"
#include "markdown/mdpage.h"
#include "markup/synrule.h"
#include "markup/synset.h"
#include "view/displine.h"
#include "view/geom.h"
#include "text/linetab.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/msgbox.h"
#include "ui/window.h"

namespace {
namespace fs = std::filesystem;
using testcp932::from_utf8;
using testcp932::to_utf8;

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string no_cr(const std::string& s) {
    std::string o;
    for (char c : s)
        if (c != '\r') o += c;
    return o;
}

class MdHtml : public edittest::EditTest {
protected:
    fs::path dir;
    void SetUp() override {
        EditTest::SetUp();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-mdhtml-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
        win_trace_clear();
    }
    void TearDown() override {
        EditTest::TearDown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A Markdown view on the lines (UTF-8, \n) named dir/name.
    HVIEW md(const std::string& u8, int dialect = 2, const char* name = "a.md") {
        return md_internal(from_utf8(u8), dialect, name);
    }
    // The same with the lines in internal code.
    HVIEW md_internal(const std::string& lines, int dialect = 2, const char* name = "a.md") {
        std::string crlf;
        for (char c : lines) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        HVIEW v = edit_view(crlf, 0, false);
        v->text->dockind = 14;
        v->text->mddialect = uint32_t(dialect);
        v->text->notypeauto = 1;
        tobj_setstr(v->text, TP_NAME, (dir / name).string().c_str());
        text_linetabinit(v->text);
        return v;
    }
    // The page body (what stands inside the content division), LF line ends, UTF-8.
    std::string body(HVIEW v, uint32_t flags = 0) { return to_utf8(body_internal(v, flags)); }
    // The same in internal code.
    std::string body_internal(HVIEW v, uint32_t flags = 0) {
        HTEXT page = md_to_html(v, flags, nullptr);
        EXPECT_NE(page, nullptr);
        if (!page) return {};
        std::string s = no_cr(text_string(page));
        text_free(page);
        const std::string open = "<a name=\"toc-top\"></a>\n";
        size_t a = s.find(open), b = s.rfind("</div>\n</body>");
        if (a == std::string::npos || b == std::string::npos) return s;
        a += open.size();
        return s.substr(a, b - a);
    }
};

TEST_F(MdHtml, BlocksAndInlines) {
    struct {
        const char* md;
        int dialect;
        const char* want;
    } cases[] = {
        {"a\nb\n", 2, "<p>a<br>\nb\n</p>\n"},  // the last line's "<br>" goes again before "</p>"
        {"a\nb\n", 1, "<p>a\nb\n</p>\n"},
        {"# T\n", 2, "<a name=\"toc-1\"></a><h1>T</h1>\n"},
        {"x\n\n---\n", 2, "<p>x\n</p><hr>\n"},  // "---" after a blank line is a rule
        {"1. a\n    - b\n", 2, "<ol><li>a\n<ul><li>b\n</ul></ol>\n"},
        {"- a\n\n- b\n", 2, "<ul><li><p>a\n</p><li><p>b\n</p></ul>\n"},
        {"a   b\tc\n", 2, "<p>a &nbsp;&nbsp;b &nbsp;&nbsp;&nbsp;c\n</p>\n"},
        {"`a<b` & <i>x</i>\n", 2, "<p><code>a&lt;b</code> &amp; <i>x</i>\n</p>\n"},
        {"**s** *e*\n", 2, "<p><strong>s</strong> <em>e</em>\n</p>\n"},
        {"```\na<b\n```\n", 2, "<pre><code>a&lt;b\n</code></pre>\n"},
        {"> q\n", 2, "<blockquote><p>q\n</p></blockquote>\n"},
        {"![a\"t](i.png \"T\")\n", 2, "<p><img src=\"i.png\" title=\"T\" alt=\"a&quot;t\">\n</p>\n"},
        // The line after an indented code block is no longer code: its marker starts an item or a note.
        {"    code\n- one\n- two\n", 1, "<pre><code>code\n</code></pre><ul><li>one\n<li>two\n</ul>\n"},
        {"    code\n1. one\n", 2, "<pre><code>code\n</code></pre><ol><li>one\n</ol>\n"},
        {"    code\n[^1]: note\n\nx[^1]\n", 2,
         "<pre><code>code\n</code></pre><p>x<sup id=\"fnref:1\"><a href=\"#fn:1\" rel=\"footnote\">1</a></sup>\n</p>\n"
         "<div class=\"footnotes\">\n<hr>\n<ol>\n<li id=\"fn:1\"><p>note<a href=\"#fnref:1\" rev=\"footnote\">&#8617;</a></p>\n"
         "</ol>\n</div>\n"},
        // Ordered lists keep their start; no heading below the sixth level; code in a quote
        // without the quote's marker; an underline indented as code underlines nothing.
        {"3. ok\n4. b\n", 1, "<ol start=\"3\"><li>ok\n<li>b\n</ol>\n"},
        {"1. a\n", 2, "<ol><li>a\n</ol>\n"},
        {"####### x\n", 1, "<p>####### x\n</p>\n"},
        {"> ######## x\n", 2, "<blockquote><p>######## x\n</p></blockquote>\n"},
        {">     code\n", 1, "<blockquote><pre><code> code\n</code></pre></blockquote>\n"},
        {"Foo\n    ---\n", 1, "<p>Foo\n</p><pre><code>---\n</code></pre>\n"},
        // A comment over lines is a comment, up to the line holding its end.
        {"<!-- a\nb -->\nafter\n", 1, "<!-- a\nb -->\n<p>after\n</p>\n"},
        {"<!-- a\n\nb -->\nz\n", 2, "<!-- a\n\nb -->\n<p>z\n</p>\n"},
        // A fence's first line stays, blank or not.
        {"```\n\na\n```\n", 1, "<pre><code>\na\n</code></pre>\n"},
        // A fence carried on in a quote closes.
        {"> quote\n```\ncode\n```\nafter\n", 1, "<blockquote><p>quote\n</p><pre><code>code\n</code></pre><p>after\n</p></blockquote>\n"},
    };
    for (auto& c : cases) {
        HVIEW v = md(c.md, c.dialect);
        EXPECT_EQ(body(v), c.want) << c.md;
    }
}

// Lines that used to vanish from the page, or took the rest of it with them, and the plain
// dialect's autolinks, character references and tags that are none; the own dialect keeps its output.
TEST_F(MdHtml, NoTextVanishes) {
    struct {
        const char* md;
        int dialect;
        const char* want;
    } cases[] = {
        {"===\n", 1, "<p>===\n</p>\n"},
        {"a\n\n===\n", 2, "<p>a\n</p><p>===\n</p>\n"},
        {"T\n===\n", 1, "<a name=\"toc-1\"></a><h1>T</h1>\n"},
        {"- a\n---\n", 1, "<ul><li>a\n</ul><hr>\n"},
        {"- a\n---\n", 2, "<ul><li>a\n</ul>\n"},
        {"[x]: a b\n", 1, "<p>[x]: a b\n</p>\n"},
        {"[x]:\n", 1, "<p>[x]:\n</p>\n"},
        {"[a[]: /u\n\n[]: /u\n", 1, "<p>[a[]: /u\n</p><p>[]: /u\n</p>\n"},
        {"<a href=\"b> c\n", 1, "<p>&lt;a href=\"b> c\n</p>\n"},
        {"p\n[x]: /u\n", 1, "<p>p\n[x]: /u\n</p>\n"},
        {"[x]: /u \"t\"\n", 1, ""},
        {"## \nz\n", 1, "<a name=\"toc-0-1\"></a><h2></h2>\n<p>z\n</p>\n"},
        {"<http://h/?a=1&b> <m@h.jp>\n", 1,
         "<p><a href=\"http://h/?a=1&amp;b\">http://h/?a=1&amp;b</a> <a href=\"mailto:m@h.jp\">m@h.jp</a>\n</p>\n"},
        {"<http://h/>\n", 2, "<p><http://h/>\n</p>\n"},
        {"<m:a> <a h*=1> <!-- a -- b --> <b>x</b>\n", 1,
         "<p>&lt;m:a> &lt;a h*=1> &lt;!-- a -- b --> <b>x</b>\n</p>\n"},
        {"[l](<a b>)\n", 1, "<p><a href=\"a b\">l</a>\n</p>\n"},
        {"\\<br>\n", 2, "<p>\\<br>\n</p>\n"},
        {"*[a*](/u)\n", 1, "<p><em><a href=\"/u\">a*</a></em>\n</p>\n"},
        // Marks that open and close inside a link's text, or close with nothing open, write no end tag.
        {"[foo *bar](baz*)\n", 1, "<p><a href=\"baz*\">foo *bar</a>\n</p>\n"},
        {"[l *a **b** c*](/u)\n", 1, "<p><a href=\"/u\">l *a **b** c*</a>\n</p>\n"},
        {"**** x\n", 1, "<p>**** x\n</p>\n"},
        {"```\n- a\n[^1]: b\n```\n", 2, "<pre><code>- a\n[^1]: b\n</code></pre>\n"},
        {"```\n- a\n1. b\n```\n", 1, "<pre><code>- a\n1. b\n</code></pre>\n"},
        {"a **** b\n", 2, "<p>a **** b\n</p>\n"},
    };
    for (auto& c : cases) {
        HVIEW v = md(c.md, c.dialect);
        EXPECT_EQ(body(v), c.want) << c.md << " dialect " << c.dialect;
    }
}

// Characters the internal code writes in three bytes, before a "<" that opens no tag, an "&"
// that starts no entity and a quote: the page holds the same markup as with "x" in their place, and the characters as text.
TEST_F(MdHtml, ThreeByteCharactersStayText) {
    const std::vector<std::string> chars = html5check::three_byte_chars();
    std::string doc, ascii, text;
    for (const std::string& c : chars) {
        doc += c + "<i onclick=x " + c + "& " + c + "\"\n\n";
        ascii += "x<i onclick=x x& x\"\n\n";
        text += c + "<i onclick=x " + c + "& " + c + "\"\n";
    }
    const bool parse = html5check::available();
    for (int dialect : {1, 2}) {
        SCOPED_TRACE(dialect);
        const std::string page = html5check::utf8_of_internal(body_internal(md_internal(doc, dialect)));
        const std::string want = html5check::utf8_of_internal(body_internal(md_internal(ascii, dialect)));
        // A page with the tag written would only tie html5lib up in thousands of nested elements.
        ASSERT_EQ(page.find("<i "), std::string::npos);
        if (!parse) continue;
        html5check::spill((dir / "p.html").string(), page);
        html5check::spill((dir / "a.html").string(), want);
        html5check::spill((dir / "t.txt").string(), html5check::utf8_of_internal(text));
        EXPECT_EQ(html5check::check("markup", (dir / "p.html").string()), html5check::check("markup", (dir / "a.html").string()));
        EXPECT_EQ(html5check::check("bodytext", (dir / "p.html").string()), html5check::check("textof", (dir / "t.txt").string()));
    }
}

// The CommonMark examples through the plain dialect, compared by cm_examples.py as html5lib trees;
// the examples that knowingly differ are listed with the rule that makes our output in
// cm-known-diffs.tsv, so that a new difference or a stale row fails.
TEST_F(MdHtml, CommonMarkExamplesDifferOnlyWhereListed) {
    if (html5check::run("/usr/bin/python3 -c 'import html5lib' && echo ok") != "ok\n") GTEST_SKIP() << "no html5lib";
    const fs::path data = fs::path(VV_TEST_DATA) / "markdown";
    const std::string script = "/usr/bin/python3 '" + (fs::path(VV_TEST_DATA).parent_path() / "markdown" / "cm_examples.py").string() + "' ";
    const std::string examples = "'" + (data / "commonmark-0.30.json").string() + "' ";
    const fs::path ex = dir / "ex";
    std::string out = html5check::run(script + "extract " + examples + "'" + ex.string() + "'; echo rc=$?");
    ASSERT_EQ(out, "rc=0\n");
    int n = 0;
    for (char stem[16]; snprintf(stem, sizeof stem, "%03d", n + 1), fs::exists(ex / (std::string(stem) + ".md")); n++) {
        const std::string u8 = html5check::slurp((ex / (std::string(stem) + ".md")).string());
        // The internal code is Shift-JIS: an example it cannot hold is not run.
        if (from_utf8(u8).find("(no CP932 form)") != std::string::npos) {
            html5check::spill((ex / (std::string(stem) + ".skip")).string(), "characters outside Shift-JIS");
            continue;
        }
        win_trace_clear();
        HVIEW v = md(u8, 1, (std::string(stem) + ".md").c_str());
        html5check::spill((ex / (std::string(stem) + ".html")).string(), "<div class=\"markdown-content\">" + body(v) + "</div>");
    }
    ASSERT_EQ(n, 652);
    // VV_CM_KEEP=DIR keeps the examples and our pages for a look at a difference.
    if (getenv("VV_CM_KEEP")) html5check::run("cp -r '" + ex.string() + "' '" + getenv("VV_CM_KEEP") + "'");
    out = html5check::run(script + "compare " + examples + "'" + ex.string() + "' '" + (data / "cm-known-diffs.tsv").string() + "'; echo rc=$?");
    EXPECT_TRUE(out.ends_with("rc=0\n")) << out;
}

// Tables and footnotes of the own dialect against pandoc's reader of CommonMark with pipe tables
// and footnotes: cell texts, header and body rows, alignments, and the note each reference leads to.
// A fenced block of a coloured view keeps the view's colours as spans named by their styles: a
// comment carried over lines, a line wholly inside it, keywords, and a comment wrapped over
// display lines as one span; the text escaped, a rule of a colour of its own ("a") without one.
TEST_F(MdHtml, ColouredFenceWritesTheViewsStylesAsSpans) {
    HTEXT rules = text_newstr(
        "Subject: rules\r\n\r\n"
        "USE=\"1\" colsty=\"24034\" COL=\"0\" OP=\"words\" ATR=\"0\" S1=\"int return\" \r\n"
        "USE=\"1\" colsty=\"23521\" COL=\"0\" OP=\"remc\" ATR=\"0\" OPT=\"inc \"\r\n"
        "USE=\"1\" colsty=\"0\" COL=\"255\" OP=\"words\" ATR=\"0\" S1=\"a\" \r\n");
    const std::string wide(80, 'w');
    const struct {
        const char* name;
        std::string md;
        int32_t wrap;  // px, 0 none
        std::string pre;
    } cases[] = {
        {"lines", "x\n\n```c\nint a; /* x\nmid\ny */ return b<c;\n```\n", 0,
         "<pre><code><span class=\"rsv\">int</span> a; <span class=\"rem\">/* x</span>\n"
         "<span class=\"rem\">mid</span>\n"
         "<span class=\"rem\">y */</span> <span class=\"rsv\">return</span> b&lt;c;\n</code></pre>"},
        {"wrapped", "```c\n/* " + wide + " */ int\n```\n", 200,
         "<pre><code><span class=\"rem\">/* " + wide + " */</span> <span class=\"rsv\">int</span>\n</code></pre>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = md(c.md);
        v->rules = v->currules = syn_parse_rules(v, rules);
        syn_clear_line_states(v);
        ASSERT_NE(v->rules, nullptr);
        if (c.wrap) {
            v->wrapwidth = c.wrap;
            view_layout_reset(v);
            ASSERT_GE(view_line_count(v), 6) << view_line_count(v);
        }
        const std::string got = body(v);
        EXPECT_NE(got.find(c.pre), std::string::npos) << got;
        syn_reset(v);
    }
    text_free(rules);
}

TEST_F(MdHtml, TablesAndFootnotesAsPandocReadsThem) {
    if (html5check::run("pandoc --version > /dev/null && /usr/bin/python3 -c 'import html5lib' && echo ok") != "ok\n")
        GTEST_SKIP() << "no pandoc or html5lib";
    std::vector<fs::path> docs;
    for (auto& e : fs::directory_iterator(fs::path(VV_TEST_DATA) / "markdown" / "tables")) docs.push_back(e.path());
    std::sort(docs.begin(), docs.end());
    ASSERT_FALSE(docs.empty());
    std::string args;
    for (const fs::path& d : docs) {
        HVIEW v = md(slurp(d), 2, d.filename().string().c_str());
        const fs::path page = dir / (d.stem().string() + ".page");
        html5check::spill(page.string(), "<div class=\"markdown-content\">" + body(v) + "</div>");
        args += " '" + d.string() + "' '" + page.string() + "'";
    }
    const std::string out = html5check::run("/usr/bin/python3 '" +
                                            (fs::path(VV_TEST_DATA).parent_path() / "markdown" / "md_tables_notes.py").string() +
                                            "'" + args + "; echo rc=$?");
    EXPECT_TRUE(out.ends_with("rc=0\n")) << out;
}

TEST_F(MdHtml, TablesAlignAndHeadlessRows) {
    HVIEW v = md("|a|b|c|\n|:-|:-:|-:|\n|1|2|3|\n");
    EXPECT_EQ(body(v),
              "<table class=\"markdown\"><thead><th class=\"row\" align=\"left\">a<th class=\"row\" "
              "align=\"center\">b<th class=\"row\" align=\"right\">c<tr>\n</thead><tbody>\n<td class=\"clm1\" "
              "align=\"left\">1<td class=\"clm2\" align=\"center\">2<td class=\"clm3\" "
              "align=\"right\">3<tr>\n</tbody></table>\n");
    // Dialect 2: a first row of blanks and bars is no head, and it is not written.
    HVIEW h = md("| |\n|-|\n|a|\n");
    EXPECT_EQ(body(h), "<table class=\"markdown\"><tbody>\n<td class=\"clm1\">a<tr>\n</tbody></table>\n");
}

// The plan's check: a table of contents over levels 1-3, a table, a footnote and two headings.
TEST_F(MdHtml, PageWithTocTableAndFootnote) {
    HVIEW v = md("[toc]: 1-3\n\n# One\n\ntext[^1]\n\n|a|b|\n|-|-|\n|1|2|\n\n## Two\n\n[^1]: the note\n");
    const std::string s = body(v, MDH_EMBED_CSS);
    EXPECT_NE(s.find("<table class=\"markdown\">"), std::string::npos) << s;
    EXPECT_NE(s.find("<a href=\"#fn:1\" rel=\"footnote\">1</a>"), std::string::npos) << s;
    EXPECT_NE(s.find("<li id=\"fn:1\">"), std::string::npos) << s;
    const size_t toc = s.find("<div class=\"toc\">");
    ASSERT_NE(toc, std::string::npos) << s;
    for (const char* a : {"toc-1", "toc-1-1"}) {
        EXPECT_NE(s.find(std::string("<a href=\"#") + a + "\">"), std::string::npos) << a << "\n" << s;
        EXPECT_NE(s.find(std::string("<a name=\"") + a + "\"></a>"), std::string::npos) << a << "\n" << s;
    }
}

// Names holding double-byte characters whose second byte is 0x5C ("ソ", "表") are names like any
// other: images are copied beside a page in a subfolder, and a page may be named by them.
TEST_F(MdHtml, NamesWithTheTrailByteOfABackslash) {
    for (const char* img : {"ソース.png", "表.png"}) std::ofstream(dir / img) << "png";
    HVIEW v = md("[html-output]: sub/page.html\n\n![b](ソース.png) ![c](表.png)\n");
    text_free(md_to_html(v, 0, nullptr));
    EXPECT_EQ(win_trace_contents().find("not copied"), std::string::npos) << to_utf8(win_trace_contents());
    EXPECT_TRUE(fs::exists(dir / "sub" / "ソース.png"));
    EXPECT_TRUE(fs::exists(dir / "sub" / "表.png"));
    win_trace_clear();
    v = md("[html-output]: ソース.html\n\nx\n", 2, "b.md");
    text_free(md_to_html(v, 0, nullptr));
    EXPECT_EQ(win_trace_contents().find("refused"), std::string::npos) << to_utf8(win_trace_contents());
    EXPECT_TRUE(fs::exists(dir / "ソース.html"));
    // A backslash of its own is still refused.
    win_trace_clear();
    v = md("[html-output]: a\\b.html\n\nx\n", 2, "c.md");
    text_free(md_to_html(v, 0, nullptr));
    EXPECT_NE(win_trace_contents().find("refused"), std::string::npos);
}

TEST_F(MdHtml, SecondWriteWritesNothingAndEditedPagesStay) {
    HVIEW v = md("# T\n\nbody\n");
    HTEXT p = md_to_html(v, 0, nullptr);
    ASSERT_NE(p, nullptr);
    text_free(p);
    const fs::path page = dir / "a.md.html";
    ASSERT_TRUE(fs::exists(page));
    const std::string first = slurp(page);
    EXPECT_NE(first.find("<meta http-equiv=\"zavu-output-date\""), std::string::npos);
    win_trace_clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    p = md_to_html(v, 0, nullptr);
    text_free(p);
    EXPECT_EQ(slurp(page), first);  // the date line would differ
    EXPECT_NE(win_trace_contents().find(from_utf8("更新なし: ")), std::string::npos);
    // Touched 4 s after its date: the preview leaves it alone, file output asks.
    fs::last_write_time(page, fs::file_time_type::clock::now() + std::chrono::seconds(5));
    HTEXT res = text_new();
    p = md_to_html(v, 2 << MDH_MODE_SHIFT, res);
    text_free(p);
    EXPECT_EQ(rec_getint(res, MDR_LEFT_ALONE), 1);
    text_free(res);
    std::vector<std::string> asked;
    msgbox_capture(&asked);
    p = md_to_html(v, 0, nullptr);
    msgbox_capture(nullptr);
    EXPECT_EQ(p, nullptr);  // declined
    text_free(p);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(slurp(page), first);
}

TEST_F(MdHtml, PlantUmlAddressDecodesToTheBlock) {
    HVIEW v = md("```plantuml\nA -> B: 日本\n```\n");
    const std::string s = body(v);
    const std::string key = "/plantuml/png/";
    const size_t at = s.find(key);
    ASSERT_NE(at, std::string::npos) << s;
    const std::string code = s.substr(at + key.size(), s.find('"', at) - at - key.size());
    const std::string py =
        "import sys,zlib\n"
        "a='0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_'\n"
        "s=sys.argv[1]; bits=''.join(format(a.index(c),'06b') for c in s)\n"
        "b=bytes(int(bits[i:i+8],2) for i in range(0,len(bits)-7,8))\n"
        "d=zlib.decompressobj(-15); sys.stdout.write(d.decompress(b).decode('utf-8'))\n";
    std::ofstream(dir / "dec.py") << py;
    FILE* f = popen(("python3 '" + (dir / "dec.py").string() + "' '" + code + "'").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[256]{};
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    pclose(f);
    EXPECT_EQ(std::string(buf, n), "A -> B: 日本\n");
}

TEST_F(MdHtml, PlantUmlEncoding) {
    char* e = md_plantuml_encode("\x00\x01\xFF", 3);
    EXPECT_STREQ(e, "007_");
    mem_free(e);
    e = md_plantuml_encode("a", 1);
    EXPECT_STREQ(e, "OG00");
    mem_free(e);
}

TEST_F(MdHtml, SplitPagesShareTheHeaderAndMenu) {
    HVIEW v = md("[html-split]: h2\n\nhead\n\n## A\n\na\n\n## B\n\nb\n");
    HTEXT res = text_new();
    HTEXT p = md_to_html(v, 2 << MDH_MODE_SHIFT, res);
    ASSERT_NE(p, nullptr);
    text_free(p);
    EXPECT_EQ(rec_getint(res, MDR_SPLIT), 1);
    char* n1 = rec_getdup(res, MDR_NAME + 1);
    ASSERT_NE(n1, nullptr);
    EXPECT_EQ(fs::path(n1).filename(), "page2.html");
    const std::string second = to_utf8(no_cr(slurp(n1)));
    std::free(n1);
    text_free(res);
    EXPECT_NE(second.find("head"), std::string::npos) << second;
    EXPECT_NE(second.find("<div class=\"menu\">"), std::string::npos) << second;
    EXPECT_NE(second.find("class=\"menu-cur\">B</a>"), std::string::npos) << second;
}

}  // namespace
