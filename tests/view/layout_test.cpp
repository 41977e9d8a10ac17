// The layout engine over the line renderer: Japanese line breaking on a J-text fixture, the
// row invariants over a corpus at every wrap width, relayout after random edits against a fresh
// layout, the simple line breaking of the hanging modes, inline style carried over wraps and
// heading rows.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "tests/view/layoutfixture.h"

using namespace layouttest;

namespace {

std::string read_fixture(const char* name) {
    std::ifstream f(std::string(VV_TEST_DATA) + "/../view/data/" + name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

const char* kNoStart = "]}):;,.-?!ﾞﾟ｣･~・：；？！゛゜‐’”）〕］｝〉》」』】";
const char* kNoEnd = "[{(‘“（〔［｛〈《「『【";
const char* kHanging = ",.､｡、。，．";

// Test tags: "<b>" opens a bold region, "</b>" closes it, "<s7>" sets seven characters per line
// (any digit), "</s>" ends it; "｜" starts a ruby base, "《" and "》" delimit its reading.
uint32_t test_tags(HTEXT, const char* p, int64_t* len, uint8_t* params) {
    auto is = [p](const char* s) {
        for (int i = 0; s[i]; i++)
            if (p[i] != s[i]) return false;
        return true;
    };
    if (is("<b>")) return *len = 3, 2990;
    if (is("</b>")) return *len = 4, 2238979106u;
    if (is("<s") && p[2] >= '0' && p[2] <= '9' && p[3] == '>') {
        if (params) params[0] = uint8_t(p[2] - '0');
        return *len = 4, 30136;
    }
    if (is("</s>")) return *len = 4, 2239006252u;
    if (is("\x81\x62")) return *len = 2, 650;           // ｜
    if (is("\x81\x73")) return *len = 2, 668;           // 《
    if (is("\x81\x74")) return *len = 2, 2238976784u;   // 》
    return 0;
}

// Lines starting with "#" are headings of the level the marks count.
int test_headings(HTEXT t, int64_t pos) {
    const char* p = text_posptr(t, pos);
    int n = 0;
    while (p && p[n] == '#') n++;
    return n;
}

struct Rules {
    const char* what;
    bool linerules;
    int hangmode;
    int wordwrap;
};
const Rules kRules[] = {
    {"line rules", true, 0, 0},
    {"push out", false, 1, 0},
    {"pull in", false, 3, 0},
    {"word wrap", false, 0, 1},
};

}  // namespace

class EngineTest : public LayoutTest {
protected:
    void japanese_sets(HVIEW v, bool stripped) {
        std::string s = sjis(kNoStart), e = sjis(kNoEnd);
        std::vector<char> a(s.begin(), s.end()), b(e.begin(), e.end());
        a.push_back(0);
        b.push_back(0);
        if (stripped) layout_strip_punct(a.data()), layout_strip_punct(b.data());
        set_string(&v->nostart, a.data());
        set_string(&v->noend, b.data());
        set_string(&v->hanging, sjis(kHanging));
    }
    void apply(HVIEW v, const Rules& r) {
        japanese_sets(v, r.linerules);
        if (r.linerules) line_rules(v);
        v->hangmode = uint8_t(r.hangmode);
        v->wordwrap = uint32_t(r.wordwrap);
    }

    // Rows partition the text, start on characters, and agree with its line starts and ends.
    static void check_rows(HVIEW v, const std::string& text) {
        std::vector<bool> starts = char_starts(text);
        int64_t total = all(v);
        uint64_t pos = 0;
        for (int64_t n = 1; n <= total; n++) {
            DISPLINE* r = view_line(v, n, 0);
            ASSERT_EQ(r->pos, pos) << "row " << n;
            ASSERT_TRUE(starts[r->pos]) << "row " << n << " starts inside a character";
            bool head = pos == 0 || text[pos - 1] == '\n';
            bool eol = r->len && text[pos + r->len - 1] == '\n';
            ASSERT_EQ(bool(r->flags & DLF_HEAD), head) << "row " << n;
            ASSERT_EQ(bool(r->flags & DLF_EOL), eol) << "row " << n;
            ASSERT_TRUE(r->len || n == total) << "an empty row before the end, row " << n;
            pos += r->len;
        }
        ASSERT_EQ(pos, text.size());
        bool final = text.empty() || text.back() == '\n';
        ASSERT_EQ(view_line(v, total, 0)->len == 0, final);
    }

    // No opening character ends a wrapped row that has anything else; "3.14%" and "――" are
    // only cut when they start their row.
    static void check_rules(HVIEW v, const std::string& text) {
        int64_t total = view_line_total(v);
        std::vector<int64_t> rowof(text.size() + 1, 0);
        for (int64_t n = 1; n <= total; n++) {
            DISPLINE* r = view_line(v, n, 0);
            for (uint64_t i = r->pos; i < r->pos + r->len; i++) rowof[i] = n;
            if ((r->flags & DLF_EOL) || n == total || !r->len) continue;
            std::string s = text.substr(size_t(r->pos), size_t(r->len)) + std::string(10, '\0');
            bool onlyopen = true;
            uint32_t lastcls = 0;
            for (size_t i = 0; i < r->len; i += size_t(std::max(1, text_chrlen(s.data() + i)))) {
                lastcls = layout_class_at(v, s.data() + i);
                onlyopen = onlyopen && layout_is_opening(lastcls);
            }
            ASSERT_TRUE(!layout_is_opening(lastcls) || onlyopen) << "row " << n << " ends with an opening character";
        }
        std::vector<bool> starts = char_starts(text);
        for (const std::string& tok : {std::string("3.14%"), sjis("――"), sjis("……")}) {
            for (size_t at = text.find(tok); at != std::string::npos; at = text.find(tok, at + 1)) {
                if (!starts[at]) continue;
                int64_t n = rowof[at];
                if (int64_t(view_line(v, n, 0)->pos) == int64_t(at)) continue;
                ASSERT_EQ(rowof[at + tok.size() - 1], n) << "a run cut at " << at;
            }
        }
    }
};

TEST_F(EngineTest, JapaneseProseWrapsByTheRules) {
    // The last line puts "い。」" at a wrap of 20 full-width characters.
    std::string text = sjis(read_fixture("jtext.txt") +
                            "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ「何でも薄暗い。」じめじめした所で\n");
    ASSERT_GT(text.size(), 700u);
    HVIEW v = view(text, 20 * kFull);
    japanese_sets(v, true);
    line_rules(v);
    check_rows(v, text);
    check_rules(v, text);
    // The configured set before stripping, with the hanging punctuation: none of it starts a row.
    std::string nostart = sjis(kNoStart) + sjis(kHanging) + std::string(10, '\0');
    uint32_t open = text_chrcode(sjis("「").c_str());
    int wrapped = 0;
    for (int64_t n = 1; n <= view_line_total(v); n++) {
        DISPLINE* r = view_line(v, n, 0);
        std::string s = row(v, n) + std::string(10, '\0');
        if (!r->len) continue;
        if (!(r->flags & DLF_HEAD)) {
            wrapped++;
            ASSERT_FALSE(layout_in_set(nostart.c_str(), text_chrcode(s.data()))) << "row " << n << " starts with a line-start character";
        }
        if (!(r->flags & DLF_EOL) && n < view_line_total(v)) {
            const char* last = s.data();
            for (const char* q = s.data(); q < s.data() + r->len; q += std::max(1, text_chrlen(q))) last = q;
            ASSERT_NE(text_chrcode(last), open) << "row " << n << " ends with an opening bracket";
        }
    }
    EXPECT_GT(wrapped, 10);

}

// Punctuation in front of a closing bracket that is pushed to the next row goes down with it,
// together with the character before it.
TEST_F(EngineTest, PunctuationBeforeAPushedClosingMovesDownWithIt) {
    struct Case {
        const char* text;
        int width;
        std::vector<const char*> rows;
    } cases[] = {
        {"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ「何でも薄暗い。」じめじめした所で", 20,
         {"吾輩は猫である。名前はまだ無い。どこで生", "れたかとんと見当がつかぬ「何でも薄暗", "い。」じめじめした所で"}},
        {"あああ、」いう", 4, {"ああ", "あ、」い", "う"}},
        {"あああ？）いう", 4, {"ああ", "あ？）い", "う"}},
        {"あああ。”いう", 4, {"ああ", "あ。”い", "う"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HVIEW v = view(sjis(c.text), c.width * kFull);
        japanese_sets(v, true);
        line_rules(v);
        std::vector<std::string> want;
        for (const char* r : c.rows) want.push_back(sjis(r));
        EXPECT_EQ(rows(v), want);
    }
}

// Kinsoku over narrow rows: no wrapped row starts with a character the view's sets keep from a
// line start (its configured line-start set and its hanging punctuation), and no run is cut.
TEST_F(EngineTest, NoRowStartsWithAProhibitedCharacter) {
    const char* cases[] = {
        "あいう。」えお", "あいう、」えお", "あいう？）えお", "あいう！」えお", "あいう。”えお",
        "あいう．）えお", "あいう，」えお", "あいう・えお", "あいう：えお", "あいう。』えお",
        "あいう」。えお", "あいう）、えお", "あいう……えお", "あいう――えお", "あ……。」いう",
        "ああ――」いう", "あいう3.14%です", "あいう100%です", "あいう$1,000です", "あいう12kgです",
        "あいう、、えお", "あいう。。。えお", "あいう？！えお", "あいう！？」えお", "「あいう」「えお」",
        "あ「い」。う「え」、お", "あいうえ。お", "あいうえお、かきくけこ。", "ああ……」いう", "ああ――、いう",
        "あいう：」えお", "あいう・」えお", "ああ（いう）。えお", "ああ『いう』、えお", "ああ【いう】。えお",
        "ああ〈いう〉？えお", "ああ“いう”。えお", "あいう。）」えお", "あいう、”』えお", "あい12.5%。うえ",
    };
    static_assert(std::size(cases) == 40);
    std::string nostart = sjis(kNoStart) + sjis(kHanging) + std::string(10, '\0');
    for (const char* c : cases) {
        for (int width : {3, 4, 5, 7}) {
            SCOPED_TRACE(std::string(c) + " at " + std::to_string(width));
            std::string text = sjis(c);
            HVIEW v = view(text, width * kFull);
            japanese_sets(v, true);
            line_rules(v);
            check_rows(v, text);
            check_rules(v, text);
            std::string got;
            for (int64_t n = 2; n <= view_line_total(v); n++) {
                std::string s = row(v, n) + std::string(10, '\0');
                if (view_line(v, n, 0)->len) got += "|", got += row(v, n);
                EXPECT_FALSE(layout_in_set(nostart.c_str(), text_chrcode(s.data()))) << "row " << n << got;
            }
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(EngineTest, RowInvariantsHoldAtEveryWrapWidth) {
    std::string corpus = read_fixture("jtext.txt") +
                         "The quick brown fox (jumps) over the lazy dog: [3.14%] {x} a-b, c/d; done.\n"
                         "ｱｲｳｴｵ ｶｷｸｹｺ｡ｻｼｽｾｿ｢ﾀﾁﾂﾃﾄ｣ﾅﾆﾇﾈﾉ､ﾊﾋﾌﾍﾎ\n"
                         "é「ü」ñ。😀、😀」「😀丂。𠀋（𠀋）\n"
                         "line one\r\nline two\r\rlone cr\rend\r\n"
                         "\n\n\r\n\n"
                         "価格は3.14%です――そして――。3.14%「――」\n"
                         "\tTAB\tseparated\tcells\t\n"
                         "last line";
    std::string text = sjis(corpus);
    for (const std::string& t : {text, text + "\n"}) {
        for (const Rules& r : kRules) {
            for (int w = 2; w <= 80; w++) {
                SCOPED_TRACE(std::string(r.what) + " at " + std::to_string(w) + (t.back() == '\n' ? " with" : " without") +
                             " a final line break");
                HVIEW v = view(t, w * kHalf);
                apply(v, r);
                check_rows(v, t);
                if (r.linerules) check_rules(v, t);
                if (HasFatalFailure()) return;
                layout_drop_lines(v, 1);
            }
        }
    }
}

TEST_F(EngineTest, ALongSingleLineIsLaidOutLazilyAndWhole) {
    std::string unit = sjis("abc 3.14% あいう「えお」、――x\t");
    std::string text;
    while (text.size() < 3'000'000) text += unit;
    HVIEW v = view(text, 80 * kHalf);
    apply(v, kRules[0]);
    ASSERT_NE(view_line(v, 60, 1), nullptr);
    EXPECT_LE(view_line_total(v), 110);
    EXPECT_FALSE(v->layoutstate & LS_END);
    check_rows(v, text);
    check_rules(v, text);
}

TEST_F(EngineTest, LineBreaksAreTakenIntoTheirRow) {
    struct Case {
        const char* text;
        int32_t wrap;
        std::vector<const char*> rows;
    } cases[] = {
        {"abcd\r\nef", 4 * kHalf, {"abcd\r\n", "ef"}},
        {"abcd\nef", 4 * kHalf, {"abcd\n", "ef"}},
        {"ab\rcd", 0, {"ab\r", "cd"}},
        {"abcdef\r\n", 4 * kHalf, {"abcd", "ef\r\n", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (const Rules& r : kRules) {
            HVIEW v = view(c.text, c.wrap);
            apply(v, r);
            EXPECT_EQ(rows(v), std::vector<std::string>(c.rows.begin(), c.rows.end())) << r.what;
        }
    }
    HVIEW v = view("ab\rcd");
    all(v);
    EXPECT_FALSE(view_line(v, 1, 0)->flags & DLF_EOL);
    EXPECT_TRUE(view_line(v, 1, 0)->kindbits & DLK_BREAK);
    EXPECT_FALSE(view_line(v, 2, 0)->flags & DLF_HEAD);
}

TEST_F(EngineTest, HangingModesOfTheSimpleBreak) {
    struct Case {
        const char* text;
        int mode;
        std::vector<const char*> rows;
    } cases[] = {
        {"あいうえおか。きく", 0, {"あいうえおか", "。きく"}},
        {"あいうえおか。きく", 1, {"あいうえおか。", "きく"}},
        {"あいうえおか。きく", 2, {"あいうえお", "か。きく"}},
        {"あいうえおか。きく", 3, {"あいうえおか。", "きく"}},
        {"あいうえおか」きく", 1, {"あいうえお", "か」きく"}},
        {"あいうえおか」きく", 2, {"あいうえお", "か」きく"}},
        {"あいうえおか」きく", 3, {"あいうえおか」", "きく"}},
        {"あいうえお「かきく", 1, {"あいうえお", "「かきく"}},
        {"あいうえお「かきく", 3, {"あいうえお「か", "きく"}},
        // A closing bracket after a hung mark starts no row.
        {"あいうえおか。」きく", 1, {"あいうえお", "か。」きく"}},
        {"あいうえおか。」きく", 2, {"あいうえお", "か。」きく"}},
        {"あいうえおか。」』きく", 3, {"あいうえおか。」』", "きく"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " mode " + std::to_string(c.mode));
        HVIEW v = view(sjis(c.text), 6 * kFull);
        japanese_sets(v, false);
        v->hangmode = uint8_t(c.mode);
        std::vector<std::string> want;
        for (const char* r : c.rows) want.push_back(sjis(r));
        EXPECT_EQ(rows(v), want);
    }
}

// A Latin word in front of a character that may not start a line goes down whole.
TEST_F(EngineTest, TheSimpleBreakMovesAWholeWord) {
    struct Case {
        const char* text;
        int mode;
        std::vector<const char*> rows;
    } cases[] = {
        {"This is a sentence. More text, here.", 1, {"This is a ", "sentence. More tex", "t, here."}},
        {"aaaa bbbb cccc ddd) e", 1, {"aaaa bbbb cccc ", "ddd) e"}},
        {"aaaa bbbb cccc d2d) e", 1, {"aaaa bbbb cccc ", "d2d) e"}},
        {"This is a sentence. More text, here.", 2, {"This is a ", "sentence. More tex", "t, here."}},
        {"Averyveryverylongword.", 1, {"Averyveryverylongw", "ord."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " mode " + std::to_string(c.mode));
        HVIEW v = view(c.text, 18 * kHalf);
        japanese_sets(v, false);
        v->hangmode = uint8_t(c.mode);
        EXPECT_EQ(rows(v), std::vector<std::string>(c.rows.begin(), c.rows.end()));
    }
}

TEST_F(EngineTest, RelayoutAfterEditsMatchesAFreshLayout) {
    layout_set_tag_proc(test_tags);
    const std::vector<std::string> pieces = {
        "a", "xyz ", "\n", "\r\n", "\r", sjis("あい"), sjis("「"), sjis("」"), sjis("。"), sjis("、"),
        "3.14%", sjis("――"), "<b>bold</b>", "<s5>five</s>", sjis("長い日本語の文章が続きます。"), "\n\n", "\t",
    };
    std::string prose = sjis(read_fixture("jtext.txt"));
    std::string seed = prose + prose + prose + "plain <b>bold text that wraps</b> line\n<s3>abc</s>\n";
    for (const Rules& rules : kRules)
    for (bool tagged : {false, true}) {
        SCOPED_TRACE(std::string(rules.what) + (tagged ? " tagged" : " plain"));
        std::mt19937 rng(tagged ? 7 : 11);
        HVIEW v = view(seed, 12 * kFull);
        apply(v, rules);
        if (tagged) styled(v), v->markup = 1;
        all(v);
        for (int step = 0; step < 1500; step++) {
            HTEXT t = v->text;
            std::string now(text_cstr(t), size_t(text_len(t)));
            std::vector<bool> st = char_starts(now);
            std::vector<int64_t> at;
            for (size_t i = 0; i <= now.size(); i++)
                if (st[i]) at.push_back(int64_t(i));
            int64_t pos = at[rng() % at.size()];
            int64_t del = 0;
            // Deletions wait while the text is below a few kilobytes, so that edits meet long rows.
            if (rng() % 3 && now.size() > 3000) {
                size_t k = size_t(std::lower_bound(at.begin(), at.end(), pos) - at.begin());
                size_t j = std::min(at.size() - 1, k + rng() % 12);
                del = at[j] - pos;
            }
            std::string ins = rng() % 4 ? pieces[rng() % pieces.size()] : "";
            // Keep the text from growing without bound.
            if (now.size() > 6000) ins.clear();
            text_setcur(t, pos);
            if (del) text_delete(t, del);
            if (!ins.empty()) text_insert(t, ins.data(), TI_BYTES | uint32_t(ins.size()));
            layout_replace_lines(v, pos, del, int64_t(ins.size()));
            if (step % 100 == 99) {
                view_layout_reset(v);  // relayouts of a table built only in part
                view_line(v, 1, 1);
            }

            HVIEW fresh = view("", 12 * kFull);
            text_free(fresh->text);
            fresh->text = text_addref(t);
            apply(fresh, rules);
            fresh->markup = v->markup;
            view_layout_reset(fresh);
            int64_t total = all(fresh);
            ASSERT_EQ(all(v), total) << "step " << step;
            for (int64_t n = 1; n <= total; n++) {
                DISPLINE* a = view_line(v, n, 0);
                DISPLINE* b = view_line(fresh, n, 0);
                ASSERT_EQ(a->pos, b->pos) << "step " << step << " row " << n;
                ASSERT_EQ(a->len, b->len) << "step " << step << " row " << n;
                ASSERT_EQ(a->flags, b->flags) << "step " << step << " row " << n;
                ASSERT_EQ(a->height, b->height) << "step " << step << " row " << n;
                ASSERT_EQ(a->style, b->style) << "step " << step << " row " << n;
            }
            EXPECT_EQ(v->layout.shownrows, fresh->layout.shownrows) << "step " << step;
            EXPECT_EQ(v->layout.shownlines, fresh->layout.shownlines) << "step " << step;
            views.pop_back();
            release(fresh, false);
        }
    }
}

TEST_F(EngineTest, ARegionTagCutByAWrapCarriesItsStyle) {
    layout_set_tag_proc(test_tags);
    HVIEW v = view("ab<b>cdefghijkl</b>mn\nop<s7>qrstu\nvw</s>xy\n", 4 * kHalf);
    styled(v);
    v->markup = 1;
    std::vector<std::string> got = rows(v);
    std::vector<std::string> want = {"ab", "<b>", "cdef", "ghij", "kl", "</b>", "mn\n", "op", "<s7>", "qrst", "u\n", "vw", "</s>", "xy\n", ""};
    ASSERT_EQ(got, want);
    uint32_t style[] = {0, 0x40, 0x40, 0x40, 0x40, 0, 0, 0, 7, 7, 7, 7, 0, 0, 0};
    for (int64_t n = 1; n <= 15; n++) {
        DISPLINE* r = view_line(v, n, 0);
        EXPECT_EQ(r->style, style[n - 1]) << "row " << n;
        bool tag = got[size_t(n - 1)][0] == '<';
        EXPECT_EQ(bool(r->markup & 1), tag) << "row " << n;
        EXPECT_EQ(bool(r->flags & DLF_HIDDEN), tag) << "row " << n;
    }
    // Without a compiled style nothing is carried and tags are text.
    HVIEW plain = view("ab<b>cdefghijkl</b>mn\n", 4 * kHalf);
    for (int64_t n = 1; n <= all(plain); n++) EXPECT_EQ(view_line(plain, n, 0)->style, 0u);
}

TEST_F(EngineTest, ARubyReadingStaysWithItsBase) {
    layout_set_tag_proc(test_tags);
    std::string text = sjis("あいう｜漢字《かんじ》です");
    HVIEW v = view(text, 5 * kFull);
    styled(v);
    v->markup = 1;
    // The tags take no room: "あいう" and the base "漢字" fill the row, the reading follows it.
    EXPECT_EQ(rows(v), (std::vector<std::string>{sjis("あいう｜漢字《かんじ》"), sjis("です")}));
}

TEST_F(EngineTest, HeadingRows) {
    layout_set_heading_proc(test_headings);
    std::string text = "# one\nbody text that wraps\n## two\nmore\n";
    HVIEW v = view(text, 8 * kHalf);
    v->outlinedisp = 1;
    std::vector<std::string> got = rows(v);
    EXPECT_EQ(got, (std::vector<std::string>{"# one\n", "body tex", "t that w", "raps\n", "## two\n", "more\n", ""}));
    EXPECT_EQ(view_line(v, 1, 0)->level, 1u);
    EXPECT_EQ(view_line(v, 1, 0)->height, 1);
    EXPECT_EQ(view_line(v, 5, 0)->level, 2u);
    EXPECT_EQ(view_line(v, 2, 0)->level, 0u);

    HVIEW e = view(text, 8 * kHalf);
    e->role = 53;
    all(e);
    EXPECT_EQ(view_line(e, 1, 0)->level, 1u);
    EXPECT_EQ(view_line(e, 2, 0)->level, 7u);  // body rows take the default level
    EXPECT_EQ(view_line(e, 5, 0)->level, 2u);
    EXPECT_EQ(e->minheading, 1);
}
