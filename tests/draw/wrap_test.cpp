// The renderer's measuring operations on views with a grid font (half-width 8 px, full-width
// 16 px): Japanese line breaking of J-text through the tag recogniser, rows that WRAP makes
// against the widths LAYOUT_X measures, TAB stops and column cells, justified offsets, and
// lines that no row may store wrong or read past.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "draw/drawline.h"
#include "markup/tagrec.h"
#include "tests/view/layoutfixture.h"
#include "view/geom.h"
#include "text/textconv.h"

using namespace layouttest;

namespace {

const char* kNoStart = "]}):;,.-?!ﾞﾟ｣･~・：；？！゛゜‐’”）〕］｝〉》」』】";
const char* kNoEnd = "[{(‘“（〔［｛〈《「『【";

// "<b>" opens a bold region, "</b>" closes it; "｜" starts a ruby base, "《" and "》" delimit
// its reading.
uint32_t test_tags(HTEXT, const char* p, int64_t* len, uint8_t*) {
    auto is = [p](const char* s) {
        for (int i = 0; s[i]; i++)
            if (p[i] != s[i]) return false;
        return true;
    };
    if (is("<b>")) return *len = 3, 2990;
    if (is("</b>")) return *len = 4, 2238979106u;
    if (is("\x81\x62")) return *len = 2, TAG_RUBYBASE;      // ｜
    if (is("\x81\x73")) return *len = 2, TAG_RUBY;          // 《
    if (is("\x81\x74")) return *len = 2, tag_close(TAG_RUBY);  // 》
    return 0;
}

}  // namespace

class WrapTest : public LayoutTest {
protected:
    void TearDown() override {
        for (HVIEW v : views) unstyle_jtext(v);
        LayoutTest::TearDown();
    }
    static void unstyle_jtext(HVIEW v) {
        if (v->text && v->text->style && v->text->style->notation) {
            style_free(v->text->style);
            v->text->style = nullptr;
        }
    }
    // Frees the view made last.
    void drop_last() {
        HVIEW v = views.back();
        views.pop_back();
        unstyle_jtext(v);
        release(v, true);
    }
    // Japanese rules as print layouts use them: the sets without punctuation, which goes by class.
    void japanese(HVIEW v) {
        std::string s = sjis(kNoStart) + '\0', e = sjis(kNoEnd) + '\0';
        layout_strip_punct(s.data());
        layout_strip_punct(e.data());
        set_string(&v->nostart, s.c_str());
        set_string(&v->noend, e.c_str());
        line_rules(v);
    }
    // A J-text document whose ruby the tag recogniser reports, shown with its markup interpreted.
    static void jtext(HVIEW v) {
        TEXTSTYLE s{};
        s.notation = NOTATION_JTEXT;
        s.flags = STYLEF_RUBY;
        v->text->style = style_copy(&s);
        v->markup = 1;
    }
    static int64_t op(HVIEW v, int64_t n, int code, intptr_t arg = 0) {
        DISPLINE* r = view_line(v, n, 0);
        int64_t p = text_physpos(v->text, int64_t(r->pos));
        DISPLINE copy = *r;
        return draw_line(v, p, text_linestart(v->text, p), code, n, &copy, arg);
    }
    static std::vector<std::string> utf8rows(HVIEW v) {
        std::vector<std::string> out;
        for (const std::string& r : rows(v)) {
            HTEXT u = code_encode(r.data(), int64_t(r.size()), CODE_UTF, 0);
            out.push_back(u ? std::string(text_cstr(u), size_t(text_len(u))) : "<not convertible>");
            text_free(u);
        }
        return out;
    }
};

TEST_F(WrapTest, JapaneseTextWrapsAtTwentyFullWidthCharactersByTheRules) {
    // Rows written from the rules: no 、。」 begins a row, no 「 ends one, 、 and 。 hang past the
    // margin, a closing bracket without room takes the character before it along, numbers and
    // dash runs stay whole, a ruby base moves with its reading.
    struct Case {
        const char* what;
        const char* text;
        std::vector<const char*> rows;
    } cases[] = {
        {"full stop hangs", "一二三四五六七八九十一二三四五六七八九十。次の行",
         {"一二三四五六七八九十一二三四五六七八九十。", "次の行"}},
        {"comma hangs", "一二三四五六七八九十一二三四五六七八九十、次", {"一二三四五六七八九十一二三四五六七八九十、", "次"}},
        {"closing bracket takes one along", "一二三四五六七八九十一二三四五六七八九十」次",
         {"一二三四五六七八九十一二三四五六七八九", "十」次"}},
        {"opening bracket moves down", "一二三四五六七八九十一二三四五六七八九「十次",
         {"一二三四五六七八九十一二三四五六七八九", "「十次"}},
        {"bracket and stop", "一二三四五六七八九十一二三四五六七八九」。次", {"一二三四五六七八九十一二三四五六七八九」。", "次"}},
        {"number kept whole", "一二三四五六七八九十一二三四五六七八3.14%です", {"一二三四五六七八九十一二三四五六七八", "3.14%です"}},
        {"dash run kept whole", "一二三四五六七八九十一二三四五六七八九――次", {"一二三四五六七八九十一二三四五六七八九", "――次"}},
        {"ruby after a bar", "一二三四五六七八九十一二三四五六七八九｜漢字《かんじ》です",
         {"一二三四五六七八九十一二三四五六七八九", "｜漢字《かんじ》です"}},
        {"ruby on a kanji run", "一二三四五六七八九十一二三四五六七八あ漢字《かんじ》です",
         {"一二三四五六七八九十一二三四五六七八あ", "漢字《かんじ》です"}},
        {"ruby fitting", "一二三四五六七八九十一二三四五六七八｜漢字《かんじ》です",
         {"一二三四五六七八九十一二三四五六七八｜漢字《かんじ》", "です"}},
        {"half and full widths", "abcdefghijklmnopqrstuvwxyz一二三四五六七八九十あいう",
         {"abcdefghijklmnopqrstuvwxyz一二三四五六七", "八九十あいう"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW v = view(sjis(c.text), 20 * kFull);
        japanese(v);
        jtext(v);
        EXPECT_EQ(utf8rows(v), std::vector<std::string>(c.rows.begin(), c.rows.end()));
    }
}

TEST_F(WrapTest, AStyleRegionIsCarriedOverAWrapWithTheRubyInIt) {
    layout_set_tag_proc(test_tags);
    HVIEW v = view(sjis("一二三<b>四五六｜漢字《かんじ》七八</b>九"), 4 * kFull);
    styled(v);
    v->markup = 1;
    std::vector<std::string> want = {sjis("一二三"), "<b>", sjis("四五六"), sjis("｜漢字《かんじ》七八"), "</b>", sjis("九")};
    ASSERT_EQ(rows(v), want);
    const uint32_t style[] = {0, 0x40, 0x40, 0x40, 0, 0};
    for (int64_t n = 1; n <= 6; n++) EXPECT_EQ(view_line(v, n, 0)->style, style[n - 1]) << "row " << n;
    // A reading wider than its base widens the group: "｜a《あいうえ》" is 4 half widths at 50 %.
    HVIEW w = view(sjis("｜a《あいうえ》b"), 0);
    styled(w);
    w->markup = 1;
    all(w);
    EXPECT_EQ(op(w, 1, DRAWOP_LAYOUT_X), 4 * kHalf + kHalf);
}

TEST_F(WrapTest, RowsThatWrapMakesFitTheWidthLayoutXMeasures) {
    layout_set_tag_proc(test_tags);
    const std::vector<std::string> pieces = {
        "word ", "x", "  ", sjis("漢字"), sjis("ひらがな"), sjis("ｶﾀｶﾅ"), sjis("｜漢字《かんじ》"), sjis("山《やま》"),
"<b>", "</b>", "\t", sjis("、"), sjis("。"), sjis("「"), sjis("」"), "3.14%", "\n", "\r\n",
    };
    std::mt19937 rng(5);
    std::string hang = sjis("、。，．」』）") + ",. ";
    for (int round = 0; round < 120; round++) {
        std::string text;
        for (int i = 0, n = 20 + int(rng() % 60); i < n; i++) text += pieces[rng() % pieces.size()];
        const int32_t wrap = int32_t(3 + rng() % 38) * kHalf;
        HVIEW v = view(text, wrap);
        styled(v);
        v->markup = 1;
        if (round % 2) japanese(v);
        SCOPED_TRACE("round " + std::to_string(round) + " at " + std::to_string(wrap) + " px");
        std::string joined;
        int64_t total = all(v);
        for (int64_t n = 1; n <= total; n++) {
            DISPLINE* r = view_line(v, n, 0);
            std::string s = row(v, n);
            joined += s;
            int64_t w = op(v, n, DRAWOP_LAYOUT_X);
            if (w <= wrap || (r->flags & DLF_HIDDEN)) continue;
            // Past the width only by hanging punctuation or blanks at its end, or with a first
            // character that alone is wider than the row.
            std::vector<bool> st = char_starts(s);
            int64_t cut = int64_t(s.size());
            while (cut > 0 && (s[size_t(cut) - 1] == '\n' || s[size_t(cut) - 1] == '\r')) cut--;
            for (int64_t q = cut - 1; q >= 0; q--) {
                if (!st[size_t(q)]) continue;
                std::string ch = s.substr(size_t(q), size_t(cut - q));
                if (hang.find(ch) == std::string::npos) break;
                cut = q;
            }
            int64_t first = 1;
            while (first < cut && op(v, n, DRAWOP_OFFSET_X, first) == 0) first++;
            bool single = op(v, n, DRAWOP_OFFSET_X, first) > wrap;
            ASSERT_TRUE(op(v, n, DRAWOP_OFFSET_X, cut) <= wrap || single) << "row " << n << " is " << w << " px: " << s;
        }
        ASSERT_EQ(joined, text);
        drop_last();
    }
}

TEST_F(WrapTest, TabStopsAndColumnCells) {
    struct Case {
        const char* what;
        const char* text;
        int align, tabwidth;
        std::vector<int32_t> cells;  // x (px) after each cell mark, then the row's end
    } cases[] = {
        {"a stop of 8 spaces", "a\tb", 0, 0, {64, 72}},
        {"on a stop: a whole tab further", "abcdefgh\tx", 0, 0, {128, 136}},
        {"a stop of 4 spaces", "ab\tc", 0, 4, {32, 40}},
        {"a cell: its content and a space", "a\tbbbb", 1, 0, {16, 48}},
        {"cells by bars", "ab|c", 4, 0, {24, 32}},
        {"a TAB is no cell in bar mode", "ab\tc|d", 4, 0, {64 + 8 + 8, 64 + 8 + 8 + 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW v = view(c.text);
        v->alignmode = uint32_t(c.align);
        v->tabwidth = uint8_t(c.tabwidth);
        all(v);
        std::vector<int32_t> got;
        if (c.align) {
            HTEXT cells = layout_new_cell_list();
            op(v, 1, DRAWOP_CELLS, reinterpret_cast<intptr_t>(cells));
            const char* b = text_cstr(cells);
            for (int64_t i = 1; i < text_len(cells) / 4; i++) got.push_back(int32_t(mem_get32(b + i * 4)) / 1000);
            text_free(cells);
        } else {
            for (int64_t k = 1; k <= int64_t(strlen(c.text)); k++)
                if (c.text[k - 1] == '\t' || k == int64_t(strlen(c.text))) got.push_back(int32_t(op(v, 1, DRAWOP_OFFSET_X, k)));
        }
        EXPECT_EQ(got, c.cells);
    }
    // Applied widths place the cells: 40 px and 20 px columns for "a", "bbbb" and "c".
    HVIEW v = view("a\tbbbb\tc");
    v->alignmode = 1;
    all(v);
    DISPLINE* r = view_line(v, 1, 0);
    int32_t widths[] = {2, 40000, 20000};
    int32_t* kept = v->curwidths;
    v->curwidths = widths;
    DISPLINE copy = *r;
    EXPECT_EQ(draw_line(v, text_physpos(v->text, 0), 0, DRAWOP_WRAP, 1, &copy, 0), 8);
    v->curwidths = kept;
    copy.flags |= 1u << DLF_CELLS_SHIFT;
    copy.extra = reinterpret_cast<uint64_t>(widths);
    EXPECT_EQ(draw_line(v, text_physpos(v->text, 0), 0, DRAWOP_OFFSET_X, 1, &copy, 2), 40);
    EXPECT_EQ(draw_line(v, text_physpos(v->text, 0), 0, DRAWOP_OFFSET_X, 1, &copy, 8), 88);
}

TEST_F(WrapTest, PageLayoutsMeasureTheJustifiedRow) {
    // "ab cd efg" is 72 px of a 76 px row; its spaces take the rest in a PDF-showing view.
    HVIEW v = view("ab cd efg rest of it", 76);
    all(v);
    ASSERT_EQ(row(v, 1), "ab cd efg");
    EXPECT_EQ(op(v, 1, DRAWOP_LAYOUT_X), 72);
    HVIEW pdf = view("ab cd efg rest of it", 76);
    pdf->showspdf = 1;
    all(pdf);
    EXPECT_EQ(op(pdf, 1, DRAWOP_LAYOUT_X), 76);
    EXPECT_EQ(op(pdf, 1, DRAWOP_OFFSET_X, 2), 16);
    EXPECT_EQ(op(pdf, 1, DRAWOP_OFFSET_X, 3), 26);  // after the first widened space
    // The last row of a paragraph keeps its natural spacing.
    int64_t last = all(pdf);
    EXPECT_EQ(op(pdf, last, DRAWOP_LAYOUT_X), int64_t(row(pdf, last).size()) * kHalf);
}

TEST_F(WrapTest, NoLineIsStoredWrongOrReadPast) {
    // Broken lead bytes, a lone three-byte lead and bytes of every value, at the buffer's end and
    // cut by the text's gap, through the tag recogniser; rows partition the text at any width.
    std::string all256;
    for (int b = 1; b < 256; b++) all256 += char(b);
    const std::vector<std::string> texts = {"ab\x81", "ab\xA0", "\xA0\x81", sjis("｜漢《"), sjis("漢字《かん"), all256 + "\x81",
                                            all256 + "\n" + all256};
    for (const std::string& t : texts) {
        for (int32_t wrap : {-5, 1, 3 * kHalf, 0}) {
            for (int64_t gap : {int64_t(-1), int64_t(t.size() / 2)}) {
                HVIEW v = view(t, wrap);
                jtext(v);
                if (gap >= 0) {
                    // The gap stops in the middle of the line.
                    text_movegap(v->text, gap);
                    view_layout_reset(v);
                }
                int64_t n = all(v);
                for (int64_t k = 1; k <= n; k++) {
                    int64_t w = op(v, k, DRAWOP_LAYOUT_X);
                    op(v, k, DRAWOP_OFFSET_X, 3);
                    // Without room, one character (or one tab stop) per row.
                    if (wrap < 0) {
                        EXPECT_LE(w, 8 * kHalf) << "row " << k;
                    }
                }
                std::string joined;
                for (int64_t k = 1; k <= n; k++) joined += row(v, k);
                EXPECT_EQ(joined, t) << "wrap " << wrap;
                drop_last();
            }
        }
    }
    // A line wider than 32-bit x units can hold, without a wrap width, is still broken into rows.
    std::string wide(300000, 'm');
    HVIEW v = view(wide);
    int64_t n = all(v);
    ASSERT_GE(n, 2);
    for (int64_t k = 1; k <= n; k++) EXPECT_LE(op(v, k, DRAWOP_LAYOUT_X), INT32_MAX / 1000 + kHalf);
    EXPECT_EQ(int64_t(view_line(v, n, 0)->pos + view_line(v, n, 0)->len), int64_t(wide.size()));
    // Columns whose gaps eat the width lay out one character per row.
    HVIEW c = view("abcdef", 40);
    c->columns = 3;
    c->columngap = 30;
    EXPECT_EQ(rows(c), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
}
