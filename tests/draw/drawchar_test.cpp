// Character widths, gaiji notations and text output: the notes checked cell by cell against
// python3's EUC-JIS-2004 decoder, the width lookup's steps on a real font, draw_wtext's capture.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <tuple>

#include "base/code.h"
#include "base/code0213.h"
#include "draw/drawchar.h"
#include "view/viewkind.h"
#include "host/ime.h"
#include "text/textstr.h"
#include "tests/draw/drawfixture.h"
#include "tests/shell.h"
#include "view/fontmetrics.h"

using namespace drawtest;

namespace {

bool have_python() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

// "［＃" ... "］" is an annotation tag, besides the fixture's own tags.
uint32_t note_tags(HTEXT t, const char* p, int64_t* len, uint8_t* params) {
    if (std::memcmp(p, "\x81\x6D\x81\x94", 4) == 0) {
        const char* e = std::strstr(p, "\x81\x6E");
        if (!e) return 0;
        *len = e + 2 - p;
        return TAG_ANNOT;
    }
    return fixture_tags(t, p, len, params);
}

// The note of a plane-row-cell as an e-text writes it, after its "※".
std::string note(int plane, int row, int cell) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d-%d-%d", plane, row, cell);
    return sjis(plane == 1 ? "［＃「字」、第3水準" : "［＃「字」、第4水準") + buf + sjis("］");
}

using Cell = std::tuple<int, int, int>;

}  // namespace

TEST(DrawChar, GaijiNotesNameWhatPythonDecodesFromEucJis2004) {
    if (!have_python()) GTEST_SKIP() << "python3 is not installed";
    chr_init();
    // Every cell the table covers, as python3 decodes its EUC-JIS-2004 bytes: A0+row, A0+cell,
    // after 8F on plane 2; the answer as UTF-16 units.
    std::vector<Cell> cells;
    std::string script = "import sys\nfor a in sys.argv[1:]:\n p,r,c=map(int,a.split(','))\n"
                         " b=(b'\\x8f' if p==2 else b'')+bytes([0xa0+r,0xa0+c])\n"
                         " try: s=b.decode('euc_jis_2004')\n except Exception: s=''\n"
                         " print(' '.join('%04x'%u for u in [int.from_bytes(s.encode('utf-16-be')[i:i+2],'big') for i in range(0,len(s.encode('utf-16-be')),2)]) or '-')\n";
    FILE* f = std::fopen("/tmp/vv_gaiji_oracle.py", "w");
    ASSERT_NE(f, nullptr);
    std::fputs(script.c_str(), f);
    std::fclose(f);
    std::string args;
    for (int plane = 1; plane <= 2; plane++)
        for (int row = 1; row <= 94; row++)
            for (int cell = 1; cell <= 94; cell++)
                if (code_specialchar(plane, row, cell)) {
                    cells.push_back({plane, row, cell});
                    args += " " + std::to_string(plane) + "," + std::to_string(row) + "," + std::to_string(cell);
                }
    ASSERT_GT(cells.size(), 1000u);
    std::istringstream out(testshell::output("python3 /tmp/vv_gaiji_oracle.py" + args));
    std::remove("/tmp/vv_gaiji_oracle.py");
    int checked = 0, pairs = 0;
    for (const Cell& c : cells) {
        std::string line;
        ASSERT_TRUE(std::getline(out, line)) << "python3 gave too few lines";
        auto [plane, row, cell] = c;
        if (line == "-" || line.size() > 9) continue;  // no single character of its own in the decoder
        uint32_t want = 0;
        for (size_t i = 0; i < line.size(); i += 5) want = (want << 16) | uint32_t(std::stoul(line.substr(i, 4), nullptr, 16));
        std::string n = note(plane, row, cell);
        EXPECT_EQ(gaiji_notation_char(n.data(), int64_t(n.size())), want) << plane << "-" << row << "-" << cell;
        // Its internal code: one unit, or a pair as six bytes; back to the same units.
        char buf[8];
        int64_t len = code_to_internal(want, buf) - buf;
        char one[4];
        EXPECT_EQ(len, want > 0xFFFF ? 6 : code_wtomb1(uint16_t(want), one));
        uint16_t u[3] = {};
        ASSERT_EQ(code_mbtow(buf, len, u, 3), want > 0xFFFF ? 2 : 1) << std::hex << want << " " << len << " " << (unsigned(uint8_t(buf[0])));
        EXPECT_EQ(want > 0xFFFF ? (uint32_t(u[0]) << 16 | u[1]) : u[0], want);
        checked++;
        pairs += want > 0xFFFF;
    }
    EXPECT_GT(checked, 1000);
    EXPECT_GT(pairs, 50);
}

TEST(DrawChar, NotesThatNameNothing) {
    const std::string good = note(1, 15, 16);
    EXPECT_NE(gaiji_notation_char(good.data(), int64_t(good.size())), 0u);
    struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"level 2", sjis("［＃「字」、第2水準1-15-16］")},
        {"no level word", sjis("［＃「字」、第3準水1-15-16］")},
        {"no cell", sjis("［＃「字」、第3水準1-15］")},
        {"no cell after the dash", sjis("［＃「字」、第3水準1-15-")},
        {"no row", sjis("［＃「字」、第3水準1-")},
        {"no plane", sjis("［＃「字」、第3水準")},
        {"a cell outside the table", sjis("［＃「字」、第3水準1-1-1］")},
    };
    for (auto& c : cases) EXPECT_EQ(gaiji_notation_char(c.text.data(), int64_t(c.text.size())), 0u) << c.what;
    // A note cut short by its length, whatever the bytes after it say.
    EXPECT_EQ(gaiji_notation_char(good.data(), int64_t(good.find('-') + 3)), 0u);
    EXPECT_EQ(gaiji_notation_char(nullptr, 10), 0u);
}

TEST_F(DrawTest, ARowWithAGaijiNoteIsAsWideAsWithTheNamedCharacter) {
    layout_set_tag_proc(note_tags);
    const uint32_t code = code_specialchar(1, 14, 1);
    ASSERT_NE(code, 0u);
    char named[8];
    code_to_internal(code, named);
    HVIEW v = doc(sjis("a※") + note(1, 14, 1) + "b\n" + "a" + named + "b\n");
    ASSERT_EQ(rows(v), 3);
    const int64_t notelen = int64_t(note(1, 14, 1).size());
    EXPECT_EQ(op(v, 1, DRAWOP_OFFSET_X, 3 + notelen), op(v, 2, DRAWOP_OFFSET_X, 1 + int64_t(strlen(named))));
    EXPECT_EQ(op(v, 1, DRAWOP_LAYOUT_X), op(v, 2, DRAWOP_LAYOUT_X));
    // Drawn as the named character in the place of the mark.
    auto recs = texts(draw_rows(v, 1, 1));
    ASSERT_EQ(recs.size(), 1u);
    uint16_t u[2];
    code_mbtow(named, int64_t(strlen(named)), u, 2);
    EXPECT_EQ(recs[0].text, std::u16string(u"a") + char16_t(u[0]) + u"b");
}

TEST_F(DrawTest, TheWidthLookupFollowsItsSteps) {
    HVIEW v = doc("x");
    VIEWFONT* f = v->measurefont;
    FONTMETRICS* m = f->metrics;
    ASSERT_TRUE(m && f->handle);
    auto extent = [&](const std::string& s) {
        SIZE sz{};
        GetTextExtentPoint(v->hwnd, s.data(), int(s.size()), &sz);
        return sz.cx;
    };
    char e[4], pair[8], lone[8];
    code_wtomb1(0xE9, e);  // é: three bytes, (0x80 & 0x20) << 10 | ...
    const uint16_t smile[] = {0xD83D, 0xDE00};
    ASSERT_EQ(code_wtomb(smile, 2, pair, 8), 6);
    const uint16_t broken[] = {0xD83D, 0x00E9};  // a high surrogate followed by no low one
    ASSERT_EQ(code_wtomb(broken, 2, lone, 8), 6);
    SelectObject(v->hwnd, f->handle);
    const int before = int(h().measures().size());
    EXPECT_EQ(font_metrics_char_width(e, m, v->hwnd, f->handle), extent(std::string(e, 3)));
    EXPECT_EQ(font_metrics_char_width(pair, m, v->hwnd, f->handle), extent(std::string(pair, 6)));
    EXPECT_EQ(font_metrics_char_width(lone, m, v->hwnd, f->handle), extent(std::string(lone, 3)));
    EXPECT_GT(int(h().measures().size()), before);
    // Two-byte codes outside 0x8100-0x87FF take the full width and are never measured or kept.
    for (const char* k : {"漢", "亜", "あ"}) {
        std::string s = sjis(k);
        const unsigned c = uint8_t(s[0]) << 8 | uint8_t(s[1]);
        if (c >= 0x8100 && c <= 0x87FF) continue;
        EXPECT_EQ(font_metrics_char_width(s.c_str(), m, v->hwnd, f->handle), m->fullwidth) << k;
    }
    std::string other = "\x88\x40";  // the first code past the table
    EXPECT_EQ(font_metrics_char_width(other.c_str(), m, nullptr, nullptr), m->fullwidth);
    const auto measured = h().measures();
    EXPECT_EQ(std::count(measured.begin(), measured.end(), u"漢"), 0);
    // Inside the table: measured once, then the entry.
    std::string sym = "\x81\xA6";
    int32_t w = font_metrics_char_width(sym.c_str(), m, v->hwnd, f->handle);
    EXPECT_EQ(m->widths[FM_SJIS + 0xA6], w);
    EXPECT_EQ(font_metrics_char_width(sym.c_str(), m, nullptr, nullptr), w);
    EXPECT_EQ(font_metrics_char_width("A", nullptr, nullptr, nullptr), 8);

    // Fixed pitch measures nothing: single bytes and half-width katakana take half the full
    // width, the three-byte form the width of its code.
    VIEWFONT* fp = font_select(v, sjis("ＭＳ ゴシック").c_str(), 110, 0, VF_FIXEDPITCH);
    ASSERT_TRUE(fp && fp->metrics);
    FONTMETRICS* pm = fp->metrics;
    char acute[4];
    code_wtomb1(0x0301, acute);
    struct {
        std::string s;
        int32_t want;
    } fixed[] = {{"A", pm->fullwidth / 2}, {sjis("ｱ"), pm->fullwidth / 2}, {std::string(e, 3), pm->fullwidth},
                 {std::string(acute, 3), pm->fullwidth / 2}, {sjis("漢"), pm->fullwidth}, {"\t", pm->fullwidth / 2}};
    for (auto& c : fixed) EXPECT_EQ(font_metrics_char_width(c.s.c_str(), pm, nullptr, nullptr), c.want) << c.s;
    EXPECT_EQ(pm->widths['A' - 0x20], 0);
}

TEST_F(DrawTest, TextOutputMovesToTheBaselineOrGoesIntoTheCapture) {
    HVIEW v = doc("x");
    const uint16_t run[] = {'a', 0x6F22};
    v->rd.capture = text_new();
    EXPECT_EQ(draw_wtext(v, 0, 0, run, 2, nullptr), 0);
    v->rd.secondpass = 1;  // the bold pass adds nothing
    draw_wtext(v, 0, 0, run, 2, nullptr);
    v->rd.secondpass = 0;
    EXPECT_EQ(std::string(text_cstr(v->rd.capture), size_t(text_len(v->rd.capture))), sjis("a漢"));
    text_free(v->rd.capture);
    v->rd.capture = nullptr;

    win = v->hwnd;
    auto recs = texts(paintWith([&](HWND dc) {
        v->paintdc = dc;
        v->rd.ascent = v->measurefont->ascent + 4;  // a line whose ascent is taller than the font's
        draw_wtext(v, 0, 10, run, 2, nullptr);
        v->rd.noshift = 1;
        draw_wtext(v, 0, 10, run, 2, nullptr);
        v->rd.noshift = 0;
        v->rd.hiddenrun = 1;
        EXPECT_EQ(draw_wtext(v, 0, 10, run, 2, nullptr), 0);
        v->rd.hiddenrun = 0;
        v->rd.cellclip = CELLCLIP_HIDDEN;
        EXPECT_EQ(draw_wtext(v, 0, 10, run, 2, nullptr), 0);
        v->rd.cellclip = CELLCLIP_NONE;
        v->paintdc = nullptr;
    }));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_NEAR(recs[0].position.y - recs[1].position.y, -4.0, 0.01);  // 4 px further down (y upward)
}

// A control tag in the input method's unconfirmed text acts as a tag though the text's own tags
// have no such notation: it takes no room. Outside the composition its bytes are characters.
TEST_F(DrawTest, ATagInTheCompositionTakesNoRoom) {
    layout_set_tag_proc(nullptr);  // the text's style knows no control tags
    HVIEW v = doc("ab\x1F" "b\x1E" "cd\n");
    rows(v);
    const int64_t plain = op(v, 1, DRAWOP_OFFSET_X, 5);
    v->sysimestart = 2;
    v->sysimelen = 3;
    v->sysimebits = SYSIME_SHOWN;
    const int64_t composed = op(v, 1, DRAWOP_OFFSET_X, 5);
    EXPECT_EQ(composed, op(v, 1, DRAWOP_OFFSET_X, 2));
    EXPECT_GT(plain, composed);
    v->sysimestart = 0;  // a composition elsewhere leaves the tag's bytes alone
    v->sysimelen = 2;
    EXPECT_EQ(op(v, 1, DRAWOP_OFFSET_X, 5), plain);
    v->sysimebits = 0;
}

// In an icon mode a list item's lead is capped at the largest lead width, and a caption longer
// than the lead ends in "..." there; a short one is drawn whole.
TEST_F(DrawTest, ACappedListLeadEndsItsCaptionWithDots) {
    const std::string longer(60, 'w');
    HVIEW v = doc("short\n" + longer + "\n");
    v->kind = VIEWKIND_LIST;
    v->iconmode = 1;
    view_layout_reset(v);
    ASSERT_GE(rows(v), 2);
    EXPECT_LT(view_line(v, 1, 0)->tabx, draw_max_lead_width(v));
    EXPECT_EQ(view_line(v, 2, 0)->tabx, draw_max_lead_width(v));
    for (int64_t n : {1, 2}) {
        std::u16string drawn;
        double right = 0;
        for (const auto& r : texts(draw_rows(v, n, n))) {
            drawn += r.text;
            right = std::max(right, r.rect.x + r.rect.w);
        }
        const bool dots = !drawn.empty() && drawn.back() == u'\u2026';
        EXPECT_EQ(dots, n == 2) << n;
        if (n == 2) EXPECT_LE(right, draw_max_lead_width(v) + 1.0);
        EXPECT_EQ(v->rd.cellclip, CELLCLIP_NONE) << "the row's clip ends with it";
    }
}

TEST_F(DrawTest, SearchHighlightCompositionAndLeadWidth) {
    HVIEW v = doc("abcdefgh");
    v->cb.hlpos = 2;
    v->cb.hllen = 3;
    for (int64_t pos : {0, 1, 2, 4, 5, 8}) EXPECT_EQ(view_in_search_highlight(v, pos), pos >= 2 && pos < 5) << pos;
    v->cb.hllen = 0;
    EXPECT_EQ(view_in_search_highlight(v, 2), 0);

    const char* b = text_posptr(v->text, 0);
    v->sysimestart = 3;
    v->sysimelen = 2;
    EXPECT_EQ(view_in_composition(v, b + 3), 0);  // no composition shown
    v->sysimebits = SYSIME_SHOWN;
    for (int i : {2, 3, 4, 5}) EXPECT_EQ(view_in_composition(v, b + i), i == 3 || i == 4) << i;
    v->sysimebits = 0;

    EXPECT_EQ(draw_max_lead_width(v), 25 * v->halfwidth);
    EXPECT_EQ(view_icon_col_max(v), draw_max_lead_width(v));
    EXPECT_EQ(draw_max_lead_width(nullptr), 0);
}
