// HTML to text in its three forms: the edge cases as a table of pages and what each form
// gives, the collected facts, the modes that must leave the text alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/code.h"
#include "text/charset.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/recfield.h"
#include "cp932.h"
#include "html/html.h"
#include "text/text.h"
#include "text/textstr.h"
#include "tests/html/html5check.h"

namespace {
using testcp932::from_utf8;
using testcp932::to_utf8;

class HtmlToText : public ::testing::Test {
protected:
    void SetUp() override {
        chr_init();
        text_poolinit();
    }
};

enum Form { HTML, OWN, MD, MDTEXT };

// Converts a page (UTF-8, with \n line breaks) and gives the result in UTF-8 with \n.
std::string convert(const std::string& page, Form form, HTEXT res = nullptr) {
    std::string head;
    if (form == OWN) head = "JTEXT: 1\r\n\r\n";
    if (form == MD) head = "x:md: 1\r\n\r\n";
    if (form == MDTEXT) head = "x:md: 2\r\n\r\n";
    std::string body;
    for (char c : from_utf8(page)) {
        if (c == '\n') body += '\r';
        body += c;
    }
    HTEXT t = text_newstr((head + body).c_str());
    html_to_text(t, res);
    std::string s = text_string(t);
    text_free(t);
    s = s.substr(head.size());
    std::string out;
    for (char c : to_utf8(s))
        if (c != '\r') out += c;
    return out;
}

std::string field_of(HTEXT rec, uint32_t id) {
    int64_t n = 0;
    const char* v = rec_getraw(rec, id, &n);
    std::string r = v ? std::string(v, size_t(n)) : "(none)";
    return r.substr(0, r.find_first_of("\r\n"));
}

const char kGen[] = "<meta name=\"generator\" content=\"VoveRedoRuza\" />";

struct Case {
    const char* name;
    Form form;
    std::string page, want;
};

TEST_F(HtmlToText, FormsOfAPage) {
    const std::string g = kGen;
    const std::vector<Case> cases = {
        // Blanks: one after a tag goes, a run after text becomes one, a break after a tag is a
        // space and one after text disappears.
        {"blanks", HTML, "<html><head></head><body><b> x   y</b>\nz<i>\n w</i></body></html>",
         "<html><head>\n" + g + "\n</head>\n<body>\n<b>x y</b> z<i> w</i>\n</body>\n</html>"},
        {"tag over lines", HTML, "<body><p\nclass=\"a\"\n>t</p></body>", "<body>\n<p class=\"a\" >t</p>\n</body>\n"},
        {"headings own", OWN, "<body><h2>題</h2><p>本文</p></body>", "..題\n本文\n"},
        {"headings md", MD, "<body><h1>題</h1><p>本文</p></body>", "# 題\n本文\n"},
        {"link own", OWN, "<body><p><a href=\"http://x/\">名前</a></p></body>",
         "｜名前《`http://x/》\n"},
        {"link md", MD, "<body><p><a href=\"http://x/\">名前</a></p></body>", "[名前](http://x/)\n"},
        {"link text only", MDTEXT, "<body><p><a href=\"http://x/\">名前</a></p></body>", "名前\n"},
        {"lists", OWN, "<body><ul><li>a</li><li>b<ol><li>c</li><li>d</li></ol></li></ul></body>",
         "・a\n・b\n\t1. c\n\t2. d\n"},
        {"md escapes", MD, "<body><p>1. one</p><p># two</p><p>a.b</p></body>", "\\1. one\n\\# two\na.b\n"},
        {"entities", OWN, "<body><p>a &lt; b &amp;&amp; c</p></body>", "a < b && c\n"},
        {"lone lt is text", OWN, "<body><p>a < b</p><p>c</p></body>", "a < b\nc\n"},
        {"pre own", OWN, "<body><pre>x &lt; 1\n  y</pre></body>", "```pre\nx < 1\n  y\n```\n"},
        {"script dropped", OWN, "<body><script>var a;\n// c\nb();</script><p>t</p></body>", "t\n"},
        {"script lines kept", HTML, "<body><script>// c\nb();</script></body>",
         "<body>\n<script>// c\nb();</script>\n</body>\n"},
        {"comment own", OWN, "<body><!-- x\ny --><p>t</p></body>", "t\n"},
        {"arrow inside a comment", OWN, "<body><!-- if (a->b) hide --><p>t</p></body>", "t\n"},
        {"emphasis", OWN, "<body><p><em>e</em><strong>s</strong><span>p</span></p></body>",
         "〔e〕【s】｛p｝\n"},
        {"image own", OWN, "<body><p><img src=\"a%20b.png\" alt=\"A\"></p></body>",
         "`<text:img src=\"a b.png\" alt=\"A\" web=1>`\n"},
        {"image md", MD, "<body><p><img src=\"a.png\" alt=\"A\"></p></body>", "![A](a.png)\n"},
        {"rule", OWN, "<body><hr><p>t</p></body>", "`<text:hr>`\nt\n"},
        {"blockquote", OWN, "<body><blockquote><p>q</p></blockquote><p>t</p></body>", "\tq\nt\n"},
        {"table cells", OWN, "<body><table><tr><td>a</td><td>b</td></tr></table></body>", "a b\n\n"},
        {"select dropped", OWN, "<body><p>x<select><option>o</option></select>y</p></body>", "xy\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(convert(c.page, c.form), c.want) << c.name;
}

}  // namespace

// The facts a pass collects, and the modes that leave the page alone.
TEST_F(HtmlToText, CollectsFactsAndKeepsTheTextInDetectAndScan) {
    const std::string page =
        "<html><head><title>A &amp; B</title><base href=\"http://h/d/\">"
        "<link rel=\"Alternate\" type=\"application/RSS+xml\" href=\"/feed\">"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\"></head><body>t</body></html>";
    HTEXT res = text_new();
    const std::string out = convert(page, HTML, res);
    EXPECT_EQ(field_of(res, 34038581), "A & B");
    EXPECT_EQ(field_of(res, 40406081), "http://h/d/");
    EXPECT_EQ(field_of(res, 23478), "/feed");
    EXPECT_NE(out.find("charset=Shift-JIS"), std::string::npos) << out;
    EXPECT_NE(out.find("<a href=\"/feed\">RSS</a><br>"), std::string::npos) << out;
    text_free(res);

    // Detect: the declared charset, the text unchanged.
    res = text_new();
    rec_setint(res, 150390, 1);
    HTEXT t = text_newstr(page.c_str());
    html_to_text(t, res);
    EXPECT_EQ(text_string(t), page);
    EXPECT_EQ(uint32_t(rec_getint(res, 150390)), code_charsetid("EUC-JP"));
    text_free(t);
    text_free(res);

    // Scan: the xml declaration's encoding, the feed flag, the title; the text unchanged.
    const std::string feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss><title>T</title></rss>";
    res = text_new();
    rec_setint(res, 31584, 1);
    t = text_newstr(feed.c_str());
    html_to_text(t, res);
    EXPECT_EQ(text_string(t), feed);
    EXPECT_EQ(rec_getint(res, 24031), 1);
    EXPECT_EQ(field_of(res, 34038581), "T");
    rec_setint(res, 150390, 1);
    html_to_text(t, res);
    EXPECT_EQ(uint32_t(rec_getint(res, 150390)), code_charsetid("UTF-8"));
    text_free(t);
    text_free(res);
}

TEST_F(HtmlToText, GeneratorOnceLongRowsTextareaAndRecordBody) {
    // A second conversion keeps exactly one generator line.
    const std::string page = "<html><head><title>x</title></head><body><p>t</p></body></html>";
    const std::string once = convert(page, HTML);
    const std::string twice = convert(once, HTML);
    const std::string gen = kGen;
    EXPECT_EQ(twice.find(gen), twice.rfind(gen)) << twice;
    EXPECT_NE(twice.find(gen), std::string::npos);

    // A table row of more than 200 characters asks for the option line after the head.
    const std::string row = "<html><head></head><body><table><tr><td>" + std::string(201, 'a') +
                            "</td></tr></table></body></html>";
    const std::string opt = "<meta name=\"htf-option\" content=\"tablelf=1\" />";
    EXPECT_EQ(convert(row, HTML).find("<head>\n" + opt + "\n" + gen), size_t(6)) << convert(row, HTML);
    const std::string shortrow = "<html><head></head><body><table><tr><td>aa</td></tr></table></body></html>";
    EXPECT_EQ(convert(shortrow, HTML).find(opt), std::string::npos);

    // A textarea's content moves into the opening tag's value.
    const std::string ta = convert("<body><form><textarea name=\"m\">a b\nc&</textarea></form></body>", HTML);
    EXPECT_NE(ta.find("<textarea name=\"m\" value=\"a+b%0D%0Ac%26\"></textarea>"), std::string::npos) << ta;

    // With the body option only a record's body changes; its header stays as it was.
    HTEXT rec = text_newstr("Subject: s\r\nJtext: 1\r\n\r\n<body><h1>H</h1></body>\r\n");
    HTEXT res = text_new();
    rec_setint(res, 17539, 1);
    html_to_text(rec, res);
    EXPECT_EQ(text_string(rec), "Subject: s\r\nJtext: 1\r\n\r\n.H\r\n");
    text_free(rec);
    text_free(res);
}

TEST_F(HtmlToText, DeepListsAndMarkdownMarks) {
    std::string deep = "<body>";
    for (int k = 0; k < 20; k++) deep += "<ul>";
    deep += "<li>x</li>";
    for (int k = 0; k < 20; k++) deep += "</ul>";
    deep += "</body>";
    EXPECT_EQ(convert(deep, OWN), "・x\n");
    EXPECT_EQ(convert("<body><p>&gt; q</p><p>- a</p><p>＞b</p></body>", MD), "\\> q\n\\- a\n\\＞b\n");
    // Marks are escaped only where a line could start with them: after blanks and quote marks.
    EXPECT_EQ(convert("<body><p>a. b. 1. c # d</p><p>  # e</p></body>", MD), "a. b. 1. c # d\n\\# e\n");
    // A "<" with no ">" anywhere after it stays text and keeps the lines after it.
    EXPECT_EQ(convert("<body><p>a <b\nc\n", OWN), "a <bc");
}

// Characters the internal code writes in three bytes end tags, entities and rows like any other.
TEST_F(HtmlToText, ThreeByteCharactersBeforeMarkup) {
    const std::vector<std::string> chars = html5check::three_byte_chars();
    std::string page = "<body>", want_own;
    for (const std::string& c : chars) {
        page += "<p>" + c + "</p><p>" + c + "&amp;" + c + "&lt;</p>";
        want_own += c + "\r\n" + c + "&" + c + "<\r\n";
    }
    page += "</body>";
    const std::string head = "JTEXT: 1\r\n\r\n";
    HTEXT own = text_newstr((head + page).c_str());
    html_to_text(own, nullptr);
    EXPECT_EQ(std::string(text_string(own)).substr(head.size()), want_own);
    text_free(own);
    // NBSP written as itself, then a paragraph end.
    const std::string nbsp = "\x80\x40\xE0";
    HTEXT t = text_newstr(("x:md: 1\r\n\r\n<body><p>a" + nbsp + "</p><p>b</p></body>").c_str());
    html_to_text(t, nullptr);
    EXPECT_EQ(std::string(text_string(t)).substr(11), "a" + nbsp + "\r\nb\r\n");
    text_free(t);
}

// ---- Real pages against html5lib and pandoc ----
using html5check::check;
using html5check::slurp;
using html5check::spill;

std::string utf8_of(HTEXT t, size_t skip) {
    const std::string s = text_string(t).substr(skip);
    HTEXT u = code_encode(s.data(), int64_t(s.size()), CODE_UTF, 0);
    std::string r = u ? text_string(u) : "";
    if (u) text_free(u);
    return r;
}

// Lines of a that are not lines of b.
std::string missing_lines(const std::string& a, const std::string& b) {
    std::string r;
    size_t i = 0;
    while (i < a.size()) {
        size_t e = a.find('\n', i);
        if (e == std::string::npos) e = a.size();
        const std::string line = a.substr(i, e - i);
        if (!line.empty() && ("\n" + b).find("\n" + line + "\n") == std::string::npos) r += line + "\n";
        i = e + 1;
    }
    return r;
}

// The characters of want in order inside got; the first that is not, with its place.
std::string not_kept(const std::string& want, const std::string& got) {
    size_t j = 0;
    for (size_t i = 0; i < want.size(); i++) {
        j = got.find(want[i], j);
        if (j == std::string::npos) return "from byte " + std::to_string(i) + ": " + want.substr(i, 60);
        j++;
    }
    return "";
}

TEST_F(HtmlToText, RealPagesKeepTheirTextHeadingsAndParse) {
    const std::string dir = "/usr/share/doc/debian-reference-ja/docs/";
    if (slurp(dir + "ch03.ja.html").empty() || check("textof", "/dev/null").find("Error") != std::string::npos)
        GTEST_SKIP() << "debian-reference-ja or python3-html5lib is not installed";
    char tmp[] = "/tmp/vv-h2t-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmp));
    const std::string td = tmp;
    for (const char* name : {"apa.ja.html", "ch03.ja.html", "ch08.ja.html"}) {
        SCOPED_TRACE(name);
        const std::string orig = slurp(dir + name);
        const std::string origf = td + "/orig.html";
        spill(origf, orig);
        HTEXT page = code_decode(orig.data(), int64_t(orig.size()), CODE_UTF);
        ASSERT_TRUE(page);
        const std::string body = text_string(page);

        // Normalised HTML: no new error codes; converted again, one generator line.
        HTEXT t = text_newstr(body.c_str());
        html_to_text(t, nullptr);
        const std::string norm = utf8_of(t, 0);
        spill(td + "/norm.html", norm);
        EXPECT_EQ(missing_lines(check("errors", td + "/norm.html"), check("errors", origf)), "");
        html_to_text(t, nullptr);
        const std::string again = text_string(t);
        const std::string gen = kGen;
        EXPECT_NE(again.find(gen), std::string::npos);
        EXPECT_EQ(again.find(gen), again.rfind(gen));
        text_free(t);

        // The own notation and Markdown keep the body's characters; pandoc finds the headings.
        const std::string bodytext = check("bodytext", origf);
        for (const char* head : {"Jtext: 1\r\n\r\n", "x:md: 1\r\n\r\n"}) {
            t = text_newstr((head + body).c_str());
            html_to_text(t, nullptr);
            const std::string outf = td + "/out.txt";
            spill(outf, utf8_of(t, strlen(head)));
            text_free(t);
            EXPECT_EQ(not_kept(bodytext, check("textof", outf)), "") << head;
            if (head[0] == 'x') EXPECT_EQ(check("mdheadings", outf), check("headings", origf));
        }

        // Detect mode: the declared charset, nothing changed.
        HTEXT res = text_new();
        rec_setint(res, 150390, 1);
        t = text_newstr(body.c_str());
        html_to_text(t, res);
        EXPECT_EQ(uint32_t(rec_getint(res, 150390)), code_charsetid("UTF-8"));
        EXPECT_EQ(text_string(t), body);
        text_free(t);
        text_free(res);
        text_free(page);
    }
    std::string rm = "rm -rf " + td;
    EXPECT_EQ(system(rm.c_str()), 0);
}
