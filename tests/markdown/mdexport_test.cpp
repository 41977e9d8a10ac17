// HTML export of styled text documents: lists, TAB tables, indents as quotes, paragraphs and
// empty lines in the standard division; the page keeps the document's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/id.h"
#include "text/recfield.h"
#include "cp932.h"
#include "draw/headstyle.h"
#include "edit/editfixture.h"
#include "markdown/cssint.h"
#include "markdown/mdexport.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "markup/linerule.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"
#include "view/viewapply.h"
#include "draw/drawline.h"

namespace {
namespace fs = std::filesystem;
using testcp932::from_utf8;
using testcp932::to_utf8;

class MdExport : public edittest::EditTest {
protected:
    fs::path dir;
    void SetUp() override {
        EditTest::SetUp();
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-mdexport-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        dir = tmpl;
    }
    void TearDown() override {
        EditTest::TearDown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // windowed: a view whose window goes at the end frees all that applying settings made.
    HVIEW doc(const std::string& u8, bool named = true, bool windowed = false) {
        std::string crlf;
        for (char c : from_utf8(u8)) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        HVIEW v = edit_view(crlf, 0, windowed);
        if (named) tobj_setstr(v->text, TP_NAME, (dir / "d.txt").string().c_str());
        return v;
    }
    static std::string body(HTEXT page) {
        std::string s;
        for (char c : to_utf8(text_string(page)))
            if (c != '\r') s += c;
        const std::string open = "<a name=\"toc-top\"></a>\n";
        size_t a = s.find(open), b = s.rfind("</div>\n</body>");
        return a == std::string::npos || b == std::string::npos ? s : s.substr(a + open.size(), b - a - open.size());
    }

    // The text type: paragraph styles by the line rules "1:" and "2:", alignment markers ">>"
    // (centre) and "<<" (right), and regions 1 "{" "}" and 2 "[" "]".
    static void styled(HVIEW v) {
        HTEXT t = v->text;
        HTEXT type = rec_new();
        rec_settext(type, LINERULE_KEY1, "1:");
        rec_settext(type, LINERULE_KEY1 + 1, "2:");
        rec_settext(type, STYLE_MARKER_A, ">>");
        rec_settext(type, STYLE_MARKER_B, "<<");
        rec_settext(type, TAG_REGION1, "{");
        rec_settext(type, tag_close(TAG_REGION1), "}");
        rec_settext(type, TAG_REGION1 + 1, "[");
        rec_settext(type, tag_close(TAG_REGION1 + 1), "]");
        t->notypeauto = 1;
        t->texttype = type;  // the text owns it
        t->style = style_compile(nullptr, type);
        v->dispword |= 0x40;
        v->listhead = 1;
        v->listheadrec = 1;
    }
    // The body's element tree as html5lib builds it from the written page.
    std::string tree(const fs::path& page) {
        const std::string cmd = "/usr/bin/python3 " VV_SOURCE_DIR "/tests/html/html5tree.py '" + page.string() + "' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char b[4096];
        while (p && fgets(b, sizeof b, p)) out += b;
        if (p) pclose(p);
        return out;
    }
    static bool have_html5lib() { return system("/usr/bin/python3 -c 'import html5lib' 2>/dev/null") == 0; }
};

TEST_F(MdExport, ListsTablesQuotesAndParagraphs) {
    HVIEW v = doc("本文です\n\n・ 一\n・ 二\na\tb\tc\nx\n\t\t引用\n終わり\n");
    v->listheadrec = 1;
    HTEXT page = md_export_html(v);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(fs::exists(dir / "d.txt.html"));
    EXPECT_EQ(body(page),
              "<div class=\"std\">\n<p>本文です</p>\n<p><br></p>\n</div>\n<ul>\n<li>一\n<li>二\n</ul>\n"
              "<table>\n<tr><td>a<td>b<td>c\n</table>\n<div class=\"std\">\n<p>x</p>\n</div>\n<blockquote>\n"
              "<blockquote>\n<div class=\"std\">\n<p>引用</p>\n</div>\n</blockquote>\n</blockquote>\n"
              "<div class=\"std\">\n<p>終わり</p>\n</div>\n");
    text_free(page);
}

// The view's list-head setting makes a plain document's "- " and "1. " lines lists; a change of
// the setting is seen by lines whose heads were read before.
TEST_F(MdExport, TheListHeadSettingMakesDashAndNumberLinesLists) {
    HVIEW v = doc("- 一\n- 二\n1. 三\n2. 四\n", true, true);
    auto items = [&](uint32_t setting) {
        view_set_setting(v, VSET_LISTHEADS, setting);
        view_apply_settings(v, 0);
        EXPECT_EQ(v->listheadrec, setting);
        HTEXT page = md_export_html(v);
        std::string b = page ? body(page) : std::string();
        text_free(page);
        return b;
    };
    if (!v->stylechoice) v->stylechoice = rec_new();
    EXPECT_EQ(items(0), "<div class=\"std\">\n<p>- 一</p>\n<p>- 二</p>\n<p>1. 三</p>\n<p>2. 四</p>\n</div>\n");
    EXPECT_EQ(items(LHR_BULLETS | LHR_NUMBERS), "<ul>\n<li>一\n<li>二\n</ul>\n<ol>\n<li>三\n<li>四\n</ol>\n");
    EXPECT_EQ(items(LHR_BULLETS),
              "<ul>\n<li>一\n<li>二\n</ul>\n<div class=\"std\">\n<p>1. 三</p>\n<p>2. 四</p>\n</div>\n");
}

// Alignment, paragraph styles, definition rows and quotes nest the way the view shows them:
// every division closes inside the one around it, and the page's own division holds all of it.
// A style shown after its head drops the head; a dropped style's line is an empty one without its
// division.
TEST_F(MdExport, StyledTextNestsAsTheViewShowsIt) {
    HVIEW v = doc(">>中央\n1:様式\n\t1:様式の引用\n1:様式の続き\n2:消える\n用語\t説明\n<<右\n1 一行\ta\tb\n終わり\n");
    styled(v);
    PARASTYLE paras[3] = {};
    paras[0].id = 20800;
    paras[0].flags = PSK_AFTERHEAD << 2;
    paras[1].id = 20801;
    paras[1].flags = PSK_DROPPED << 2;
    v->parastyles = paras;
    HTEXT page = md_export_html(v);
    v->parastyles = nullptr;
    ASSERT_NE(page, nullptr);
    const std::string centre = css_idname(190475910), right = css_idname(30662372), one = css_idname(20800);
    EXPECT_EQ(body(page), "<div style=\"text-align: " + centre + ";\">\n<div class=\"std\">\n<p>中央</p>\n</div>\n"
              "</div><div class=\"" + one + "\">\n<p>様式</p>\n</div><blockquote>\n<div class=\"" + one + "\">\n"
              "<p>様式の引用</p>\n</div></blockquote>\n<div class=\"" + one + "\">\n<p>様式の続き</p>\n</div><div class=\"std\">\n"
              "<p><br></p>\n</div>\n<dl>\n"
              "<dt>用語</dt><dd>説明</dd>\n</dl>\n<div style=\"text-align: " + right + ";\">\n<div class=\"std\">\n"
              "<p>右</p>\n</div>\n</div><table>\n<tr><td>1 一行<td>a<td>b\n</table>\n<div class=\"std\">\n<p>終わり</p>\n"
              "</div>\n");
    text_free(page);
    if (!have_html5lib()) GTEST_SKIP() << "python3-html5lib is not installed";
    EXPECT_EQ(tree(dir / "d.txt.html"),
              "29 body(div(a(),div(div(p(t))),div(p(t)),blockquote(div(p(t))),div(p(t)),div(p(br())),dl(dt(t),dd(t)),"
              "div(div(p(t))),table(tbody(tr(td(t),td(t),td(t)))),div(p(t))))\n");
}

// A J-text's directive lines: "`<" and a word of the drop kind leave nothing, one of the directive
// kind hands its text to the page's directives, any other is written as raw HTML.
TEST_F(MdExport, DirectiveLinesOfAJText) {
    char a[8], b[8];
    const std::string drop = id_name(4111, a), dir_ = id_name(940484, b);
    ASSERT_EQ(drop.size(), 3u);
    ASSERT_EQ(dir_.size(), 4u);
    HVIEW v = doc("前\n`<" + drop + ": 見えない>`\n`<" + dir_ + ": [pagetop]>`\n`<hr>`\n後\n");
    v->text->notypeauto = 1;
    v->text->dockind = 21;
    HTEXT page = md_export_html(v);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(body(page), "<div class=\"std\">\n<p>前</p>\n</div>\n<div align=\"right\"><a href=\"#toc-top\">PageTop</a>"
                          "</div>\n<hr>\n<div class=\"std\">\n<p>後</p>\n</div>\n");
    text_free(page);
}

// Spans and marks that reach over lines: a raw HTML span of a J-text goes on into the next line
// as it stands, the caret's paragraph gets its anchor when the text type asks for one, and a
// list still open at the end is closed inside the page.
TEST_F(MdExport, SpansAnchorsAndTheLastBlock) {
    struct Case {
        const char* name;
        const char* doc;
        bool jtext, anchor;
        int caret_line;
        const char* want;
    } cases[] = {
        {"raw span over two lines", "`<b\nclass=\"x\">`太\n", true, false, 1, "<b\nclass=\"x\">太\n"},
        {"caret anchor", "一\n二\n", false, true, 2,
         "<a href=\"#cursor-para\">"},
        {"list at the end", "・ 点\n", false, false, 1, "<ul>\n<li>点\n</ul>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = doc(c.doc);
        v->listheadrec = 1;
        v->text->notypeauto = 1;
        if (c.jtext) v->text->dockind = 21;
        v->text->htmlopts = c.anchor ? 1 : 0;
        text_gotoline(v->text, c.caret_line);
        HTEXT page = md_export_html(v);
        ASSERT_NE(page, nullptr);
        if (c.anchor) {
            std::string all = to_utf8(text_string(page));
            EXPECT_NE(all.find(c.want), std::string::npos) << "the page links to the anchor";
            EXPECT_NE(all.find("<div class=\"std\">\r\n<p>一</p>\r\n<a id=\"cursor-para\"></a><p>二</p>"), std::string::npos)
                << all;
        } else {
            EXPECT_EQ(body(page), c.want);
        }
        text_free(page);
    }
}

// A heading's plain text leaves out the tags of styles shown without them, and the whole span of
// a hidden style; tags of other styles stay.
TEST_F(MdExport, HeadingPlainTextDropsHiddenStyles) {
    HVIEW v = doc("a{b}c[d]e\n");
    styled(v);
    CHARSTYLE cs[CHARSTYLES] = {};
    HTEXT t = v->text;
    const char* p = text_cstr(t);
    struct { uint8_t one, two; const char* want; } cases[] = {
        {0, 0, "a{b}c[d]e"}, {2, 0, "abc[d]e"}, {2, 3, "abce"}, {0, 3, "a{b}ce"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.want);
        cs[0].display = c.one;
        cs[1].display = c.two;
        v->charstyles = cs;
        HTEXT out = text_new();
        md_heading_plain(out, v, p, p + 9);
        EXPECT_EQ(text_string(out), c.want);
        text_free(out);
    }
    v->charstyles = nullptr;
    HTEXT out = text_new();
    md_heading_plain(out, v, p, p + 9);
    EXPECT_EQ(text_string(out), "a{b}c[d]e") << "a view without styles keeps every byte";
    text_free(out);
}

TEST_F(MdExport, AnUnnamedDocumentIsNotExported) {
    HVIEW v = doc("x\n", false);
    EXPECT_EQ(md_export_html(v), nullptr);
}

}  // namespace
