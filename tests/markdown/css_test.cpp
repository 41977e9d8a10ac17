// Style sheets: declarations into style records, normalising and rule lookup, and the CSS
// written from a view's settings. Declarations and rules are given as they stand in a
// normalised sheet (one a line).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "base/id.h"
#include "text/recfield.h"
#include "cp932.h"
#include "draw/headstyle.h"
#include "edit/editfixture.h"
#include "markdown/css.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/uimetrics.h"
#include "view/dizaro.h"

namespace {
using testcp932::from_utf8;
using testcp932::to_utf8;

class Css : public edittest::EditTest {
protected:
    void TearDown() override {
        for (HVIEW v : views) view_css_free(v, 1);
        for (HVIEW v : cleared) view_css_free(v, 1);
        EditTest::TearDown();
    }
    std::vector<HVIEW> cleared;
    // A view record with a base size of 16 px, on screen.
    HVIEW bare() {
        HVIEW v = view(false);
        return v;
    }
    static HEADSTYLE style16() {
        HEADSTYLE hs{};
        hs.basesize = 16;
        return hs;
    }
    static std::string lines(HTEXT t) {
        std::string r;
        for (char c : text_string(t))
            if (c != '\r') r += c;
        return r;
    }
    static std::string take(HTEXT t) {
        if (!t) return "(null)";
        std::string r = lines(t);
        text_free(t);
        return r;
    }
};

TEST_F(Css, WordsAndLengths) {
    EXPECT_EQ(css_word_id("decoration:"), 193227u);
    EXPECT_EQ(css_word_id("color"), 5754798u);
    EXPECT_EQ(css_word_id("COLOR"), 5754798u);
    EXPECT_EQ(css_word_id("Padding"), 0u);  // table words only in lower case
    EXPECT_EQ(css_word_id("inherit"), css_word_id("medium"));
    EXPECT_EQ(css_word_id("abcdefg"), 0u);
    EXPECT_EQ(css_word_id("larger"), 728122806u);

    HVIEW v = bare();
    // Box lengths in pixels: base 16.
    struct Case {
        const char* in;
        uint32_t mode;
        int want;
        int used;  // bytes consumed
    } cases[] = {
        {"1.256em", 0, 20, 7},  {"-0.5em", 0, -8, 6},  {"12", 0, 192, 2},  {"50%", 0, 8, 3},
        {"2ex", 0, 16, 3},      {"10px", 0, 10, 4},    {"3cm", 0, 3, 1},   {"thick", 0, 6, 5},
        {"-thin", 0, 1, 5},     {"bogus", 0, 0, 0},    {"1.5", CSSL_LINE, 24, 3},
        {"99999999999999em", 0, int(INT32_MAX / 2 / 100), 16},
    };
    for (const Case& c : cases) {
        HEADSTYLE hs = style16();
        const char* p = c.in;
        EXPECT_EQ(css_length(&p, &hs, c.mode, v), c.want) << c.in;
        EXPECT_EQ(p - c.in, c.used) << c.in;
    }
    // Font sizes in tenths of a point; screen pixels are points at 72 per inch.
    if (win_px_to_pt(72) == 72) {
        struct FCase {
            const char* in;
            int want;
        } fonts[] = {{"x-large", 140}, {"inherit", 120}, {"smaller", 128}, {"xx-small", 90}, {"12pt", 120},
                     {"20px", 200},    {"150%", 240},    {"x-bogus", 0}};
        for (const FCase& c : fonts) {
            HEADSTYLE hs = style16();
            const char* p = c.in;
            EXPECT_EQ(css_length(&p, &hs, CSSL_FONT, v), c.want) << c.in;
        }
    }
}

TEST_F(Css, TextAndFontDeclarations) {
    HVIEW v = bare();
    struct Case {
        const char* decls;
        uint32_t text, bg;
    } colours[] = {
        {"color:red;", 0xFF, 0x123456},
        {"color: red;", 0xFF, 0x123456},
        {"color :red;", 0x777777, 0x123456},
        {"color: bogus;", 0, 0x123456},
        {"background: url(x.png) #00f;", 0x777777, 0xFF0000},
        {"background: url(x.png);", 0x777777, 0x123456},
        {"background-color: #ABCDEF;", 0x777777, 0xEFCDAB},
        {"background-color: rgb(255, 0, 0);", 0x777777, 0xFF},
        {"background-color: rgb(100%, 0, 0);", 0x777777, 0},
        {"color: #abcd;", 0, 0x123456},
    };
    for (const Case& c : colours) {
        HEADSTYLE hs = style16();
        hs.textcolor = 0x777777;
        hs.bgcolor = 0x123456;
        css_apply_decls(c.decls, &hs, v, 0);
        EXPECT_EQ(hs.textcolor, c.text) << c.decls;
        EXPECT_EQ(hs.bgcolor, c.bg) << c.decls;
    }
    struct Weight {
        const char* decls;
        bool bold;
    } weights[] = {{"font-weight: 100;", false}, {"font-weight: 400;", true}, {"font-weight: bolder;", true},
                   {"font-weight: normal;", false}};
    for (const Weight& w : weights) {
        HEADSTYLE hs = style16();
        hs.flags = w.bold ? 0 : HSF_BOLD;
        css_apply_decls(w.decls, &hs, v, 0);
        EXPECT_EQ((hs.flags & HSF_BOLD) != 0, w.bold) << w.decls;
    }

    // The shorthand: bold, size, line height of the new base size; the face only when installed.
    v->fontfamilies = text_newstr("DejaVu Serif\r\nserif\r\n");
    HEADSTYLE hs = style16();
    hs.flags = HSF_ITALIC;
    css_apply_decls("font: bold 12pt/1.5 serif;\n", &hs, v, 0);
    EXPECT_TRUE(hs.flags & HSF_BOLD);
    EXPECT_FALSE(hs.flags & HSF_ITALIC);
    EXPECT_EQ(hs.size, 120);
    EXPECT_EQ(hs.lineheight, hs.basesize * 3 / 2);
    EXPECT_STREQ(hs.face, "serif");
    hs = style16();
    css_apply_decls("font: italic 12pt nosuchfont;\nfont-family: \"Nope\", Nope2, \"DejaVu Serif\";\n", &hs, v, 0);
    EXPECT_FALSE(hs.flags & HSF_ITALIC);
    EXPECT_STREQ(hs.face, "DejaVu Serif");
    hs = style16();
    css_apply_decls("font-style: oblique 10deg;\ntext-decoration: underline;\n", &hs, v, 0);
    EXPECT_TRUE(hs.flags & HSF_ITALIC);
    EXPECT_TRUE(hs.flags & HSF_UNDERLINE);

    // Only the page reads the writing mode; alignment and indent only where boxes are laid out.
    hs = style16();
    css_apply_decls("writing-mode: vertical-rl;\ntext-align: center;\ntext-indent: 2em;\n", &hs, v, 0);
    EXPECT_FALSE(hs.flags & HSF_VERTICAL);
    EXPECT_EQ(hs.align, 0u);
    EXPECT_EQ(hs.indent, 0);
    css_apply_decls("writing-mode: vertical-rl;\n", &hs, v, CSSA_PAGE);
    EXPECT_TRUE(hs.flags & HSF_VERTICAL);
    v->csslayout = 2;
    css_apply_decls("text-align: center;\ntext-indent: 2em;\n", &hs, v, 0);
    EXPECT_EQ(hs.align, 190475910u);
    EXPECT_EQ(hs.indent, 32);
}

TEST_F(Css, Boxes) {
    HVIEW v = bare();
    auto boxes = [&](const char* decls) {
        HEADSTYLE hs = style16();
        css_apply_boxes(decls, &hs, v);
        return hs;
    };
    HEADSTYLE hs = boxes("border: 2px solid red;\n");
    for (const CSSSIDE& s : hs.box) {
        EXPECT_EQ(s.border, 2);
        EXPECT_EQ(s.bordercolor, 0xFFu);
        EXPECT_TRUE(s.flags & CSSB_SOLID);
    }
    EXPECT_EQ(boxes("border: 2px red;\n").box[HSIDE_TOP].border, 0);
    EXPECT_EQ(boxes("border-style: solid;\n").box[HSIDE_LEFT].border, 3);
    hs = boxes("border-top: 1px solid #00ff00;\nborder-radius: 4px;\nborder-top-left-radius: 0;\n");
    EXPECT_EQ(hs.box[HSIDE_TOP].border, 1);
    EXPECT_EQ(hs.box[HSIDE_TOP].bordercolor, 0xFF00u);
    EXPECT_EQ(hs.box[HSIDE_LEFT].border, 0);
    EXPECT_TRUE(hs.box[HSIDE_LEFT].flags & CSSB_ROUND);

    hs = boxes("margin: 1px 2px 3px;\npadding: 1px 2px 3px 4px;\n");
    EXPECT_EQ(hs.box[HSIDE_TOP].margin, 1);
    EXPECT_EQ(hs.box[HSIDE_RIGHT].margin, 2);
    EXPECT_EQ(hs.box[HSIDE_LEFT].margin, 2);
    EXPECT_EQ(hs.box[HSIDE_BOTTOM].margin, 3);
    EXPECT_EQ(hs.box[HSIDE_TOP].padding, 1);
    EXPECT_EQ(hs.box[HSIDE_RIGHT].padding, 2);
    EXPECT_EQ(hs.box[HSIDE_BOTTOM].padding, 3);
    EXPECT_EQ(hs.box[HSIDE_LEFT].padding, 4);
    hs = boxes("margin: 0 auto;\nmargin-left: 1em;\n");
    EXPECT_EQ(hs.box[HSIDE_LEFT].margin, 16);
    EXPECT_EQ(hs.box[HSIDE_RIGHT].margin, 0);

    v->zoom = 200;
    hs = boxes("margin: 10px;\npadding: 0.01px;\n");
    for (const CSSSIDE& s : hs.box) EXPECT_EQ(s.margin, 20);
    v->zoom = 50;
    EXPECT_EQ(boxes("margin-top: 1px;\n").box[HSIDE_TOP].margin, 1);  // small stays visible
    v->zoom = 0;
    v->vertical = 1;
    hs = boxes("margin-top: 5px;\nmargin-right: 7px;\n");
    EXPECT_EQ(hs.box[HSIDE_LEFT].margin, 5);
    EXPECT_EQ(hs.box[HSIDE_BOTTOM].margin, 7);
    EXPECT_EQ(hs.box[HSIDE_TOP].margin, 0);
}

TEST_F(Css, NormalisingAndRules) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"h1 { color: red }", "h1 {\ncolor: red \n}\n"},
        {"h1 {\n  color: red;\n  margin: 0;\n}\n", "h1 {\ncolor: red;\nmargin: 0;\n}\n"},
        {"p {\n\tcolor: red;\n}", "p {\n\tcolor: red;\n}\n"},
        {"/* a { x: y }\n more */ b { c: d; }", "b {\nc: d;\n}\n"},
        {"@media print {\nh1 { color: red; }\n}\nb { c: d }", "h1 {\ncolor: red;\n}\n}\nb {\nc: d \n}\n"},
        {"h1 ,  h2 > em  { a: \"x;  y\" }", "h1,h2>em {\na: \"x;  y\" \n}\n"},
        {"a{b:c} d{e:f} // rest\n", "a{\nb:c\n}\nd{\ne:f\n}\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(take(css_normalize(c.in)), c.out) << c.in;

    HTEXT sheet = css_normalize("h1, h2 { color: red; }\nh1{ margin: 0 }\nh3 { a: b }\nh1 {\nfont-size: 2em;\n}");
    EXPECT_EQ(take(css_rules_of(sheet, "h1")), "color: red;\nfont-size: 2em;\n");
    EXPECT_EQ(take(css_rules_of(sheet, "h2")), "color: red;\n");
    EXPECT_EQ(take(css_rules_of(sheet, "h")), "(null)");
    text_free(sheet);

    EXPECT_EQ(css_selector_id("h1"), id_pack("H1"));
    EXPECT_EQ(css_selector_id("div.std"), 0u);
    EXPECT_EQ(css_selector_id("markdown-html"), 0u);
    EXPECT_STREQ(css_inline_element(98), "strong");
    EXPECT_STREQ(css_inline_element(20593862), "a");
    EXPECT_EQ(css_inline_element(7), nullptr);
}

TEST_F(Css, ElementRulesInContext) {
    HVIEW v = bare();
    v->csssheet = css_normalize("p { a: 1; }\nblockquote p { b: 2; }\nblockquote>p { c: 3; }\nul li { d: 4; }\n");
    EXPECT_EQ(take(css_element_rules(v, "p")), "a: 1;\n");  // no path: plain, nothing kept
    EXPECT_EQ(v->csspath, nullptr);
    v->csspath = text_new();
    EXPECT_EQ(take(css_element_rules(v, "blockquote")), "(null)");
    EXPECT_EQ(take(css_element_rules(v, "p")), "a: 1;\nb: 2;\nc: 3;\n");
    EXPECT_EQ(lines(v->csspath), "blockquote\np\n");
    // The same element under the same path comes from the cache, also after the sheet went.
    text_empty0(v->csspath);
    text_addstr(v->csspath, "blockquote\n");
    text_free(v->csssheet);
    v->csssheet = text_new();
    EXPECT_EQ(take(css_element_rules(v, "p")), "a: 1;\nb: 2;\nc: 3;\n");

    // A chosen sheet starts strong with bold, even without a rule of its own.
    HVIEW w = bare();
    w->csssheet = css_normalize("strong { color: red; }\n");
    w->csssheetflag = 1;
    EXPECT_EQ(take(css_selector_rules(w, "strong")),
              "font-weight:bold;\nmargin-top: 0.6em;\nmargin-bottom: 0.6em;\ncolor: red;\n");
    w->vertical = 1;
    EXPECT_EQ(take(css_selector_rules(w, "dd")), "margin-top: 2em;\n");
    EXPECT_EQ(take(css_selector_rules(w, "table")), "(null)");
}

TEST_F(Css, PreviewFromSettings) {
    if (win_pt_to_px(72) != 72) GTEST_SKIP() << "the cases are written for a 72 dpi screen";
    HVIEW v = bare();
    v->dispset = rec_new();
    rec_setint(v->dispset, 10796408, 105);
    rec_setint(v->dispset, 39056984, 80);
    rec_setint(v->dispset, 207179444, 0x000000);
    rec_setint(v->dispset, 207155279, 0xFFFFFF);
    std::string page = take(css_page_rules(v));
    EXPECT_NE(page.find("html {\ncolor: #000000;\nbackground-color: #FFFFFF;\n}\n"), std::string::npos);
    EXPECT_NE(page.find("font-size: 10.5pt;\nline-height: 1.2;\nwidth: 420px;\nmargin: 0 auto;\n"), std::string::npos)
        << page;
    rec_setint(v->dispset, 1033580, 1);
    page = take(css_page_rules(v));
    EXPECT_NE(page.find("height: 420px;\n-ms-writing-mode: tb-rl;\n"), std::string::npos) << page;
    EXPECT_NE(page.find("ruby rt {\nposition: relative;\ntop: 1.0ex;\n}\n"), std::string::npos);
    rec_setint(v->dispset, 1033580, 0);
    rec_setint(v->dispset, 10796408, 100);

    HEADSTYLE heads[6] = {};
    heads[0].size = 200;
    heads[0].flags = HSF_PERCENT | HSF_BOLD;
    const std::string gothic = from_utf8("ＭＳ ゴシック");
    memcpy(heads[0].face, gothic.c_str(), gothic.size() + 1);
    heads[0].box[HSIDE_TOP].margin = 4;
    heads[1].textcolor = heads[1].bgcolor = 0x123456;
    heads[1].align = 190475910;
    v->headstyles = heads;
    const std::string h = to_utf8(take(css_heading_rules(v)));
    EXPECT_NE(h.find("h1 {\nmargin: 0;\nfont-family: ＭＳ ゴシック,游ゴシック,\"ヒラギノ角ゴ Pro W3\",sans-serif;\n"
                     "font-size: 20pt;\nline-height: 1.2;\nmargin-top: 4px;\nfont-weight: bold;\n}\n"),
              std::string::npos)
        << h;
    EXPECT_NE(h.find("h2 {\nmargin: 0;\nfont-size: 10pt;\nline-height: 1.2;\ntext-align: center;\n}\n"), std::string::npos)
        << h;
    v->headstyles = nullptr;

    PARASTYLE paras[4] = {};
    paras[0].id = 20801;
    paras[0].frame = 677;
    paras[0].framecolor = 0x0000FF;
    paras[1].id = PSID_STD;
    paras[1].frame = 633004;
    paras[2].id = PSID_LIST;
    paras[2].leftindent = 20;
    v->parastyles = paras;
    const std::string b = take(css_block_rules(v));
    char name[16];
    std::string n2 = id_name(20801, name);
    for (char& c : n2) c = char(tolower(c));
    EXPECT_NE(b.find("div." + n2 + " {\nborder: 2px #FF0000 solid;\nborder-radius: 4px;\n"
                     "margin: 0.5em 0em 0.5em 0em;\npadding: 0.6em 1em 0.4em 1em;\n"),
              std::string::npos)
        << b;
    EXPECT_NE(b.find("div.std {\nmargin-top: 1em;\nmargin: 0em 0em 0em 0em;\npadding: 0em 0em 0em 0em;\n"),
              std::string::npos)
        << b;
    EXPECT_NE(b.find("ul,ol {\nmargin: 0em 0em 0em 1em;\n"), std::string::npos) << b;
    EXPECT_NE(b.find("dd {\nmargin: 0em 0em 0em 2em;\n"), std::string::npos);
    EXPECT_NE(b.find("li {\ntext-indent: -1em;\nmargin: 0em 0em 0em 1.5em;\n"), std::string::npos) << b;
    EXPECT_NE(b.find("u {\ntext-decoration:underline;\n}\n"), std::string::npos);
    v->parastyles = nullptr;
    EXPECT_EQ(css_span_rules(v), nullptr);
    EXPECT_STREQ(css_color_hex(0x563412), "#123456");
}

std::string run(const std::string& cmd, int* rc) {
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    if (!p) {
        *rc = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    *rc = pclose(p);
    return out;
}

// For every selector of our sheets and of sheets Debian packages ship, the declarations our
// lookup gives equal tinycss2's, in order, but for the differences by design of the table.
TEST_F(Css, RulesAgainstTinycss2) {
    namespace fs = std::filesystem;
    int rc = 0;
    // The Debian package's module, also where another python3 comes first on the path.
    std::string py;
    for (const char* p : {"python3", "/usr/bin/python3"}) {
        run(std::string(p) + " -c 'import tinycss2' 2>/dev/null", &rc);
        if (rc == 0) {
            py = p;
            break;
        }
    }
    if (py.empty()) GTEST_SKIP() << "python3-tinycss2 is not installed";
    const fs::path script = fs::path(VV_TEST_DATA).parent_path() / "markdown" / "css_rules.py";
    const fs::path res = fs::path(VV_SOURCE_DIR) / "resources";
    const std::pair<fs::path, const char*> sheets[] = {
        {res / "ze10.css", "cp932"},
        {res / "web10.css", "cp932"},
        {res / "1std.css", "cp932"},
        {fs::path(VV_TEST_DATA) / "markdown" / "sheets" / "bydesign.css", "utf-8"},
        {"/usr/share/pandoc/data/epub.css", "utf-8"},
        {"/usr/share/gitweb/static/gitweb.css", "utf-8"},
        {"/usr/share/doc/python3/_static/basic.css", "utf-8"},
        {"/usr/share/source-highlight/sh_dull.css", "utf-8"},
        {"/usr/share/doc/libexpat1-dev/expat.html/style.css", "utf-8"},
    };
    const fs::path out = fs::temp_directory_path() / ("cssrules-" + std::to_string(getpid()));
    fs::create_directories(out);
    std::string args;
    int compared = 0;
    for (const auto& [sheet, enc] : sheets) {
        if (!fs::exists(sheet)) continue;
        const std::string sels = run(py + " '" + script.string() + "' selectors '" + sheet.string() + "' " + enc, &rc);
        ASSERT_EQ(rc, 0) << sheet;
        HTEXT src = text_new();
        std::ifstream in(sheet, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        text_insert(src, ss.str().c_str(), 0);
        HTEXT norm = css_normalize(src);
        text_free(src);
        const fs::path mine = out / (sheet.filename().string() + ".ours");
        std::ofstream o(mine, std::ios::binary);
        std::istringstream ls(sels);
        for (std::string sel; std::getline(ls, sel);) {
            if (sel.empty()) continue;
            o << sel << "\t\n";
            HTEXT r = css_rules_of(norm, sel.c_str());
            if (!r) continue;
            std::istringstream rl(text_string(r));
            for (std::string line; std::getline(rl, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                o << sel << "\t" << line << "\n";
            }
            text_free(r);
        }
        text_free(norm);
        args += " '" + sheet.string() + "' " + enc + " '" + mine.string() + "'";
        compared++;
    }
    const std::string report = run(py + " '" + script.string() + "' compare '" +
                                       (fs::path(VV_TEST_DATA) / "markdown" / "css-known-diffs.tsv").string() + "'" +
                                       args + " 2>&1",
                                   &rc);
    fs::remove_all(out);
    EXPECT_GE(compared, 3);
    EXPECT_EQ(rc, 0) << report;
}

TEST_F(Css, RuleEditingAndNames) {
    struct Name {
        const char* in;
        const char* want;
    } names[] = {{"memo9.md", "memo10"}, {"memo", "memo2"}, {"a1.b2.css", "a2"},
                 {"x99999999999999", "x2147483647"}, {"", "2"}};
    for (const Name& n : names) EXPECT_EQ(md_next_name(n.in), n.want) << n.in;

    HTEXT css = text_newstr("h1 {\ncolor: red;\n}\nmarkdown-edit {\ncss-caption: old;\n}\np {\nmargin: 0;\n}\n");
    css_replace_rule(css, "markdown-edit", "css-caption: new;\n\nignored: 1;\n", 1);
    EXPECT_EQ(lines(css), "markdown-edit {\ncss-caption: new;\n}\nh1 {\ncolor: red;\n}\np {\nmargin: 0;\n}\n");
    HTEXT empty = text_newstr("p {\nmargin: 0;\n}\n");
    css_replace_rule(empty, "markdown-edit", "css-caption: x;\n", 1);
    EXPECT_EQ(lines(empty), "markdown-edit {\ncss-caption: x;\n}\np {\nmargin: 0;\n}\n");
    text_free(empty);
    text_free(css);

    // The caret on the property, or on the rule's first declaration line when it is missing.
    HVIEW v = edit_view("h1, h2 {\r\n  color: red;\r\n  margin-top: 1em;\r\n}\r\n");
    EXPECT_EQ(md_css_goto(v, "h2#margin-top"), 1);
    EXPECT_EQ(text_getcur(v->text), int64_t(strlen("h1, h2 {\r\n  color: red;\r\n  margin-top")));
    EXPECT_EQ(md_css_goto(v, "h1#padding"), 1);
    EXPECT_EQ(text_getcur(v->text), int64_t(strlen("h1, h2 {\r\n")));
    EXPECT_EQ(md_css_goto(v, "h3"), 0);
}

}  // namespace
