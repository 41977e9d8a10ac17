// HTML and CSS abbreviations: the snippet resource's lookups, the parser and builder (checked
// against html5lib's trees), expansion at the cursor with caret and selection, the TAB key and
// the expansion command, and the tag expansion and update dialog.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "edit/editfixture.h"
#include "edit/sel.h"
#include "edit/vcmdexec.h"
#include "html/html5check.h"
#include "html/snip.h"
#include "html/snipint.h"
#include "base/id.h"
#include "host/wnd.h"
#include "host/timer.h"
#include "frame/AppDelegate.h"
#include <cstring>
#include "platform/headless.h"
#include "text/textstr.h"
#include "ui/dlg.h"

namespace {

// The resource the tests expand with.
const char kRes[] = R"({
	"variables": {
		"lang": "ja",
		"nested": "[${lang}]"
	},
	"css": {
		"snippets": {
			"c": "color:#|;",
			"m": "margin:|;",
			"p": "padding:|;",
			"bd": "border:${1:1px} solid;",
			"w": "width:|;",
			"fw": "font-weight:${1:bold};",
			"bgc": "background-color:#|;",
			"d": "display:block;"
		}
	},
	"html": {
		"snippets": {
			"ab": "<ab>|</ab>",
			"sel": "<b>${1:x}</b>${2:y}",
			"var": "<i lang=\"${lang}\">${nope}</i>",
			"two": "one\ntwo",
			"esc": "a\\\\nb"
		},
		"abbreviations": {
			"a": "<a href=\"\">",
			"br": "<br />",
			"img": "<img src=\"\" alt=\"\" />",
			"ph": "<ph title=\"${1:t}\">",
			"ul+": "ul>li",
			"rec": "rec>a",
			"k|key": "K1",
			"key2": "K2",
			"ke": "K3",
			"input:text": "input[type=text]",
			"input:reset": "input[type=reset]"
		}
	}
}
)";

std::string flat(std::string s) {
    for (size_t i; (i = s.find("\r\n")) != std::string::npos;) s.replace(i, 2, "\n");
    return s;
}

class Snip : public edittest::EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        snip_res_use(kRes, sizeof kRes - 1);
    }
    void TearDown() override {
        EXPECT_EQ(pf::headless()->modalStepsLeft(), 0u);
        snip_cleanup();
        EditTest::TearDown();
    }
    // A view of the bytes with the cursor where the last "|" stands (that bar removed).
    HVIEW at_bar(const std::string& s, int kind = 0) {
        const size_t bar = s.rfind('|');
        std::string b = s;
        if (bar != std::string::npos) b.erase(bar, 1);
        HVIEW v = edit_view(b, 0, false);
        v->text->dockind = uint8_t(kind);
        go(v, bar == std::string::npos ? int64_t(b.size()) : int64_t(bar));
        return v;
    }
    // The text with "|" at the cursor and, with a selection, "[" and "]" around it.
    static std::string shown(HVIEW v) {
        std::string s = flat(text_of(v->text));
        std::string raw = text_of(v->text);
        auto flatpos = [&](int64_t p) {
            int64_t n = 0;
            for (int64_t i = 0; i < p && i < int64_t(raw.size()); i++)
                if (!(raw[size_t(i)] == '\r' && i + 1 < int64_t(raw.size()) && raw[size_t(i + 1)] == '\n')) n++;
            return size_t(n);
        };
        if (sel_mode(v) && sel_start(v) < sel_end(v)) {
            const size_t a = flatpos(sel_start(v)), b = flatpos(sel_end(v));
            s.insert(b, "]");
            s.insert(a, "[");
            return s;
        }
        s.insert(flatpos(text_getcur(v->text)), "|");
        return s;
    }
    // The one-line HTML an abbreviation builds ("<none>" when it builds nothing).
    std::string built(const std::string& abbr, HVIEW v = nullptr, int flags = 0) {
        SnipToks tk;
        SnipProg prog;
        std::string out;
        if (!snip_parse_str(abbr, flags, tk) || !snip_lines_str(tk, prog) || !snip_build_str(v, prog, out))
            return "<none>";
        return out;
    }
};

TEST_F(Snip, EmptyResourceFindsNothing) {
    snip_res_use("", 0);
    SNIPMATCH m{};
    const char* k = "div";
    m.avail = 3;
    EXPECT_EQ(snip_css_lookup(k + 3, 4, &m), 0);
    EXPECT_EQ(snip_html_lookup(k + 3, 4, &m), 0);
    EXPECT_EQ(snip_html_lookup(k, 1, &m), 0);
    EXPECT_EQ(snip_html_lookup(k, 2, nullptr), 0);
    EXPECT_EQ(snip_variable("lang", 4), 0);
    EXPECT_FALSE(snip_is_void_elem("br"));
    HVIEW v = at_bar("ul>li|", 1);
    EXPECT_EQ(snip_expand(v, nullptr, 0), 1);  // built without templates
    EXPECT_EQ(shown(v), "<ul>\n\t<li>|</li>\n</ul>");
}

TEST_F(Snip, Lookups) {
    struct {
        const char* typed;  // the key ends at the end of typed
        int kind;
        const char* value;  // raw value found, "" for none
    } cases[] = {
        {"xab", 4, ""},  // 'ab' stands after a letter
        {"-ab", 4, ""},
        {" ab", 4, "<ab>|</ab>"},
        {"ab", 4, "<ab>|</ab>"},
        {"divx", 1, ""},
        {"key", 1, "K1"},     // 'k|key' is first among equals
        {"key2", 1, "K2"},    // a longer key later wins
        {"ke.x", 1, "K3"},
        {"ul+", 1, "ul>li"},
        {"a.x", 1, ""},       // a tag template is no alias
        {"a", 2, "<a href=\\\"\\\">"},  // raw, as the resource writes it
        {"ul+", 2, ""},       // an alias is no template
        {"input-text", 1, "input[type=text]"},
        {"input:text", 1, "input[type=text]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string typed = c.typed;
        SNIPMATCH m{};
        m.avail = int(typed.size());
        const char* key = c.kind == 4 ? typed.c_str() + typed.size() : typed.c_str();
        const int n = snip_html_lookup(key, c.kind, &m);
        std::string got;
        if (n) {
            HTEXT r = snip_resource();
            got.assign(text_cstr(r) + text_getcur(r), size_t(n - 1));
        }
        EXPECT_EQ(got, c.value);
    }
    // Suffix keys in CSS: "bgc" is found whole, "c" after a letter is not.
    SNIPMATCH m{};
    const std::string css = "bgc";
    m.avail = 3;
    ASSERT_GT(snip_css_lookup(css.c_str() + 3, 4, &m), 0);
    EXPECT_EQ(m.matched, 3);
    // Variables and void elements.
    EXPECT_GT(snip_variable("langx", 4), 0);
    EXPECT_EQ(snip_variable("lan", 3), 0);
    EXPECT_TRUE(snip_is_void_elem("br"));
    EXPECT_TRUE(snip_is_void_elem("IMG"));
    EXPECT_FALSE(snip_is_void_elem("a"));
}

TEST_F(Snip, ValueDecoding) {
    struct {
        const char* raw;
        const char* decoded;
    } cases[] = {
        {"a\\\\nb", "a\nb"},
        {"${1:x}", "{\x01" "1:x}"},
        {"a\\tb\\\"c", "a\tb\"c"},
        {"<p>${child}</p>", "<p></p>"},
        {"${name}", "{\x01name}"},
    };
    for (const auto& c : cases) EXPECT_EQ(snip_decode(c.raw, strlen(c.raw)), c.decoded) << c.raw;
}

TEST_F(Snip, FuzzyCss) {
    const std::string res = R"({"css": {"snippets": {
        "x1": "font-weight:${1:bold};",
        "x2": "font-size:|;",
        "x3": "align-items:center;",
        "x4": "text-align:left;"
    }}})";
    snip_res_use(res.data(), res.size());
    struct {
        const char* typed;
        const char* value;
    } cases[] = {{"fw", "font-weight:${1:bold};"}, {"fs", "font-size:|;"}, {"ai", "align-items:center;"},
                 {"ta", "text-align:left;"}, {"toolongword", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string typed = c.typed;
        SNIPMATCH m{};
        m.avail = int(typed.size());
        const int n = snip_css_fuzzy(typed.c_str() + typed.size(), &m);
        std::string got;
        if (n) {
            HTEXT r = snip_resource();
            got.assign(text_cstr(r) + text_getcur(r), size_t(n - 1));
            EXPECT_EQ(m.matched, int(typed.size()));
        }
        EXPECT_EQ(got, c.value);
    }
}

TEST_F(Snip, BuildsHtml) {
    HVIEW ol = at_bar("<ol>\r\n|");
    HVIEW none = at_bar("text|");
    struct {
        const char* abbr;
        HVIEW view;
        const char* html;
    } cases[] = {
        {"ul>li.item$*3", nullptr,
         "<ul><li class=\"item1\"></li><li class=\"item2\"></li><li class=\"item3\"></li></ul>"},
        {"li.x$$@-*3", nullptr, "<li class=\"x03\"></li><li class=\"x02\"></li><li class=\"x01\"></li>"},
        {"li.x$@5*2", nullptr, "<li class=\"x5\"></li><li class=\"x6\"></li>"},
        {"h$*2", nullptr, "<h1></h1><h2></h2>"},
        {"p.a$", nullptr, "<p class=\"a1\"></p>"},
        {"li*12>b.x$", nullptr, nullptr},  // checked below: the 10th and 12th
        {"div+p", nullptr, "<div></div><p></p>"},
        {"div>p^span", nullptr, "<div><p></p></div><span></span>"},
        {"#top", ol, "<li id=\"top\"></li>"},
        {"#top", none, "<div id=\"top\"></div>"},
        {"ul>.c", nullptr, "<ul><li class=\"c\"></li></ul>"},
        {"p>.c", nullptr, "<p><span class=\"c\"></span></p>"},
        {"table>.row>.col", nullptr, "<table><tr class=\"row\"><td class=\"col\"></td></tr></table>"},
        {"p[title=x]", nullptr, "<p title=\"x\"></p>"},
        {"p[disabled]", nullptr, "<p disabled=\"\"></p>"},
        {"link[x]", nullptr, "<link href=\"x\"></link>"},
        {"script[a]", nullptr, "<script src=\"a\"></script>"},
        {"p[x. y]", nullptr, "<p x=\"x\" y=\"\"></p>"},  // the flag form
        {"p[!x=1 y='a b']", nullptr, "<p y=\"a b\"></p>"},
        {"div.a.b", nullptr, "<div class=\"a b\"></div>"},
        {"div{x}{y}", nullptr, "<div>xy</div>"},
        {"div#i{t}", nullptr, "<div id=\"i\">t</div>"},
        {"div p", nullptr, "<none>"},
        {"div.", nullptr, "<div class=\"\"></div>"},
        {".#", nullptr, "<none>"},
        {"(a+b)*2", nullptr, "<a href=\"\"></a><b></b><a href=\"\"></a><b></b>"},
        {"a[title=t]", nullptr, "<a title=\"t\" href=\"\"></a>"},
        {"br+img", nullptr, "<br><img src=\"\" alt=\"\">"},
        {"ph[title=own]", nullptr, "<ph title=\"own\"></ph>"},
        {"ul+", nullptr, "<ul><li></li></ul>"},
        {"input:reset", nullptr, "<input type=\"reset\" value=\"\" />"},
        {"c{note}", nullptr, "<c>note</c>"},
        {"rec", nullptr, "<none>"},  // an alias that starts with its own key
        {"a*99999999", nullptr, "<none>"},
        {"p*0", nullptr, "<*p></*p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.abbr);
        if (!c.html) continue;
        EXPECT_EQ(built(c.abbr, c.view), c.html);
    }
    const std::string many = built("li*12>b.x$");
    EXPECT_NE(many.find("<b class=\"x0\">"), std::string::npos) << many;  // item 10 of one "$"
    EXPECT_NE(many.find("<b class=\"x2\">"), std::string::npos);
    std::string deep(70, '(');
    deep += "a" + std::string(70, ')');
    EXPECT_EQ(built(deep), "<none>");
    EXPECT_EQ(built(std::string(40, '(') + "a" + std::string(40, ')')), "<a href=\"\"></a>");
}

TEST_F(Snip, BuiltTreesParse) {
    if (!html5check::available()) GTEST_SKIP() << "html5lib not installed";
    const char* abbrs[] = {"ul>li.item$*3", "div>p^span", "table>tr>td", "div.a.b{t}+p[title=x]", "dl>(dt+dd)*2",
                           "ul>li*2>a", "ol>li.x$$@-*3", "(a+b)*2", "div{x}{y}", "p[disabled]", "ul>.c", "#top"};
    const char* trees[] = {
        "ul(li[class=item1],li[class=item2],li[class=item3])",
        "div(p),span",
        "table(tbody(tr(td)))",
        "div[class=a b]('t'),p[title=x]",
        "dl(dt,dd,dt,dd)",
        "ul(li(a[href=]),li(a[href=]))",
        "ol(li[class=x03],li[class=x02],li[class=x01])",
        "a[href=],b,a[href=],b",
        "div('xy')",
        "p[disabled=]",
        "ul(li[class=c])",
        "div[id=top]",
    };
    std::string lines;
    for (const char* a : abbrs) lines += built(a) + "\n";
    const std::string file = std::string(::testing::TempDir()) + "snip_trees.html";
    html5check::spill(file, lines);
    const std::string out = html5check::run("/usr/bin/python3 " VV_SOURCE_DIR "/tests/html/sniptree.py " + file);
    std::string want;
    for (const char* t : trees) want += std::string(t) + "\n";
    EXPECT_EQ(out, want);
    remove(file.c_str());
}

TEST_F(Snip, ScanFindsTheStart) {
    struct {
        const char* line;
        const char* abbr;  // what the scan takes, "" for nothing
        uint32_t filter;
    } cases[] = {
        {"text ul>li*3", "ul>li*3", 0},
        {"<p>div.a", "div.a", 0},
        {"x(a+b)*2", "x(a+b)*2", 0},
        {"a[b c]", "a[b c]", 0},
        {"a[b", "", 0},
        {"ul>li|c", "ul>li|c", 23521},
        {"ul>li|s", "ul>li|s", 47601293},
        {"a|bc", "bc", 0},
        {"x *3", "3", 0},  // the "*" is no repetition, the digits a word
        {"x +p", "+p", 0},
        {"\x82\xa0p", "p", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string s = c.line;
        SNIPSCAN sc{s.c_str(), s.c_str() + s.size(), nullptr, 0};
        snip_parse(nullptr, &sc, 0);
        EXPECT_EQ(sc.abbrstart ? std::string(sc.abbrstart) : std::string(), c.abbr);
        EXPECT_EQ(sc.filter, c.filter);
    }
}

// Expansion at the cursor: the text before ("|" the cursor), the flags, the text after ("|" the
// caret, "[...]" the selection).
TEST_F(Snip, Expands) {
    struct {
        const char* before;
        int flags;
        const char* after;
    } cases[] = {
        {"\ttext ul>li*3|", 0, "\ttext <ul>\n\t\t<li>|</li>\n\t\t<li></li>\n\t\t<li></li>\n\t</ul>"},
        {"p>span*3|", 0, "<p>\n\t<span>|</span>\n\t<span></span>\n\t<span></span>\n</p>"},
        {"a|", 0, "<a href=\"|\"></a>"},
        {"x>ab|", 0, "<x><ab>|</ab></x>"},
        {"y ab|", 0, "y <ab>|</ab>"},
        {"sel|", 0, "<b>[x]</b>y"},
        {"var|", 0, "<i lang=\"ja\"></i>|"},
        {"  two|", 0, "  one\n  two|"},
        {"ul>li|s|", 0, "<ul><li></li></ul>|"},  // as it stands
        {"ul>li|c|", 0, "<ul>\n\t<li>|</li>\n</ul>"},
        {"ul>li*99999999|", 0, "ul>li*99999999|"},
        {"c#f|", 1, "color:#fff;|"},
        {"c#ab|", 1, "color:#ababab;|"},
        {"c#abcd|", 1, "color:#abc;|"},
        {"c#|", 1, "color:#000;|"},
        {"c#abcdef12|", 1, "color:#abcdef;|"},
        {"c#fff.5|", 1, "color:rgba(255,255,255,0.5);|"},
        {"c#f00.25|", 1, "color:rgba(255,0,0,0.25);|"},
        {"m10|", 1, "margin:10px;|"},
        {"m0|", 1, "margin:0;|"},
        {"m10-20|", 1, "margin:10px 20px;|"},
        {"m-10-20|", 1, "margin:-10px -20px;|"},
        {"m1-2e-3p-a|", 1, "margin:1px 2em 3% auto;|"},
        {"m1.5p|", 1, "margin:1.5em;|"},
        {"m10p|", 1, "margin:10%;|"},
        {"m2e|", 1, "margin:2em;|"},
        {"m-a|", 1, "margin:-auto;|"},
        {"w.5|", 1, "width:.5em;|"},
        {"bd2|", 1, "border:2px solid;|"},
        {"\tm10+p5|", 1, "\tmargin:10px;\n\tpadding:5px;|"},
        {"d|", 1, "display:block;|"},
        {"fw|", 1, "font-weight:[bold];"},
        {"q10|", 1, "q10|"},  // no property
        {"zz |", 0, "zz |"},
        {"zz|", 0, "<zz>|</zz>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        HVIEW v = at_bar(c.before, 1);
        const std::string was = flat(text_of(v->text));
        const int n = snip_expand(v, nullptr, c.flags);
        EXPECT_EQ(shown(v), c.after);
        if (n == 0) {
            EXPECT_EQ(flat(text_of(v->text)), was);
        }
    }
}

TEST_F(Snip, BracesDecideCss) {
    std::string many = "<style>\r\np {\r\n";
    for (int i = 0; i < 51; i++) many += "\r\n";
    struct {
        std::string text;
        int in;
    } cases[] = {
        {"<style>\r\np {\r\n  m10|", 1},
        {"<style>\r\np { x }\r\nm10|", 0},
        {"p {" + std::string(50, '\n') + "|", 1},
        {many + "|", 0},
        {"\x83\x7b{|", 1},  // the trail byte of a character is no brace
        {"a\x83\x7d|", 0},
    };
    for (const auto& c : cases) {
        HVIEW v = at_bar(c.text, 1);
        EXPECT_EQ(snip_in_braces(v), c.in) << c.text;
    }
    // TAB in an HTML text: CSS inside the braces, HTML outside.
    HVIEW v = at_bar("<style>\r\np {\r\n\tm10|\r\n}\r\n</style>\r\n", 1);
    EXPECT_EQ(snip_tab_key(v), 1);
    EXPECT_EQ(shown(v), "<style>\np {\n\tmargin:10px;|\n}\n</style>\n");
    HVIEW plain = at_bar("ul>li|", 0);
    EXPECT_EQ(snip_tab_key(plain), 0);
    EXPECT_EQ(text_of(plain->text), "ul>li");
}

TEST_F(Snip, TabAndCommandBindings) {
    HVIEW v = at_bar("ul>li*2|", 1);
    v->text->lfmode = 0;
    vcmd_exec(v, VCMD_TAB, 0);
    EXPECT_EQ(shown(v), "<ul>\n\t<li>|</li>\n\t<li></li>\n</ul>");
    // A selection keeps TAB's own work.
    HVIEW s = at_bar("ul>li\r\nx|", 1);
    sel_set_range(s, text_len(s->text), 0);
    EXPECT_EQ(snip_tab_key(s), 0);
    EXPECT_EQ(text_of(s->text), "ul>li\r\nx");
    // Not an abbreviation: TAB goes on as TAB.
    HVIEW t = at_bar("x |", 1);
    vcmd_exec(t, VCMD_TAB, 0);
    EXPECT_EQ(shown(t), "x \t|");
    // The expansion command works in any text; a style sheet's TAB expands CSS.
    HVIEW p = at_bar("div.a|", 0);
    vcmd_exec(p, 43817344, 0);
    EXPECT_EQ(shown(p), "<div class=\"a\">|</div>");
    HVIEW css = at_bar("m5|", 0);
    css->text->filename = strdup("/tmp/a.css");
    vcmd_exec(css, VCMD_TAB, 0);
    EXPECT_EQ(shown(css), "margin:5px;|");
}

TEST_F(Snip, FindTag) {
    struct {
        const char* text;
        int64_t at;
        int64_t tag;
    } cases[] = {
        {"ab <a href=\"x\">c</a>", 3, 3},  {"ab <a href=\"x\">c</a>", 8, 3}, {"ab <a href=\"x\">c</a>", 15, -1},
        {"ab <a href=\"x\">c</a>", 17, 16}, {"a<b", 2, -1},  // an unclosed "<" is passed over
        {"x\r\n<b", 4, -1},
    };
    for (const auto& c : cases) {
        HVIEW v = at_bar(c.text);
        EXPECT_EQ(snip_find_tag(v->text, c.at), c.tag) << c.text << " @" << c.at;
    }
}

// The dialog, scripted: the input gets the text, the preview is read after the timer ran, and
// OK or cancel ends it.
class SnipDialog : public Snip {
protected:
    std::string preview;
    pf::TimerId tick{};
    AppDelegate delegate;  // its wake-ups drain the queue, so the tick reaches the timers
    void SetUp() override {
        Snip::SetUp();
        pf::App::shared().setDelegate(&delegate);
        tick = pf::App::shared().addRepeatingTimer(0.01, mac_post_tick);
    }
    void TearDown() override {
        pf::App::shared().removeTimer(tick);
        pf::App::shared().setDelegate(nullptr);
        Snip::TearDown();
    }
    static HVIEW part(int id) {
        HWND d = dlg_modal_owner();
        for (HWND w = mac_window_list; w && d; w = w->next)
            if (w->id == id && mac_root_window(w) == d && w->view) return w->view;
        return nullptr;
    }
    HVIEW watched = nullptr;  // a view whose selection's extend state the preview shows
    int extend_seen = -1;
    void answer(const std::string& input, uint32_t button, uint32_t sample = 0) {
        if (sample) {
            pf::headless()->modalStep([sample] { dlg_end_modal(dlg_modal_owner(), sample); }, 0);
            pf::headless()->modalStep(nullptr, 250);
        } else {
            pf::headless()->modalStep(
                [input] {
                    HVIEW in = part(30200);
                    ASSERT_NE(in, nullptr);
                    text_setstr(in->text, input.c_str());
                },
                250);
        }
        pf::headless()->modalStep(
            [this, button] {
                HVIEW pv = part(30201);
                ASSERT_NE(pv, nullptr);
                preview = flat(text_of(pv->text));
                if (watched) extend_seen = watched->sel.flags & SELF_EXTEND;
                dlg_end_modal(dlg_modal_owner(), button);
            },
            0);
    }
};

TEST_F(SnipDialog, UpdatesTags) {
    struct {
        const char* text;  // "|" on the tag
        const char* input;
        const char* preview;
    } cases[] = {
        {"x <a h|ref=\"x\">y</a>", "title=y", "<a href=\"x\" title=\"y\">"},
        {"x <a h|ref=\"x\">y</a>", "span", "<span>"},
        {"x <a h|ref=\"x\">y</a>", "span.c", "<span class=\"c\">"},
        {"<div>x<|/div>", "span", "</span>"},
        {"<div>x<|/div>", "title=y", "</div>"},
        {"<b|r />", "", "<br/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        HVIEW v = at_bar(c.text, 1);
        answer(c.input, DLG_OK);
        EXPECT_EQ(snip_tag_command(v, SNIPCMD_UPDATE), 1);
        EXPECT_EQ(preview, c.preview);
        std::string want = c.text;
        want.erase(want.find('|'), 1);
        const size_t lt = want.rfind('<', std::string(c.text).find('|'));
        want.replace(lt, want.find('>', lt) + 1 - lt, c.preview);
        EXPECT_EQ(text_of(v->text), want);
    }
    // The next update offers the last input.
    HVIEW v = at_bar("<|p>", 1);
    pf::headless()->modalStep(
        [this] {
            preview = text_of(part(30200)->text);
            dlg_end_modal(dlg_modal_owner(), DLG_CANCEL);
        },
        0);
    EXPECT_EQ(snip_tag_command(v, SNIPCMD_UPDATE), 0);
    EXPECT_EQ(preview, "");  // the last input of the table above
    EXPECT_EQ(text_of(v->text), "<p>");
    // Not on a tag: nothing opens.
    HVIEW off = at_bar("ab|c", 1);
    EXPECT_EQ(snip_tag_command(off, SNIPCMD_UPDATE), 0);
}

TEST_F(SnipDialog, ExpandsAndWraps) {
    HVIEW v = at_bar("x |y", 1);
    answer("ul>li*2", DLG_OK);
    EXPECT_EQ(snip_tag_command(v, SNIPCMD_HTML), 1);
    EXPECT_EQ(preview, "<ul>\n\t<li></li>\n\t<li></li>\n</ul>");
    EXPECT_EQ(flat(text_of(v->text)), "x <ul>\n\t<li></li>\n\t<li></li>\n</ul>y");
    // Three selected lines wrapped, each keeping its blanks.
    HVIEW w = at_bar("one\r\n  two\r\n\tthree\r\n");
    sel_set_range(w, text_len(w->text), 0);
    w->sel.flags &= ~SELF_EXTEND;
    watched = w;
    answer("ul>li*", DLG_OK);
    EXPECT_EQ(snip_tag_command(w, SNIPCMD_HTML), 1);
    EXPECT_EQ(preview, "<ul>\n\t<li>one</li>\n\t  <li>two</li>\n\t\t<li>three</li>\n</ul>");
    EXPECT_EQ(flat(text_of(w->text)), preview);
    EXPECT_EQ(extend_seen, 1);  // the preview keeps the editor's selection extended
    watched = nullptr;
    // A sample fills the input; cancel changes nothing.
    HVIEW s = at_bar("|", 1);
    answer("", DLG_CANCEL, id_pack("s05"));
    EXPECT_EQ(snip_tag_command(s, SNIPCMD_HTML), 0);
    EXPECT_EQ(preview, "<table>\n\t<tr>\n\t\t<td></td>\n\t</tr>\n</table>");
    EXPECT_EQ(text_of(s->text), "");
    // CSS mode.
    HVIEW c = at_bar("p { | }", 0);
    answer("m10", DLG_OK);
    EXPECT_EQ(snip_tag_command(c, SNIPCMD_CSS), 1);
    EXPECT_EQ(text_of(c->text), "p { margin:10px; }");
}

TEST_F(Snip, ShippedResource) {
    snip_cleanup();  // the resource file of the system
    HVIEW v = at_bar("ul+|", 1);
    EXPECT_EQ(snip_expand(v, nullptr, 0), 1);
    EXPECT_EQ(shown(v), "<ul>\n\t<li>|</li>\n</ul>");
    HVIEW d = at_bar("!|", 1);
    EXPECT_EQ(snip_expand(d, nullptr, 0), 1);
    const std::string page = flat(text_of(d->text));
    EXPECT_NE(page.find("<html lang=\"ja\">"), std::string::npos) << page;
    EXPECT_NE(page.find("<meta charset=\"UTF-8\" />"), std::string::npos) << page;
    HVIEW c = at_bar("bgc#abc.5|", 0);
    EXPECT_EQ(snip_expand(c, nullptr, SNIP_CSS), 1);
    EXPECT_EQ(shown(c), "background-color:rgba(170,187,204,0.5);|");
    HVIEW r = at_bar("input:reset|", 1);
    EXPECT_EQ(snip_expand(r, nullptr, 0), 1);
    EXPECT_EQ(flat(text_of(r->text)), "<input type=\"reset\" value=\"\" />");
}

}  // namespace
