// Building overviews in a headless view: keyword overviews of the Japanese vim tutor against a
// Python scan of its lines, the kept heading, split rows, identical matches, conversation
// passages, string literals, opening lines, ruby filters, and closing back to the caret.
#include "search/ovwbuild.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "text/recfield.h"
#include "markup/textstyle.h"
#include "markup/synhl.h"
#include "markup/synrule.h"
#include "search/blkcmd.h"
#include "search/blkscan.h"
#include "markup/cond.h"
#include "view/ovw.h"
#include "search/ovwcmd.h"
#include "tests/search/ovwfixture.h"
#include "text/search.h"

using namespace layouttest;
using ovwtest::shown;

namespace {

// CP932 bytes of UTF-8, through glib rather than our own converter.
std::string sj(const char* u8) {
    gsize n = 0;
    gchar* out = g_convert(u8, -1, "CP932", "UTF-8", nullptr, &n, nullptr);
    std::string s(out ? out : "", out ? n : 0);
    g_free(out);
    return s;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string pipe_out(const std::string& cmd) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    return out;
}

}  // namespace

using OvwBuildTest = ovwtest::OvwViewTest;

TEST_F(OvwBuildTest, KeywordParagraphsOfTheTutorAgreeWithPython) {
    const std::string path = "/usr/share/vim/vim90/tutor/tutor.ja.sjis";
    const std::string text = slurp(path);
    if (text.empty()) GTEST_SKIP() << path;
    HVIEW v = doc(text);
    for (const char* word : {"vim", "Esc", ":q!", "\x83J\x81[\x83\\\x83\x8B"}) {  // カーソル
        build(v, OVW_KEYWORD, word);
        // Python: a line is shown when it holds the word; the empty row after the last line stays.
        const std::string py = pipe_out(
            "python3 -c \"import sys\nimport os\nw=os.fsencode(sys.argv[2])\nls=open(sys.argv[1],'rb').read().split(b'\\n')\n"
            "print(''.join('.' if (w in l or i==len(ls)-1) else 'x' for i,l in enumerate(ls)))\" '" +
            path + "' '" + std::string(word) + "'");
        EXPECT_EQ(shown(v) + "\n", py) << word;
        EXPECT_EQ(v->layout.shownrows, int32_t(std::count(py.begin(), py.end(), '.')));
    }
}

TEST_F(OvwBuildTest, CaretParagraphHeadingsAndSplitRows) {
    HVIEW v = doc(".one\nalpha\nbeta\n.two\nbeta gamma\ndelta\n");
    text_setcur(v->text, 6);  // on "alpha"
    build(v, OVW_KEYWORD, "gamma", 0, 0);
    EXPECT_EQ(shown(v), "x.xx.x.");  // the match and, started from the caret, the caret's line
    rec_setint(cond, OVWK_BDVF, 1);
    build(v, OVW_KEYWORD, "gamma");
    EXPECT_EQ(shown(v), "xxx..x.");  // the nearest heading above the match
    rec_setint(cond, OVWK_BDVF, 2 << 1);
    OVWSTATE* o = build(v, OVW_KEYWORD, "gamma");
    EXPECT_EQ(o->split_mode, 2u);
    // "beta " is split off and hidden; the match row holds only the match.
    EXPECT_EQ(row(v, 6), "gamma");
    EXPECT_EQ(shown(v), "xxxxx.xx.");
    ovw_close(v, 0);
    all(v);
    EXPECT_EQ(view_line_total(v), 7);  // the split rows are gone
    EXPECT_EQ(shown(v), ".......");
}

TEST_F(OvwBuildTest, IdenticalMatchesArmTheBulkEdit) {
    HVIEW v = doc("foo a\nb foo\nfoo\nc fo\nfoo foo\n");
    OVWSTATE* o = build(v, OVW_KEYWORD, "foo");
    EXPECT_EQ(o->kw_count, 5);
    EXPECT_EQ(o->same_len, 3);
    EXPECT_TRUE(ovw_refuses_edit(v));
    // A sixth match of other bytes: no list.
    o = build(v, OVW_KEYWORD, "fo+", SRCH_REGEX);
    EXPECT_EQ(o->kw_count, 0);
    EXPECT_FALSE(o->kw_pos);
    EXPECT_EQ(o->same_len, -1);
    EXPECT_FALSE(ovw_refuses_edit(v));
}

TEST_F(OvwBuildTest, ConversationPassagesByMask) {
    // 「あ」 『い』 「う (unclosed) ; another line without brackets.
    HVIEW v = doc("x\x81u\x82\xA0\x81v\n\x81w\x82\xA2\x81x\n\x81u\x82\xA4\nplain\n");
    rec_setint(cond, OVWK_BDVTLK, 1);
    OVWSTATE* o = build(v, OVW_TALK);
    EXPECT_EQ(o->talk_brackets, 1u);
    EXPECT_EQ(shown(v), ".x.x.");
    rec_setint(cond, OVWK_BDVTLK, 2);
    build(v, OVW_TALK);
    EXPECT_EQ(shown(v), "x.xx.");
    rec_setint(cond, OVWK_BDVTLK, 3);
    rec_settext(cond, OVWK_TALK, "\x82\xA4");  // only lines holding う
    build(v, OVW_TALK);
    EXPECT_EQ(shown(v), "xx.x.");
}

TEST_F(OvwBuildTest, StringLiteralsAndOpeningLines) {
    const uint16_t c = 2 | BW_DQUOTE | BW_SQUOTE | BW_SLASH2 | BW_SLASHSTAR;
    HVIEW v = doc("a = \"x\";\nb = \"yz\";\n// \"no\"\nc = 'pq';\nd;\n", c);
    build(v, OVW_STRINGS);
    EXPECT_EQ(shown(v), "x.x.x.");
    HVIEW w = doc("a = \"xy\";\n", 2);  // neither quote kind enabled
    build(w, OVW_STRINGS);
    EXPECT_EQ(shown(w), "x.");

    HVIEW o = doc("lead1\nlead2\nlead3\n.h1\nt1\nt2\nt3\n.h2\nu1\n\x81\x40\nu2\nu3\n");
    rec_setint(cond, OVWK_OPENING_ROWS, 2);
    build(o, OVW_OPENING);
    EXPECT_EQ(shown(o), "..x...x..x.x.");
}

TEST_F(OvwBuildTest, CloseWithRestoreReturnsTheCaret) {
    HVIEW v = doc("one\ntwo key\nthree\nfour key\n");
    text_setcur(v->text, 2);
    build(v, OVW_KEYWORD, "key", 0, 0);
    text_setcur(v->text, 18);
    EXPECT_EQ(ovw_block_command(v, OVW_CMD_CLOSE_BACK), 1);
    EXPECT_FALSE(v->ovw);
    EXPECT_EQ(text_getcur(v->text), 2);
    EXPECT_EQ(ovw_block_command(v, OVW_CMD_CLOSE_BACK), 0);  // nothing to close
}

TEST_F(OvwBuildTest, BareLines) {
    EXPECT_EQ(ovw_line_is_bare("\x8A\xBF\x81\x42\n"), 1);  // kanji and a full stop
    EXPECT_EQ(ovw_line_is_bare("\xB1\xB2 -- \n"), 1);      // half-width katakana, symbols
    EXPECT_EQ(ovw_line_is_bare("\x8A\xBF\x82\xA0"), 0);    // a hiragana
    EXPECT_EQ(ovw_line_is_bare("x"), 0);
    EXPECT_EQ(ovw_line_is_bare("\x82\x60"), 0);  // full-width A
}

TEST_F(OvwBuildTest, RubyFilters) {
    OVWSTATE o{};
    const std::string parent = "\x8A\xBF\x8E\x9A", ruby = "\x82\xA9\x82\xF1\x82\xB6";  // 漢字 かんじ
    auto match = [&](const char* pat, const char* rpat, uint8_t flags) {
        o.pattern_str = pat;
        o.pattern_len = pat ? int32_t(std::strlen(pat)) : 0;
        o.ruby_pattern = const_cast<char*>(rpat);
        o.ruby_pattern_len = rpat ? int32_t(std::strlen(rpat)) : 0;
        o.ruby_flags = flags;
        const char* p = parent.data();
        const char* r = ruby.data();
        return ruby_filter_match(&o, p, p + parent.size(), r, r + ruby.size());
    };
    struct Case {
        const char *pat, *rpat;
        uint8_t flags;
        int want;
    } cases[] = {
        {nullptr, nullptr, 0, 1},
        {"\x8A\xBF\x8E\x9A", nullptr, 0, 1},          // exact parent
        {"\x8A\xBF", nullptr, 0, 0},                  // its first character only, partial off
        {"\x8A\xBF", nullptr, 2, 1},                  // partial on
        {"\x82\xA9\x82\xF1\x82\xB6", nullptr, 1, 1},  // the single filter on the ruby text
        {"\x8A\xBF\x8E\x9A", "\x82\xA9", 0, 0},       // ruby filter exact
        {"\x8A\xBF\x8E\x9A", "\x82\xA9", 2, 1},
        {"\x8E\x9A", "\x82\xB6", 2, 1},
        {"\x8E\x9A", "\x82\xA0", 2, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(match(c.pat, c.rpat, c.flags), c.want) << (c.pat ? c.pat : "-") << " " << int(c.flags);
    o.ruby_pattern = nullptr;
}

TEST_F(OvwBuildTest, RubyOverviewsOnTaggedText) {
    // The two notations a text type compiles: the bracket notation ("｜" marks the parent, else
    // the run of one character class before "《") and inline tags around parent and reading,
    // where a bracket that follows no parent tag is plain text.
    const std::string bracket = sj("吾輩は｜猫《ねこ》である\n名前《なまえ》はまだ\n猫が好き\nplain\n");
    const std::string inl = sj("吾輩は＿＾猫（ねこ）＾＿である\n（かっこ）だけ\n猫が好き\nplain\n");
    struct Case {
        const char* name;
        bool bracket;
        const char *parent, *ruby;
        int32_t bdvrby;  // bit 0 partial; bit 1 clear lists unmarked occurrences of the parent
        const char *shown, *first;
    } cases[] = {
        {"bracket, every markup", true, nullptr, nullptr, 2, "..xx.", "ねこ"},
        {"bracket, exact parent", true, "猫", nullptr, 2, ".xxx.", "ねこ"},
        {"bracket, parent and its plain occurrences", true, "猫", nullptr, 0, ".x.x.", "ねこ"},
        {"bracket, parent of a class run", true, "名前", nullptr, 2, "x.xx.", "なまえ"},
        {"bracket, partial parent", true, "名", nullptr, 3, "x.xx.", "なまえ"},
        {"bracket, exact parent too short", true, "名", nullptr, 2, "xxxx.", ""},
        {"bracket, reading alone", true, nullptr, "なまえ", 2, "x.xx.", "なまえ"},
        {"bracket, parent and reading disagree", true, "猫", "なまえ", 2, "xxxx.", ""},
        {"inline, every markup", false, nullptr, nullptr, 2, ".xxx.", "ねこ"},
        {"inline, parent and its plain occurrences", false, "猫", nullptr, 0, ".x.x.", "ねこ"},
        {"inline, reading alone", false, nullptr, "ねこ", 2, ".xxx.", "ねこ"},
        {"inline, a bracket without parent tag", false, nullptr, "かっこ", 2, "xxxx.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVIEW v = doc(c.bracket ? bracket : inl);
        TEXTSTYLE st{};
        st.notation = c.bracket ? 86893561 : 854;  // the bracket and the JIS notations
        st.flags = c.bracket ? STYLEF_RUBY | 6 : 1;
        v->text->style = style_copy(&st);
        rec_delete(cond, OVWK_PARENT);
        rec_delete(cond, OVWK_RUBY);
        if (c.parent) rec_settext(cond, OVWK_PARENT, sj(c.parent).c_str());
        if (c.ruby) rec_settext(cond, OVWK_RUBY, sj(c.ruby).c_str());
        rec_setint(cond, OVWK_BDVRBY, c.bdvrby);
        OVWSTATE* o = build(v, OVW_RUBY);
        EXPECT_EQ(shown(v), c.shown);
        EXPECT_EQ(o->ruby_first ? std::string(o->ruby_first) : std::string(), sj(c.first));
    }
    // The bounds of the first markup of each notation, without filters.
    for (bool br : {true, false}) {
        SCOPED_TRACE(br ? "bracket bounds" : "inline bounds");
        HVIEW v = doc(br ? bracket : inl);
        TEXTSTYLE st{};
        st.notation = br ? 86893561 : 854;
        st.flags = br ? STYLEF_RUBY | 6 : 1;
        v->text->style = style_copy(&st);
        const char* b = text_cstr(v->text);
        RUBYMATCH m{};
        const char* at = ruby_find(v->text, b, b + text_len(v->text), &m, nullptr);
        ASSERT_TRUE(at);
        // A bracket markup starts after its parent mark, an inline one at its parent tag.
        EXPECT_EQ(at - b, br ? 8 : 6);
        EXPECT_EQ(std::string(m.parent_start, m.parent_end), sj("猫"));
        EXPECT_EQ(std::string(m.ruby_start, m.ruby_end), sj("ねこ"));
        EXPECT_EQ(m.len, br ? 10u : 18u);  // 猫《ねこ》, ＿＾猫（ねこ）＾＿
    }
}
