// The display-line table: lazy row access, positions to rows, the final row, hex rows, the
// short records of large documents and the colour runs of a row.
#include <gtest/gtest.h>

#include "tests/view/layoutfixture.h"

using namespace layouttest;

namespace {

std::string lines(int n) {
    std::string s;
    for (int i = 1; i <= n; i++) s += "line " + std::to_string(i) + "\n";
    return s;
}

}  // namespace

class DisplineTest : public LayoutTest {};

TEST_F(DisplineTest, AnEmptyTextHasOneVisibleRow) {
    HVIEW v = view("");
    ASSERT_EQ(all(v), 1);
    DISPLINE* r = view_line(v, 1, 0);
    EXPECT_EQ(r->pos, 0u);
    EXPECT_EQ(r->len, 0u);
    EXPECT_EQ(r->flags & (DLF_HEAD | DLF_HIDDEN), DLF_HEAD);
    EXPECT_EQ(r->height, kPitch);
    EXPECT_EQ(v->layout.shownrows, 1);
    EXPECT_TRUE(v->layoutstate & LS_END);
}

TEST_F(DisplineTest, RowsAreBuiltOnDemandInSteps) {
    HVIEW v = view(lines(300));
    EXPECT_EQ(view_line_total(v), 0);
    EXPECT_EQ(view_line(v, 0, 1), nullptr);
    EXPECT_EQ(view_line(v, 1, 0), nullptr);
    ASSERT_NE(view_line(v, 1, 1), nullptr);
    EXPECT_EQ(view_line_total(v), 50);
    EXPECT_EQ(view_line(v, 51, 0), nullptr);
    DISPLINE* r = view_line(v, 51, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(row(v, 51), "line 51\n");
    EXPECT_EQ(view_line_total(v), 100);
    EXPECT_EQ(layout_extend(v, 80), 0);  // built already
    EXPECT_EQ(layout_extend(v, 0), 100);
    EXPECT_EQ(all(v), 301);  // with the final empty row
    EXPECT_EQ(layout_extend(v, 0), 0);
    EXPECT_EQ(view_line(v, 302, 1), nullptr);
    EXPECT_EQ(layout_next_rec(v, view_line(v, 1, 0)), view_line(v, 2, 0));
    EXPECT_EQ(layout_prev_rec(v, view_line(v, 2, 0)), view_line(v, 1, 0));
    EXPECT_EQ(layout_prev_rec(v, view_line(v, 1, 0)), nullptr);
    EXPECT_EQ(layout_next_rec(v, view_line(v, 301, 0)), nullptr);
    EXPECT_EQ(v->layout.shownrows, 301);
    EXPECT_EQ(v->layout.shownlines, 300);
}

TEST_F(DisplineTest, TheFinalRowAfterALastLineBreak) {
    struct Case {
        const char* what;
        const char* text;
        int32_t kind;
        uint32_t hostkind;
        bool showlast;
        int rows;
        bool hidden;
    } cases[] = {
        {"document", "a\nb\n", 0, 0, false, 3, false},
        {"no last line break", "a\nb", 0, 0, false, 2, false},
        {"list", "a\nb\n", 25958, 0, false, 3, true},
        {"form host", "a\nb\n", 0, 890824, false, 3, true},
        {"list showing its last row", "a\nb\n", 25958, 0, true, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* v = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        v->unitscale = 1000;
        v->measurefont = &grid.f;
        v->linepitch = kPitch;
        v->kind = c.kind;
        v->hostkind = c.hostkind;
        v->showlast = c.showlast;
        v->text = doc(c.text);
        views.push_back(v);
        view_layout_reset(v);
        ASSERT_EQ(all(v), c.rows);
        DISPLINE* last = view_line(v, c.rows, 0);
        if (c.rows == 3) {
            EXPECT_EQ(last->len, 0u);
            EXPECT_EQ(last->pos, 4u);
            EXPECT_EQ(bool(last->flags & DLF_HIDDEN), c.hidden);
            EXPECT_EQ(last->height, kPitch);  // a hidden final row keeps its height
            EXPECT_EQ(v->layout.shownrows, c.hidden ? 2 : 3);
        } else {
            EXPECT_EQ(last->len, 1u);
        }
    }
}

TEST_F(DisplineTest, HexRowsAreSynthesisedFromARingOfFour) {
    for (int len : {32, 33}) {
        SCOPED_TRACE(len);
        HVIEW v = view(std::string(size_t(len), 'x'));
        v->hexbytes = 1;
        EXPECT_EQ(view_line_total(v), 3);
        DISPLINE* first = view_line(v, 1, 1);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->pos, 0u);
        EXPECT_EQ(first->len, 16u);
        EXPECT_EQ(view_line(v, 2, 1)->pos, 16u);
        DISPLINE* third = view_line(v, 3, 1);
        EXPECT_EQ(third->pos, 32u);
        EXPECT_EQ(third->len, uint64_t(len - 32));
        EXPECT_EQ(view_line(v, 4, 1), nullptr);
        EXPECT_NE(view_line(v, 2, 1), first);
        EXPECT_EQ(view_line(v, 1, 1), first);  // the fifth row made takes the first record again
        EXPECT_EQ(view_line_find(v, 17, 1), 2);
        EXPECT_EQ(view_line_find(v, len, 1), 3);
        EXPECT_EQ(view_line_find(v, len + 1, 1), 0);
        EXPECT_EQ(layout_build(v, 0, 1, 50), 0);
        EXPECT_EQ(v->layout.shownrows, 3);
    }
}

TEST_F(DisplineTest, PositionsFindTheirRowsAsALinearScanDoes) {
    std::string text = sjis("あいうえおかきくけこさしすせそ\r\n\r\nabc def ghi jkl mno pqr\nx\r\n");
    HVIEW full = view(text, 5 * kFull);
    line_rules(full);
    int64_t total = all(full);
    ASSERT_GT(total, 6);
    auto scan = [&](int64_t pos) -> int64_t {
        for (int64_t n = 1; n <= total; n++) {
            DISPLINE* r = view_line(full, n, 0);
            if (int64_t(r->pos) <= pos && pos < int64_t(r->pos + r->len)) return n;
        }
        return pos == int64_t(text.size()) ? total : 0;
    };
    HVIEW lazy = view(text, 5 * kFull);
    line_rules(lazy);
    for (int64_t pos = 0; pos <= int64_t(text.size()); pos++) {
        SCOPED_TRACE(pos);
        int64_t want = scan(pos);
        EXPECT_EQ(view_line_of_pos(lazy, pos), want);
        EXPECT_EQ(view_line_find(full, pos, 1), want);
        EXPECT_EQ(view_line_find(full, pos, 0), want);
    }
    EXPECT_EQ(view_line_of_pos(lazy, int64_t(text.size()) + 1), 0);
    EXPECT_EQ(view_line_of_pos(lazy, -1), 0);
    // The end of the last built row belongs to it only with flag 0.
    HVIEW part = view(lines(200));
    ASSERT_NE(view_line(part, 1, 1), nullptr);
    DISPLINE* last = view_line(part, view_line_total(part), 0);
    int64_t end = int64_t(last->pos + last->len);
    EXPECT_EQ(view_line_find(part, end, 1), 0);
    EXPECT_EQ(view_line_find(part, end, 0), view_line_total(part));
}

TEST_F(DisplineTest, CountMinusTwoMakesTheRowsOfTwoTextLines) {
    HVIEW v = view("aaaaaaaaaa\nbbbbbbbbbb\ncccc\n", 4 * kHalf);
    EXPECT_EQ(layout_build(v, 0, 1, -2), 6);
    EXPECT_EQ(row(v, 6), "bb\n");
    EXPECT_FALSE(v->layoutstate & LS_END);
    v->layingout = 1;  // a nested build inserts nothing
    EXPECT_EQ(layout_build(v, text_physpos(v->text, 22), 7, 50), 0);
    v->layingout = 0;
    EXPECT_EQ(view_line_total(v), 6);
}

TEST_F(DisplineTest, LargeDocumentsUseShortRecords) {
    std::string text;
    for (int i = 0; i < 120; i++) text += "row " + std::to_string(i) + "\r\n";
    HVIEW v = view("");
    text_free(v->text);
    v->text = doc(text);
    v->largedoc = 1;
    view_layout_reset(v);
    EXPECT_EQ(v->displines->recsize, DISPLINE_SHORT);
    ASSERT_EQ(all(v), 121);
    uint64_t pos = 0;
    for (int64_t n = 1; n <= 121; n++) {
        DISPLINE* r = view_line(v, n, 0);
        ASSERT_EQ(r->pos, pos) << n;
        pos += r->len;
    }
    EXPECT_EQ(pos, text.size());
}

TEST_F(DisplineTest, ClassifyCopiesTheRunsInsideTheRow) {
    HTEXT runs = text_new();
    text_setrecsize(runs, 32);
    auto add = [&](uint64_t start, uint64_t len, uint8_t color) {
        char e[32] = {};
        mem_put64(e, start);
        mem_put64(e + 8, len);
        e[16] = char(color);
        text_insert(runs, e, TI_BYTES | 32);
        text_gotoend(runs);
    };
    add(0, 4, 1);   // ends before the row
    add(6, 6, 2);   // starts before it, reaches into it
    add(12, 3, 3);  // inside
    add(20, 5, 4);  // starts at the row's end
    DISPLINE r{};
    r.pos = 110;
    r.len = 10;  // offsets 10..20 of a line starting at 100
    layout_line_classify(&r, 110, runs, 100);
    ASSERT_TRUE(r.flags & DLF_RUNS);
    ASSERT_NE(r.runs, nullptr);
    const char* b = static_cast<const char*>(r.runs);
    ASSERT_EQ(mem_get64(b + 8), 2u);
    EXPECT_EQ(mem_get64(b + 32), 0u);
    EXPECT_EQ(mem_get64(b + 40), 2u);
    EXPECT_EQ(b[48], 2);
    EXPECT_EQ(mem_get64(b + 64), 2u);
    EXPECT_EQ(mem_get64(b + 72), 3u);
    void* kept = r.runs;
    layout_line_classify(&r, 110, runs, 100);  // once per record
    EXPECT_EQ(r.runs, kept);
    HVIEW v = view("");
    layout_line_release(v, &r);
    EXPECT_EQ(r.runs, nullptr);
    text_free(runs);
}

namespace {

// Lines of 1 to 79 bytes, so that a view 200 px wide wraps some of them, to past bytes.
std::string varied_lines(size_t bytes) {
    std::string s;
    for (int i = 0; s.size() < bytes; i++) {
        s += "L" + std::to_string(i) + " ";
        s.append(size_t(i * 37 % 76), char('a' + i % 26));
        s += "\n";
    }
    return s;
}

struct Row {
    uint64_t pos, len;
    uint32_t flags;
    bool operator==(const Row&) const = default;
};

std::vector<Row> table(HVIEW v) {
    std::vector<Row> out;
    for (int64_t n = 1; n <= view_line_total(v); n++) {
        const DISPLINE* r = view_line(v, n, 0);
        out.push_back({r->pos, r->len, r->flags & (DLF_HEAD | DLF_EOL | DLF_HIDDEN)});
    }
    return out;
}

// The rows cover the text from 0 without a hole or an overlap; answers the skip rows met.
int skip_rows(HVIEW v) {
    uint64_t at = 0;
    int n = 0;
    for (int64_t k = 1; k <= view_line_total(v); k++) {
        const DISPLINE* r = view_line(v, k, 0);
        EXPECT_EQ(r->pos, at) << "row " << k;
        at = r->pos + r->len;
        if (is_unbuilt(r)) {
            EXPECT_TRUE(r->flags & DLF_HIDDEN);
            n++;
        }
    }
    return n;
}

}  // namespace

class SkipTest : public DisplineTest {
protected:
    const std::string text = varied_lines(size_t(LAYOUT_SKIP_BYTES) + (1 << 20));
    HVIEW large(int32_t wrap = 200) {
        HVIEW v = view(text, wrap);
        v->largedoc = 1;
        view_layout_reset(v);
        return v;
    }
    // The rows of an ordinary layout from the top, the oracle.
    std::vector<Row> oracle() {
        static std::vector<Row> rows;
        if (rows.empty()) {
            HVIEW o = large();
            all(o);
            rows = table(o);
        }
        return rows;
    }
    static int64_t find_skip_row(HVIEW v) {
        for (int64_t k = 1; k <= view_line_total(v); k++)
            if (is_unbuilt(view_line(v, k, 0))) return k;
        return 0;
    }
};

TEST_F(SkipTest, AJumpToTheEndLaysOutOnlyTheLinesNearIt) {
    HVIEW v = large();
    layout_extend(v, 0);
    ASSERT_EQ(layout_skip_to(v, int64_t(text.size())), 1);
    const int64_t n = view_line_of_pos(v, int64_t(text.size()));
    const std::vector<Row> want = oracle();
    ASSERT_GT(n, 0);
    EXPECT_EQ(skip_rows(v), 1);
    EXPECT_LT(view_line_total(v), int64_t(want.size()) / 10);
    EXPECT_TRUE(v->layoutstate & LS_END);
    // The rows after the skip row are the ordinary layout's last rows.
    const std::vector<Row> got = table(v);
    const size_t tail = got.size() - size_t(find_skip_row(v));
    ASSERT_GT(tail, 1000u);
    EXPECT_TRUE(std::equal(got.end() - tail, got.end(), want.end() - tail));
    EXPECT_EQ(got[size_t(n - 1)], want.back());
}

TEST_F(SkipTest, FillingTheSkipRowsGivesTheOrdinaryRowsAndMovesTheCaretWithThem) {
    for (int32_t wrap : {0, 200}) {
        SCOPED_TRACE(wrap);
        HVIEW v = large(wrap);
        HVIEW o = large(wrap);
        all(o);
        const std::vector<Row> want = table(o);
        layout_extend(v, 0);
        ASSERT_EQ(layout_skip_to(v, int64_t(text.size())), 1);
        v->caretdisp = int32_t(view_line_of_pos(v, int64_t(text.size())));
        v->toprow = v->caretdisp - 5;
        // The window's way up, step by step: each step lays out the skip row's end.
        int steps = 0;
        for (int64_t k; (k = find_skip_row(v)) && steps < 100; steps++) {
            const DISPLINE* r = view_line(v, k, 0);
            ASSERT_GE(layout_fill_unbuilt(v, k, int64_t(r->pos + r->len)), 0);
            ASSERT_EQ(skip_rows(v), find_skip_row(v) ? 1 : 0);
        }
        EXPECT_GT(steps, 4);
        EXPECT_EQ(table(v), want);
        EXPECT_EQ(v->caretdisp, int32_t(want.size()));
        EXPECT_EQ(v->toprow, int32_t(want.size()) - 5);
    }
}

TEST_F(SkipTest, APositionInsideASkipRowIsLaidOutAroundIt) {
    HVIEW v = large();
    const std::vector<Row> want = oracle();
    layout_extend(v, 0);
    ASSERT_EQ(layout_skip_to(v, int64_t(text.size())), 1);
    for (int64_t pos : {int64_t(text.size() / 2), int64_t(text.size() / 2) - 3, int64_t(1) << 20, int64_t(10000)}) {
        SCOPED_TRACE(pos);
        const int64_t n = view_line_of_pos(v, pos);
        ASSERT_GT(n, 0);
        const DISPLINE* r = view_line(v, n, 0);
        EXPECT_FALSE(is_unbuilt(r));
        // The same row as the ordinary layout's.
        auto it = std::find_if(want.begin(), want.end(), [&](const Row& w) { return int64_t(w.pos + w.len) > pos; });
        ASSERT_NE(it, want.end());
        EXPECT_EQ((Row{r->pos, r->len, r->flags & (DLF_HEAD | DLF_EOL | DLF_HIDDEN)}), *it);
        skip_rows(v);
    }
}

TEST_F(SkipTest, AnEditKeepsTheRowsCoveringTheText) {
    struct Case {
        const char* what;
        int64_t at;  // where "x\ny" goes, from the end when negative
    } cases[] = {{"in the rows at the end", -100}, {"inside the skip row", int64_t(2) << 20}, {"before it", 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW v = large();
        layout_extend(v, 0);
        ASSERT_EQ(layout_skip_to(v, int64_t(text.size())), 1);
        view_line_of_pos(v, int64_t(text.size()));
        const int64_t at = c.at < 0 ? int64_t(text.size()) + c.at : c.at;
        text_setcur(v->text, at);
        text_insert(v->text, "x\ny", TI_BYTES | 3);
        layout_replace_lines(v, at, 0, 3);
        skip_rows(v);
        const DISPLINE* last = view_line(v, view_line_total(v), 0);
        EXPECT_EQ(int64_t(last->pos + last->len), int64_t(text.size()) + 3);
        const int64_t n = view_line_of_pos(v, at + 2);
        ASSERT_GT(n, 0);
        EXPECT_EQ(row(v, n).substr(0, 1), "y");
    }
}

TEST_F(SkipTest, OnlyALongJumpInALargeDocumentSkips) {
    struct Case {
        const char* what;
        bool largedoc;
        int64_t to;
    } cases[] = {
        {"not a large document", false, int64_t(LAYOUT_SKIP_BYTES) + (1 << 19)},
        {"a short jump", true, int64_t(LAYOUT_SKIP_BYTES) - (1 << 19)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW v = view(text, 200);
        v->largedoc = c.largedoc;
        view_layout_reset(v);
        layout_extend(v, 0);
        EXPECT_EQ(layout_skip_to(v, c.to), 0);
        EXPECT_EQ(skip_rows(v), 0);
    }
}
