// Justification of a wrapped line of a page layout over its cell list.
#include <gtest/gtest.h>

#include "tests/view/layoutfixture.h"
#include "view/justify.h"

using namespace layouttest;

namespace {

struct Line {
    std::vector<int32_t> off, x;  // the cell list: one record per character and the line's end
    std::vector<int32_t> widths() const {
        std::vector<int32_t> w;
        for (size_t i = 0; i + 1 < x.size(); i++) w.push_back(x[i + 1] - x[i]);
        return w;
    }
};

}  // namespace

class JustifyTest : public LayoutTest {
protected:
    // Justifies the first len bytes of text as a wrapped line of a PDF-showing view at wrap px.
    Line justify(const std::string& text, size_t len, int32_t wrap, uint32_t opts = LBO_PUNCTIN, uint32_t flags = 0) {
        HVIEW v = view(text, wrap);
        v->showspdf = 1;
        v->breakopts = opts;
        std::string pad = text + std::string(10, '\0');
        Line in;
        int32_t x = 0;
        for (size_t i = 0; i < len;) {
            int n = std::max(1, text_chrlen(pad.data() + i));
            in.off.push_back(int32_t(i));
            in.x.push_back(x);
            x += (n == 1 ? kHalf : kFull) * 1000;
            i += size_t(n);
        }
        in.off.push_back(int32_t(len));
        in.x.push_back(x);
        HTEXT cells = text_new();
        text_setrecsize(cells, 8);
        for (size_t i = 0; i < in.x.size(); i++) {
            char r[8];
            mem_put32(r, uint32_t(in.off[i]));
            mem_put32(r + 4, uint32_t(in.x[i]));
            text_insert(cells, r, TI_BYTES | 8);
            text_gotoend(cells);
        }
        DISPLINE rec{};
        rec.len = len;
        rec.flags = DLF_HEAD | flags;
        WRAPSTATE ws{};
        ws.headpos = -1;
        ws.jcells = cells;
        layout_justify(v, text_physpos(v->text, 0), &rec, &ws);
        Line out;
        const char* b = text_cstr(cells);
        for (int64_t i = 0; i < text_len(cells) / 8; i++) {
            out.off.push_back(mem_get32(b + i * 8));
            out.x.push_back(mem_get32(b + i * 8 + 4));
        }
        text_free(cells);
        return out;
    }
};

TEST_F(JustifyTest, AShortLineWidensItsSpacesFirst) {
    // "ab cd efg" is 72 px; 4 px more go to the two spaces alone.
    Line l = justify("ab cd efg rest", 9, 76);
    std::vector<int32_t> w = l.widths();
    EXPECT_EQ(l.x.back(), 76000);
    EXPECT_EQ(w[2], 10000);
    EXPECT_EQ(w[5], 10000);
    EXPECT_EQ(w[0], 8000);
    // Much more than half a space each: the spaces stop at 150 percent, the characters take the rest.
    Line m = justify("ab cd efg rest", 9, 120);
    w = m.widths();
    EXPECT_EQ(m.x.back(), 120000);
    EXPECT_GE(w[2], 12000);
    EXPECT_GT(w[0], 8000);
    for (int32_t c : w) EXPECT_GE(c, 8000);
}

TEST_F(JustifyTest, ALongLineSqueezesSpacesNoLowerThanThreeQuarters) {
    Line l = justify("ab cd efg rest", 9, 68);
    std::vector<int32_t> w = l.widths();
    EXPECT_EQ(l.x.back(), 68000);
    EXPECT_EQ(w[2], 6000);
    EXPECT_EQ(w[5], 6000);
    Line m = justify("ab cd efg rest", 9, 60);  // more than the spaces can give
    w = m.widths();
    EXPECT_GE(w[2], 6000 - 1);
    EXPECT_GE(w[5], 6000 - 1);
    EXPECT_EQ(w[0], 8000);
    // Japanese text gives at its middle dots and brackets next.
    std::string jp = sjis("あい・うえ「お」かき") + "rest";
    Line j = justify(jp, sjis("あい・うえ「お」かき").size(), 9 * kFull);
    w = j.widths();
    EXPECT_EQ(j.x.back(), 9 * kFull * 1000);
    EXPECT_LT(w[2], kFull * 1000);  // the middle dot
    EXPECT_EQ(w[0], kFull * 1000);
}

TEST_F(JustifyTest, LinesThatKeepTheirNaturalSpacing) {
    struct Case {
        const char* what;
        std::string text;
        size_t len;
        int32_t wrap;
        uint32_t flags;
    } cases[] = {
        {"one cell", "a rest", 1, 40, 0},
        {"already full", "abcd rest", 4, 4 * kHalf, 0},
        {"the last line of a paragraph", "ab cd\nrest", 6, 80, DLF_EOL},
        {"the end of the text", "ab cd", 5, 80, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Line l = justify(c.text, c.len, c.wrap, LBO_PUNCTIN, c.flags);
        std::vector<int32_t> w = l.widths();
        for (size_t i = 0; i < w.size(); i++) EXPECT_EQ(w[i], (l.off[i + 1] - l.off[i] == 1 ? kHalf : kFull) * 1000);
    }
}

TEST_F(JustifyTest, AClosingSpaceOrFullStopOverhangs) {
    // The trailing space is not counted: the line fills the width up to its start.
    Line s = justify("ab cd ef rest", 9, 76);
    EXPECT_EQ(s.x[s.x.size() - 2], 76000);
    std::string jp = sjis("あいうえ。");
    Line p = justify(jp + "rest", jp.size(), 5 * kFull);
    EXPECT_EQ(p.x[p.x.size() - 2], 5 * kFull * 1000);  // 。 hangs past the width
    Line q = justify(jp + "rest", jp.size(), 5 * kFull, LBO_PUNCTIN | LBO_HANGPUNCT);
    EXPECT_EQ(q.x.back(), 5 * kFull * 1000);  // with hang-punct it is counted
}
