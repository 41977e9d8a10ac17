// The format converter and its workers: pages from documents and tagged text, plain text from
// pages, wrapped lines joined, JIS texts made plain; the edge cases as tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/id.h"
#include "cp932.h"
#include "html/html.h"
#include "html/htmlconv.h"
#include "markup/tagnote.h"
#include "markup/tagrec.h"
#include "markup/textstyle.h"
#include "settings/presettext.h"
#include "settings/stylefixture.h"
#include "text/text.h"
#include "text/textstr.h"
#include "tests/html/html5check.h"

namespace {
using testcp932::from_utf8;
using testcp932::to_utf8;

// UTF-8 with \n in, internal code with CR LF.
std::string sj(const std::string& u8) {
    std::string r;
    for (char c : from_utf8(u8)) {
        if (c == '\n') r += '\r';
        r += c;
    }
    return r;
}
// The other way.
std::string u8(HTEXT t) {
    if (!t) return "(null)";
    std::string r;
    for (char c : to_utf8(text_string(t)))
        if (c != '\r') r += c;
    return r;
}
std::string take(HTEXT t) {
    std::string r = u8(t);
    if (t) text_free(t);
    return r;
}
HTEXT text_of(const std::string& u) { return text_newstr(sj(u).c_str()); }

class HtmlConv : public styletest::StyleTest {};

TEST_F(HtmlConv, PagesFromDocuments) {
    struct Case {
        const char* name;
        uint32_t options;
        std::string in, want;
    } cases[] = {
        {"empty fragment", 0x01, "", ""},
        {"blockquote", 0x01, "a\n\tb\nc", "a<br>\n<blockquote>\nb<br>\n</blockquote>\nc"},
        {"row then line", 0x01, "x\ty\nz\n", "<table>\n<td>x<td>y<tr>\n</table>\nz"},
        {"escaped", 0x05, "a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;<br/>\n"},
        {"e-book", 0x0F, "a\tb\n\nc\n", "<p>a\tb</p>\n<br/>\n<p>c</p>\n"},
        {"e-book flat", 0x4F, "a\n\nc\n", "ac"},
        {"page", 0x00, "a\n",
         "<html>\n<head>\n<meta name=\"generator\" content=\"VoveRedoRuza\" />\n</head>\n<body>\na<br>\n</body>\n"
         "</html>\n"},
        {"page without generator", 0x02, "a\n", "<html>\n<head>\n</head>\n<body>\na<br>\n</body>\n</html>\n"},
    };
    for (const Case& c : cases) {
        HTEXT t = text_of(c.in);
        EXPECT_EQ(take(html_from_text(t, c.options)), c.want) << c.name;
        text_free(t);
    }
}

TEST_F(HtmlConv, PlainTextFromPages) {
    struct Case {
        std::string in, want;
    } cases[] = {
        {"a\nb", "ab"},
        {"a<br>b", "a\nb"},
        {"x<h2>題</h2>y", "x\n..題\ny"},
        {"<blockquote>a<blockquote>b</blockquote></blockquote>c", "\n\ta\n\t\tb\n\nc"},
        {"<tr><td>a<td>b<tr><td>c", "\na\tb\nc"},
        {"&lt;p&gt; &amp; &bogus; <b", "<p> & &bogus; <b"},
        {"</blockquote>a", "\na"},
    };
    for (const Case& c : cases) {
        HTEXT t = text_of(c.in);
        EXPECT_EQ(take(html_to_plain(t, 0)), c.want) << c.in;
        text_free(t);
    }
}

TEST_F(HtmlConv, WrappedLinesJoin) {
    const std::string a60(60, 'a'), b30(30, 'b'), c90(90, 'c'), d70(70, 'd'), e60(60, 'e');
    struct Case {
        const char* name;
        std::string in, want;
    } cases[] = {
        {"long then short", a60 + "\n" + b30 + "\n", a60 + b30 + "\n"},
        {"sentence end and empty line", "end。\n\n" + a60 + "\n" + b30 + "\n", "end。\n\n" + a60 + b30 + "\n"},
        // A 90-byte continuation raises the threshold to 80: 70 bytes end the paragraph, and a
        // 60-byte line then stands alone.
        {"threshold", a60 + "\n" + c90 + "\n" + d70 + "\n" + e60 + "\n" + b30 + "\n",
         a60 + c90 + d70 + "\n" + e60 + "\n" + b30 + "\n"},
        {"hanging indent", "  " + a60 + "\n    " + a60 + "\n   " + b30 + "\n",
         "  " + a60 + a60 + "\n   " + b30 + "\n"},
        {"running at the end", a60 + "\n" + a60 + "\n" + a60 + "\n", a60 + "\n" + a60 + "\n" + a60 + "\n"},
    };
    for (const Case& c : cases) {
        HTEXT t = text_of(c.in);
        EXPECT_EQ(take(text_join_wrapped(t, 0)), c.want) << c.name;
        EXPECT_EQ(u8(t), c.in) << c.name;
        text_free(t);
    }
    // In place: only the paragraph at the cursor's line.
    HTEXT t = text_of("x\n" + a60 + "\n" + b30 + "\ny\n");
    text_setcur(t, 3);
    EXPECT_EQ(text_join_wrapped(t, 1), nullptr);
    EXPECT_EQ(u8(t), "x\n" + a60 + b30 + "\ny\n");
    text_free(t);
    // Measuring: blanks, body, paragraph end, cursor at the line end.
    t = text_of("  ab。\n");
    int64_t blanks = 0, len = 0;
    EXPECT_EQ(text_line_measure(t, &blanks, &len), 1);
    EXPECT_EQ(blanks, 2);
    EXPECT_EQ(len, 4);
    EXPECT_EQ(text_getcur(t), 6);
    text_free(t);
}

std::string ctl(const char* name, const std::vector<std::string>& attrs = {}, bool closing = false) {
    std::string s = "\x1F";
    if (closing) s += "/";
    s += name;
    for (const std::string& a : attrs) s += "\x1D" + a;
    return s + "\x1E";
}

TEST_F(HtmlConv, TaggedTextIntoPages) {
    const std::string head = "<html>\n<head>\n</head>\n<body>\n", tail = "</body>\n</html>\n";
    struct Case {
        const char* name;
        std::string in, want;
    } cases[] = {
        {"heading", ctl("H", {"=2"}) + "題\nx", "<h2>題</h2>\nx<br>\n"},
        {"heading out of range", ctl("H", {"=7"}) + "題", "題<br>\n"},
        {"lists", "x\n・" + ctl("BEAM") + "a\n1." + ctl("BEAM") + "b\n",
         "x<br>\n<ul>\n<li>a\n</ul><ol>\n<li>b\n</ol>\n"},
        {"definition", "語" + ctl("BEAM") + "意味\n", "<dl>\n<dt>語<dd>意味\n</dl>\n"},
        {"cells", ctl("TD") + "a" + ctl("TD") + "b\nc", "<table border=\"1\">\n<td>a</td>b<tr>\n</table>\nc<br>\n"},
        {"bold and dots", ctl("B") + "b" + ctl("B", {}, true) + ctl("DOTS") + "d" + ctl("DOTS", {}, true),
         "<b>b</b><b>d</b><br>\n"},
        {"ruby", ctl("RUBY", {"=かんじ"}) + "漢字" + ctl("RUBY", {}, true),
         "<ruby><rb>漢字</rb><rt>かんじ</rt></ruby><br>\n"},
        {"image", ctl("IMG", {"SRC=a.png"}) + ctl("IMG", {"SRC="}), "<img src=\"a.png\"><br>\n"},
        {"long name dropped", "a" + ctl("LONGNAME", {"X=1"}) + "b", "ab<br>\n"},
        {"unclosed tag", "a\x1F" "Bcd\nz", "a<br>\nz<br>\n"},
        {"escaped", "a<b&", "a&lt;b&amp;<br>\n"},
        {"centred", ctl("ALIGN", {"=CENTER"}) + "c", "<p align=\"center\">\nc</p><br>\n"},
        {"quote", ctl("INDENT", {"=1"}) + "q\nr", "<blockquote>\nq<br>\n</blockquote>\nr<br>\n"},
        {"footnotes", "a" + ctl("FOOTNOTE", {"=n1"}) + "b" + ctl("FOOTNOTE", {"NUM=2", "=n2", "=n3"}),
         "a(*1)b(*2)<br>\n<br>\n(*1)<br>\nn1<br>\n\n(*2)<br>\nn2<br>\nn3<br>\n\n"},
    };
    for (const Case& c : cases) {
        HTEXT t = text_of(c.in);
        EXPECT_EQ(take(html_from_tagged(t, HFMT_HTMLNOGEN)), head + c.want + tail) << c.name;
        text_free(t);
    }
    // Plain targets: headings as dots, cells as TABs, images and ruby in their plain forms.
    HTEXT t = text_of(ctl("H", {"=2"}) + "題\n" + ctl("TD") + "a" + ctl("IMG", {"SRC=i.png"}) +
                      ctl("RUBY", {"=よみ"}) + "字" + ctl("RUBY", {}, true) + ctl("RUBY", {}, true));
    EXPECT_EQ(take(html_from_tagged(t, HFMT_PLAIN)), "..題\n\ta図(\"i.png\")<.rb>字<./rb><.rt>よみ<./rt>\n");
    text_free(t);
}

TEST_F(HtmlConv, ConverterDispatch) {
    HTEXT t = text_of("<p>a &amp; b</p>");
    EXPECT_EQ(html_convert(nullptr, HFMT_HTML, HFMT_PLAIN), nullptr);
    EXPECT_EQ(take(html_convert(t, HFMT_HTML, HFMT_PLAIN)), "a & b");
    EXPECT_EQ(take(html_convert(t, HFMT_HTML, HFMT_STRIPPED)), "a & b");
    EXPECT_EQ(html_convert(t, 0, HFMT_NORMALISED), nullptr);
    EXPECT_EQ(html_convert(t, 0, 12345), nullptr);  // an unhandled pair is no copy
    EXPECT_EQ(html_convert(t, HFMT_JIS, HFMT_STRIPPED), nullptr);
    text_free(t);
    t = text_of("a b&c");
    HTEXT enc = html_convert(t, 0, HFMT_FORM);
    EXPECT_EQ(u8(enc), "a+b%26c");
    EXPECT_EQ(take(html_convert(enc, HFMT_FORM, HFMT_PLAIN)), "a b&c");
    text_free(enc);
    text_free(t);
    t = text_of("1234567.891\nx");
    EXPECT_EQ(take(html_convert(t, 0, HFMT_GROUPED)), "1,234,567.891");
    text_free(t);
    t = text_of("漢字（かんじ）");
    EXPECT_EQ(take(html_convert(t, HFMT_PARENRUBY, HFMT_RUBYTAGGED)), "漢字《かんじ》");
    text_free(t);
    // A document becomes a page with its text inside the body.
    t = text_of("[本]\n");
    EXPECT_NE(take(html_convert(t, 0, HFMT_HTML)).find("<body>\n[本]<br>\n</body>"), std::string::npos);
    text_free(t);
    // Tagged text reaches the last step for any target that is no page.
    t = text_of(ctl("H", {"=1"}) + "t");
    EXPECT_EQ(take(html_convert(t, HFMT_TAGGED, HFMT_PLAIN)), ".t\n");
    text_free(t);
}

TEST_F(HtmlConv, JisTextsMadePlain) {
    HTEXT probe = text_new();
    style_assign(probe, &preset_jis_id, nullptr);
    const bool jis = probe->style && probe->style->notation == NOTATION_JIS;
    text_free(probe);
    if (!jis) GTEST_SKIP() << "no factory JIS-text type in the test configuration";
    HTEXT t = text_new();
    style_assign(t, &preset_jis_id, nullptr);
    const char* base = tag_notation(t->style, TAG_RUBYBASE);
    const char* rt = tag_notation(t->style, TAG_RUBY);
    const char* rtc = tag_notation(t->style, tag_close(TAG_RUBY));
    const char* rbc = tag_notation(t->style, tag_close(TAG_RUBYBASE));
    ASSERT_TRUE(base && rt && rtc && rbc);
    text_free(t);
    // A ruby with an explicit base keeps its base; a reading mark without one stays text.
    const std::string ruby = std::string(base) + from_utf8("漢字") + rt + from_utf8("かんじ") + rtc + rbc;
    const std::string bare = from_utf8("字") + rt + from_utf8("よみ") + rtc;
    t = text_newstr((ruby + "\r\n" + bare + "\r\n").c_str());
    HTEXT p = notation_to_plain(t);
    EXPECT_EQ(text_string(p), from_utf8("漢字") + "\r\n" + bare + "\r\n");
    text_free(p);
    text_free(t);
    // Tagged text into a JIS text writes the notation's marks.
    t = text_of(ctl("RUBY", {"=かんじ"}) + "漢字" + ctl("RUBY", {}, true));
    p = html_from_tagged(t, HFMT_JIS);
    EXPECT_EQ(text_string(p), ruby + "\r\n");
    text_free(p);
    text_free(t);
}

// Pages of a small corpus parse in html5lib with no errors but the two the page forms give
// (no DOCTYPE; cells before "<tr>"), and keep the document's characters; e-book fragments in
// an XHTML document are well-formed XML.
TEST_F(HtmlConv, PagesParseInAnIndependentParser) {
    if (!html5check::available()) GTEST_SKIP() << "python3-html5lib is not installed";
    char tmp[] = "/tmp/vv-hconv-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmp));
    const std::string td = tmp, f = td + "/p.html";
    const std::string allowed = "expected-doctype-but-got-start-tag\nunexpected-cell-in-table-body\n";
    auto extra_errors = [&](HTEXT page) {
        html5check::spill(f, u8(page));
        std::string r;
        const std::string errs = html5check::check("errors", f);
        size_t i = 0;
        while (i < errs.size()) {
            const size_t e = errs.find('\n', i);
            const std::string line = errs.substr(i, e - i);
            if (!line.empty() && allowed.find(line + "\n") == std::string::npos) r += line + "\n";
            i = e == std::string::npos ? errs.size() : e + 1;
        }
        return r;
    };
    auto nows = [](const std::string& s) {
        std::string r;
        for (char c : s)
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') r += c;
        return r;
    };
    const std::string doc =
        "吾輩は猫である。名前はまだ無い。\n\tどこで生れたか「とんと」見当がつかぬ。\n"
        "表\t1 < 2\t\"引用\" & 記号\n行\t値\n\n最後の段落、a<b>c&amp;d。\n";
    HTEXT t = text_of(doc);
    for (uint32_t options : {0u, 2u, 4u}) {
        SCOPED_TRACE(options);
        HTEXT page = html_from_text(t, options);
        EXPECT_EQ(extra_errors(page), "");
        html5check::spill(f, u8(page));
        EXPECT_EQ(html5check::check("bodytext", f), nows(doc) + "\n");
        text_free(page);
    }
    for (uint32_t options : {0x0Fu, 0x2Fu, 0x4Fu}) {
        SCOPED_TRACE(options);
        HTEXT frag = html_from_text(t, options);
        const std::string x = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>" +
                              u8(frag) + "</body></html>";
        html5check::spill(td + "/x.xhtml", x);
        EXPECT_EQ(system(("xmllint --noout " + td + "/x.xhtml").c_str()), 0) << x;
        text_free(frag);
    }
    text_free(t);
    // Tagged text: headings, lists, cells, ruby, emphasis, footnotes and the three characters.
    const std::string tagged = ctl("H", {"=1"}) + "見出し\n・" + ctl("BEAM") + "項目 < 1\n2." + ctl("BEAM") +
                               "番号 & \"引用\"\n" + ctl("TD") + "a" + ctl("TD") + "b\n" +
                               ctl("RUBY", {"=かんじ"}) + "漢字" + ctl("RUBY", {}, true) + ctl("B") + "太字" +
                               ctl("B", {}, true) + ctl("FOOTNOTE", {"=注"}) + "\n";
    t = text_of(tagged);
    for (uint32_t to : {uint32_t(HFMT_HTML), uint32_t(HFMT_HTMLNOGEN)}) {
        HTEXT page = html_from_tagged(t, to);
        EXPECT_EQ(extra_errors(page), "") << u8(page);
        text_free(page);
    }
    text_free(t);
    EXPECT_EQ(system(("rm -rf " + td).c_str()), 0);
}

// The internal code writes characters outside Shift-JIS in three bytes whose last may look
// like a double-byte lead; none of them may take the "<", "&" or quote after it along, in
// either direction. html5lib reads every page written.
TEST_F(HtmlConv, ThreeByteCharactersStayText) {
    const std::vector<std::string> chars = html5check::three_byte_chars();
    ASSERT_EQ(chars.size(), 11886u);
    // Each character before each of the three, in a line that would open an element if one
    // were taken along; the same lines with "x" for the character give the markup expected.
    std::string doc, plain;
    for (const std::string& c : chars) {
        doc += c + "<i onclick=x>" + c + "&amp;" + c + "\"\r\n";
        plain += "x<i onclick=x>x&amp;x\"\r\n";
    }
    const bool parse = html5check::available();
    char tmp[] = "/tmp/vv-hconv3-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmp));
    const std::string td = tmp;
    auto check = [&](const char* name, const std::string& page, const std::string& ascii, const std::string& src) {
        SCOPED_TRACE(name);
        const std::string text = html5check::utf8_of_internal(src);
        const std::string pg = html5check::utf8_of_internal(page);
        // A page with the tag written would only tie html5lib up in thousands of nested elements.
        if (pg.find("<i ") != std::string::npos) return ADD_FAILURE() << "tag written";
        if (!parse) return;
        html5check::spill(td + "/p.html", pg);
        html5check::spill(td + "/a.html", ascii);
        html5check::spill(td + "/t.txt", text);
        EXPECT_EQ(html5check::check("markup", td + "/p.html"), html5check::check("markup", td + "/a.html"));
        EXPECT_EQ(html5check::check("bodytext", td + "/p.html"), html5check::check("textof", td + "/t.txt"));
    };
    {
        HTEXT t = text_newstr(doc.c_str()), a = text_newstr(plain.c_str());
        html_text_escape(t, 0);
        html_text_escape(a, 0);
        check("escape", text_string(t), text_string(a), doc);
        text_free(t);
        text_free(a);
    }
    for (uint32_t options : {0u, 4u, 0x0Fu}) {
        HTEXT t = text_newstr(doc.c_str()), a = text_newstr(plain.c_str());
        HTEXT p = html_from_text(t, options), q = html_from_text(a, options);
        ASSERT_TRUE(p && q);
        check(options == 0 ? "page" : options == 4 ? "xbr page" : "e-book", text_string(p), text_string(q), doc);
        for (HTEXT h : {t, a, p, q}) text_free(h);
    }
    for (uint32_t to : {uint32_t(HFMT_HTML), uint32_t(HFMT_HTMLNOGEN)}) {
        HTEXT t = text_newstr(doc.c_str()), a = text_newstr(plain.c_str());
        HTEXT p = html_from_tagged(t, to), q = html_from_tagged(a, to);
        ASSERT_TRUE(p && q);
        check("tagged", text_string(p), text_string(q), doc);
        for (HTEXT h : {t, a, p, q}) text_free(h);
    }
    // Pages back to text: each character stays before the tag, entity or quote it was written
    // before, and the tags still break the lines.
    std::string page, want;
    for (const std::string& c : chars) {
        page += c + "&amp;" + c + "&lt;" + c + "\"<br>" + c + "\r\n";
        want += c + "&" + c + "<" + c + "\"\r\n" + c;
    }
    HTEXT t = text_newstr(page.c_str());
    HTEXT r = html_to_plain(t, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(std::string(text_string(r)), want);
    text_free(r);
    text_free(t);
    EXPECT_EQ(system(("rm -rf " + td).c_str()), 0);
}

}  // namespace
