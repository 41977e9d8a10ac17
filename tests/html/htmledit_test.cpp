// HTML structure editing and the markup commands as data: the text before (the cursor at "@",
// a selection from "^" to "@"), the command, the text after with the cursor or selection.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "edit/editfixture.h"
#include "edit/sel.h"
#include "edit/viewinfo.h"
#include "html/htmledit.h"
#include "html/tagdlg.h"
#include "text/textstr.h"
#include "ui/statmsg.h"

namespace {

class HtmlEdit : public edittest::EditTest {
protected:
    // A view on the LF text with the cursor at "@" (and the selection's other end at "^"); doc
    // sets the view's HTML-document mode.
    HVIEW html(std::string s, bool doc = false) {
        const size_t at0 = s.find('@');
        const size_t anchor = s.find('^');
        int64_t an = -1;
        if (anchor != std::string::npos) {
            s.erase(anchor, 1);
            an = int64_t(anchor);
        }
        int64_t at = int64_t(s.find('@'));
        if (at >= 0) s.erase(size_t(at), 1);
        if (an > at && at >= 0) an = int64_t(anchor) - 1;
        (void)at0;
        // The text keeps CRLF line ends, as the editor's texts do.
        std::string crlf;
        int64_t cat = -1, can = -1;
        for (size_t i = 0; i <= s.size(); i++) {
            if (int64_t(i) == at) cat = int64_t(crlf.size());
            if (int64_t(i) == an) can = int64_t(crlf.size());
            if (i == s.size()) break;
            if (s[i] == '\n') crlf += '\r';
            crlf += s[i];
        }
        HVIEW v = edit_view(crlf, 0, false);
        view_set_info(v, 517955060, doc ? 1 : 0);
        text_setcur(v->text, cat < 0 ? 0 : cat);
        caret_sync(v);
        if (can >= 0) sel_set_range(v, cat, can);
        return v;
    }
    // The text (LF) with "@" at the cursor, or "^" and "@" around a selection.
    static std::string shown(HVIEW v) {
        std::string s = text_string(v->text);
        if (v->selmode && sel_start(v) != sel_end(v)) {
            const int64_t a = sel_start(v), e = sel_end(v);
            s.insert(size_t(e), "@");
            s.insert(size_t(a), "^");
        } else {
            s.insert(size_t(text_getcur(v->text)), "@");
        }
        std::string r;
        for (char c : s)
            if (c != '\r') r += c;
        return r;
    }
};

TEST_F(HtmlEdit, SmallScanners) {
    EXPECT_EQ(html_charset_id("Shift_JIS"), 899767u);
    EXPECT_EQ(html_charset_id("utf-8\"\n"), 27942u);
    EXPECT_EQ(html_charset_id("EUC-JP;x"), 7239u);
    EXPECT_EQ(html_charset_id("iso-2022-jp"), 13303u);
    EXPECT_EQ(html_charset_id("utf-16"), 0u);
    EXPECT_EQ(html_blank_len(" \t x"), 3);
    EXPECT_EQ(html_quoted_len("\"ab\" c"), 4);
    EXPECT_EQ(html_quoted_len("'a\"b' c"), 5);
    EXPECT_EQ(html_quoted_len("\"open\nx"), 5);  // to the line end, without it
    EXPECT_EQ(html_quoted_len("x"), 0);
    EXPECT_TRUE(html_is_block_name("DIV"));
    EXPECT_TRUE(html_is_block_name("h3"));
    EXPECT_FALSE(html_is_block_name("span"));
}

TEST_F(HtmlEdit, OpenElementAndClosingPartner) {
    HVIEW v = html("<div><ul>\n<li>one</li>\n<li>tw@o\n</ul></div>");
    HTEXT t = v->text;
    const char* b = text_cstr(t);
    const char* at = b + text_getcur(t);
    const char* li = html_open_elem(t, at, 0);  // the li that no closing tag pairs with
    ASSERT_NE(li, nullptr);
    EXPECT_EQ(std::string(li, 4), "<li>");
    EXPECT_EQ(li - b, int64_t(std::string(b).rfind("<li>")));
    EXPECT_EQ(html_open_elem(t, at, HOE_LIST), nullptr);  // the li is a block: the search stops
    const char* close = b + std::string(b).find("</ul>");
    EXPECT_EQ(html_open_elem(t, close, HOE_SAMENAME) - b, 5);
    const char* nested = strstr(b, "<div>") + 1;
    EXPECT_EQ(html_find_closing(t, nested, 1) - b, int64_t(std::string(b).find("</div>")));
    HVIEW w = html("<b>x<b>y</b></b>");
    const char* wb = text_cstr(w->text);
    EXPECT_EQ(html_find_closing(w->text, wb + 1, 1) - wb, 12);
    EXPECT_EQ(html_find_closing(w->text, wb + 1, 0), nullptr);  // the next "b" opens
}

struct Case {
    const char* before;
    bool doc;
    const char* after;
};

TEST_F(HtmlEdit, SmartEnter) {
    const Case cases[] = {
        {"div@", false, "<div>@"},
        {"x /div@", false, "x </div>@"},
        {"<?xml version=\"1.0\"?>\nbr@", false, "<?xml version=\"1.0\"?>\n<br />@"},
        {"<ul>@\n", false, "<ul>\n\t<li>@</li>\n</ul>\n"},
        {"<table>@", false, "<table>\n\t<tr>@</tr>\n</table>"},
        {"<p>one@", false, "<p>one</p>@"},
        {"text@", false, "text\n\n<p>@</p>"},
        {"<ul><li>a</li>\n\t<li>x@</li>\n</ul>", false, "<ul><li>a</li>\n\t<li>x</li>\n\t<li>@</li>\n</ul>"},
        {"<ul><li>a</li>\n\t<li>b@</li>\n</ul>", false, "<ul><li>a</li>\n\t<li><b>@</li>\n</ul>"},  // "b" names an element
        {"<p>abc@</p>", true, "<p>abc</p>\n@"},
    };
    for (const Case& c : cases) {
        HVIEW v = html(c.before, c.doc);
        EXPECT_EQ(html_smart_enter(v), 1);
        EXPECT_EQ(shown(v), c.after) << c.before;
    }
}

TEST_F(HtmlEdit, SplitsAndNextCell) {
    struct {
        const char* before;
        int (*op)(HVIEW);
        const char* after;
    } cases[] = {
        {"<p>abc@def</p>\n", html_split_element, "<p>abc</p>\n<p>@def</p>\n"},
        {"<p>abc@def</p>", html_split_element, "<p>abc</p>\n<p>@def</p>\n"},
        {"<ul>\n<li>ab@cd</li>\n</ul>\n", html_split_element, "<ul>\n<li>ab</li>\n<li>@cd</li>\n</ul>\n"},
        {"<table>\n<tr><td>a@b</td></tr>\n</table>\n", html_split_element,
         "<table>\n<tr><td>a</td></tr>\n<tr><td>@b</td></tr>\n</table>\n"},
        {"<dl>\n<dt>te@rm</dt><dd>def</dd>\n</dl>\n", html_split_element,
         "<dl>\n<dt>te</dt><dd></dd>\n<dt>@rm</dt><dd>def</dd>\n</dl>\n"},
        {"<table>\n<tr><td>a@b</td></tr>\n</table>", html_next_cell, "<table>\n<tr><td>a</td><td>@b</td></tr>\n</table>"},
        {"<table>\n<tr><th>x</th>@</tr>\n</table>", html_next_cell, "<table>\n<tr><th>x</th><th>@</th></tr>\n</table>"},
        {"<dl>\n<dt>term</dt>@\n</dl>", html_next_cell, "<dl>\n<dt>term</dt><dd>@</dd>\n</dl>"},
        {"<dl>\n<dt>term</dt>@<dd>x</dd>\n</dl>", html_next_cell, "<dl>\n<dt>term</dt><dd>@x</dd>\n</dl>"},
        {"@<p><b>x</b></p>", html_keep_in_block, "<p><b>@x</b></p>"},
        {"<p>x</p>@", html_keep_in_block, "<p>x@</p>"},
    };
    for (const auto& c : cases) {
        HVIEW v = html(c.before, true);
        c.op(v);
        EXPECT_EQ(shown(v), c.after) << c.before;
    }
    HVIEW src = html("<p>ab@c</p>", false);
    EXPECT_EQ(html_split_element(src), 0);  // HTML source: not taken
    EXPECT_EQ(html_next_cell(src), 0);
    EXPECT_EQ(shown(src), "<p>ab@c</p>");
}

TEST_F(HtmlEdit, SplitLineKeepsTheClosingTagsOfOuterElements) {
    HVIEW v = html("<p><b>a@b</b><i>c</i> d</p>\nnext");
    HTEXT r = html_split_line(v->text, text_getcur(v->text), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(text_string(r), "b<i>c</i> d");
    EXPECT_EQ(shown(v), "<p><b>a</b></p>@\nnext");
    text_free(r);
    HVIEW w = html("@<p>x</p>");
    r = html_split_line(w->text, 0, 0);
    EXPECT_EQ(text_string(r), "");  // at a line start nothing moves
    EXPECT_EQ(shown(w), "@<p>x</p>");
    text_free(r);
}

TEST_F(HtmlEdit, MarkupCommands) {
    constexpr uint32_t PARTNER = 1577646774, REMOVE = 43815360, TOGGLE = 1578305131, COMMENT = 43833505,
                       NEXTGAP = 1577633054, PREVGAP = 1577633056, JOIN = 1577775475, ATTRNEXT = 1578052814,
                       ATTRPREV = 1578052816, UNIFY = 1578003823;
    struct {
        const char* before;
        uint32_t id;
        const char* after;
    } cases[] = {
        {"@<div>\n\t<p>x</p>\n\t<p>y</p>\n</div>\n", REMOVE, "@<p>x</p>\n<p>y</p>\n"},
        {"<div>\n\t<p>x</p>\n</di@v>\n", REMOVE, "<p>x</p>\n@"},
        {"a <b>x@</b> c", REMOVE, "a x@ c"},
        {"<img src=x@>", REMOVE, "@"},
        {"@<td />", TOGGLE, "@<td></td>"},
        {"@<br/>", TOGGLE, "@<br></br>"},
        {"@<td>x</td>", TOGGLE, "@<td/>x"},
        {"a @b c", COMMENT, "<!--a @b c-->"},
        {"<!--a @b c-->", COMMENT, "a @b c"},
        {"<a><b>x</b>@", PREVGAP, "<a>@<b>x</b>"},
        {"<a>x</a>@<b>", PREVGAP, "<a>x</a>@<b>"},  // no gap before: the cursor stays
        {"@<a>x</a><b>", NEXTGAP, "<a>x</a>@<b>"},
        {"<a href=\"@\">", NEXTGAP, "<a href=\"@\">"},
        {"^one\n   two\n\tthree@", JOIN, "^onetwothree@"},
        {"@<a href=\"u\" title=\"t w\">", PARTNER, "@<a href=\"u\" title=\"t w\">"},
        {"<a h@ref=\"u\" title=\"t w\">", ATTRNEXT, "<a href=\"u\" ^title=\"t w\"@>"},
        {"<a href=\"u\" title=\"^t w@\">", ATTRNEXT, "<a href=\"u\" title=\"^t@ w\">"},
        {"<a href=\"u\" title=\"^t w@\">", ATTRPREV, "<a href=\"u\" ^title=\"t w\"@>"},
        {"<p>x</p>@ <a href=u>", ATTRNEXT, "<p>x</p> <^a@ href=u>"},
        {"p {\n\tcolor: red;\n\tmargin: 0;\n\tcolor: b@lue;\n}\nq { color: green; }", UNIFY,
         "p {\n\tcolor: blue;\n\tmargin: 0;\n\tcolor: b@lue;\n}\nq { color: green; }"},
    };
    for (const auto& c : cases) {
        HVIEW v = html(c.before);
        html_markup_command(v, c.id);
        EXPECT_EQ(shown(v), c.after) << c.before;
    }
}

TEST_F(HtmlEdit, PartnerJumpsAndMessages) {
    constexpr uint32_t PARTNER = 1577646774, COMMENT = 43833505, TOGGLE = 1578305131;
    HVIEW v = html("<ul><li>a</li><li>b</li></ul@>");
    html_markup_command(v, PARTNER);
    EXPECT_EQ(shown(v), "@<ul><li>a</li><li>b</li></ul>");
    html_markup_command(v, PARTNER);
    EXPECT_EQ(shown(v), "<ul><li>a</li><li>b</li>@</ul>");
    v = html("<div><span>x@y</span></div>");  // outside a tag: the enclosing element's opening tag
    html_markup_command(v, PARTNER);
    EXPECT_EQ(shown(v), "<div>@<span>xy</span></div>");
    v = html("@<br>");  // an empty element has no partner
    EXPECT_EQ(html_markup_command(v, PARTNER), 0);
    EXPECT_EQ(shown(v), "@<br>");
    v = html("x<!--a @b");
    EXPECT_EQ(html_markup_command(v, COMMENT), 0);
    EXPECT_EQ(shown(v), "x<!--a @b");
    v = html("plain @text");
    EXPECT_EQ(html_markup_command(v, TOGGLE), 0);
    EXPECT_EQ(shown(v), "plain @text");
}

TEST_F(HtmlEdit, EnclosingSelectionWidensAndStepsBack) {
    constexpr uint32_t ENCLOSE = 43834800;
    HVIEW v = html("<div><p>a@b</p></div>");
    const char* steps[] = {
        "<div><p>^ab@</p></div>", "<div>^<p>ab</p>@</div>", "^<div><p>ab</p></div>@",
        "<div>^<p>ab</p>@</div>", "<div><p>^ab@</p></div>",  // back through the history
    };
    for (const char* want : steps) {
        html_markup_command(v, ENCLOSE);
        EXPECT_EQ(shown(v), want);
    }
    html_markup_command(v, ENCLOSE);  // above the first line: the history is dropped
    EXPECT_EQ(v->selmode, 0u);
}

TEST_F(HtmlEdit, TableSkeletonAndLineBreak) {
    HVIEW v = html("\tx@\nend");
    html_table_write(v, 2, 2, false, true);
    EXPECT_EQ(shown(v), "\tx\n\t<table>\n\t<tr><th>@</th><th></th></tr>\n\t<tr><td></td><td></td></tr>\n\t</table>\n\t\nend");
    v = html("x@");
    html_table_write(v, 2, 1, true, false);
    EXPECT_EQ(shown(v), "x\n<table>\n<tr>\n\t<td>@</td>\n\t<td></td>\n</tr>\n</table>\n");
    v = html("x@");
    html_table_write(v, 0, 3, false, false);
    EXPECT_EQ(shown(v), "x@");
    v = html("a@b");
    html_line_break(v);
    EXPECT_EQ(shown(v), "a<br>\n@b");
    v = html("<?XML version=\"1.0\"?>\n@");
    html_line_break(v);
    EXPECT_EQ(shown(v), "<?XML version=\"1.0\"?>\n<br />\n@");
    v = html("\t\tx@");
    html_newline_indent(v->text, -1);
    html_newline_indent(v->text, 1);
    EXPECT_EQ(text_string(v->text), "\t\tx\r\n\t\r\n\t\t");
}

}  // namespace

namespace {

// html5tree.py's line for each page: element count and body shape.
std::vector<std::string> html5_trees(const std::vector<std::string>& pages) {
    std::string args;
    for (size_t i = 0; i < pages.size(); i++) {
        // Tests run in parallel processes: each writes its pages under its own name.
        const std::string path = ::testing::TempDir() + "htmledit_tree" + std::to_string(getpid()) + "_" +
                                 std::to_string(i) + ".html";
        if (FILE* f = fopen(path.c_str(), "wb")) {
            fwrite(pages[i].data(), 1, pages[i].size(), f);
            fclose(f);
        }
        args += " " + path;
    }
    std::vector<std::string> out;
    const std::string cmd = "/usr/bin/python3 " VV_SOURCE_DIR "/tests/html/html5tree.py" + args + " 2>&1";
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[8192];
        while (fgets(buf, sizeof buf, p)) {
            std::string l = buf;
            if (!l.empty() && l.back() == '\n') l.pop_back();
            out.push_back(l);
        }
        pclose(p);
    }
    return out;
}

int count_of(const std::string& line) { return atoi(line.c_str()); }

// The places between two letters of the page's paragraph and item lines (outside tags).
std::vector<size_t> split_places(const std::string& p) {
    std::vector<size_t> out;
    for (size_t at = 1; at < p.size(); at++) {
        if (!std::isalpha(static_cast<unsigned char>(p[at - 1])) || !std::isalpha(static_cast<unsigned char>(p[at])))
            continue;
        const size_t lt = p.rfind('<', at), gt = p.rfind('>', at);
        if (lt != std::string::npos && (gt == std::string::npos || gt < lt)) continue;  // inside a tag
        const size_t ls = p.rfind('\n', at);
        const std::string head = p.substr(ls == std::string::npos ? 0 : ls + 1, 5);
        if (head.find("<p>") == std::string::npos && head.find("<li>") == std::string::npos) continue;
        out.push_back(at);
    }
    return out;
}

const char* const kCorpus[] = {
    "<div class=\"box\">\n\t<p>one <b>two</b> three</p>\n\t<p>four <a href=\"x\">five</a></p>\n</div>\n",
    "<ul>\n\t<li>alpha <em>beta</em></li>\n\t<li>gamma</li>\n</ul>\n<table>\n<tr><td>c1</td><td>c2</td></tr>\n</table>\n",
    "<section><h2>Title</h2><p>text <span class=\"x\">inner</span> more</p><blockquote><p>quoted</p></blockquote></section>\n",
    "<dl>\n<dt>term</dt><dd>definition <i>here</i></dd>\n</dl>\n<p>last <code>code</code> line</p>\n",
};

TEST_F(HtmlEdit, RemovingPairsAndSplittingAgainstHtml5lib) {
    std::vector<std::string> before, removed, split, split_src;
    std::vector<std::string> labels;
    for (const char* page : kCorpus) {
        const std::string p = page;
        // Every opening tag of an element with a closing tag.
        for (size_t at = p.find('<'); at != std::string::npos; at = p.find('<', at + 1)) {
            if (p[at + 1] == '/' || html_is_single(p.c_str() + at + 1)) continue;
            // Table parts imply others (tbody) or fall out of the table in html5lib: not counted.
            if (p.compare(at, 2, "<t") == 0) continue;
            HVIEW v = html(p.substr(0, at) + "@" + p.substr(at));
            html_markup_command(v, 43815360);
            std::string out = shown(v);
            out.erase(out.find('@'), 1);
            before.push_back(p);
            removed.push_back(out);
            labels.push_back(p.substr(at, 12));
        }
        // Every place between two letters of a paragraph or item.
        for (size_t at : split_places(p)) {
            HVIEW v = html(p.substr(0, at) + "@" + p.substr(at), true);
            html_split_element(v);
            std::string out = shown(v);
            out.erase(out.find('@'), 1);
            split.push_back(out);
            split_src.push_back(p);
        }
    }
    ASSERT_FALSE(removed.empty());
    ASSERT_FALSE(split.empty());
    const std::vector<std::string> b = html5_trees(before), r = html5_trees(removed), s = html5_trees(split);
    ASSERT_EQ(b.size(), before.size()) << (b.empty() ? "" : b[0]);
    ASSERT_EQ(r.size(), removed.size());
    for (size_t i = 0; i < removed.size(); i++) EXPECT_EQ(count_of(r[i]), count_of(b[i]) - 1) << labels[i] << "\n" << removed[i];
    // A split paragraph or item is one element more.
    const std::vector<std::string> ss = html5_trees(split_src);
    ASSERT_EQ(ss.size(), s.size());
    for (size_t i = 0; i < s.size(); i++) EXPECT_EQ(count_of(s[i]), count_of(ss[i]) + 1) << split[i];
}

TEST_F(HtmlEdit, TogglingTwiceKeepsTheTree) {
    std::vector<std::string> pages, back;
    for (const char* page : {"<p>a<span class=\"x\"></span>b</p>\n", "<div><em></em><i/></div>\n", "<ul><li></li></ul>\n"}) {
        const std::string p = page;
        for (size_t at = p.find('<'); at != std::string::npos; at = p.find('<', at + 1)) {
            const size_t gt = p.find('>', at);
            const bool empty_pair = p[at + 1] != '/' && p.compare(gt + 1, 2, "</") == 0;
            const bool selfclosed = p[gt - 1] == '/';
            if (!empty_pair && !selfclosed) continue;
            HVIEW v = html(p.substr(0, at) + "@" + p.substr(at));
            html_markup_command(v, 1578305131);
            html_markup_command(v, 1578305131);
            std::string out = shown(v);
            out.erase(out.find('@'), 1);
            pages.push_back(p);
            back.push_back(out);
        }
    }
    ASSERT_FALSE(pages.empty());
    const std::vector<std::string> a = html5_trees(pages), b = html5_trees(back);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++) EXPECT_EQ(b[i], a[i]) << back[i];
}

}  // namespace
