// Line weights of ruled tables as (text before, rewrite, text after) cases.
#include "markup/rtweight.h"

#include <gtest/gtest.h>

#include <string>

#include "markup/rtcell.h"
#include "rtfixture.h"
#include "text/textstr.h"
#include "text/undo.h"

namespace {

using rtfix::normal;
using rtfix::shown;

class RtableWeight : public rtfix::TableView {};

enum Op { VERT, HORZ };

struct Case {
    const char* before;
    Op op;
    int cell;
    uint32_t weight;
    int target;
    const char* after;
};

const char kStd[] = "┌→┬→┬→┐\n├→┼→┼→┤\n├→┼→┼→┤\n└→┴→┴→┘\n";

TEST_F(RtableWeight, RewriteCases) {
    const Case cases[] = {
        // A heavy first column down the standard table; the bottom line's └ ends the run, and
        // the cursor comes back to where it started, past the frame.
        {"┌→┬→┬→┐\n├@→┼→┼→┤\n├→┼→┼→┤\n└→┴→┴→┘\n\n┌→┐\n", VERT, 1, RTW_VHEAVY, RTW_RUN,
         "┎→┬→┬→┐\n┠@→┼→┼→┤\n┠→┼→┼→┤\n┖→┴→┴→┘\n\n┌→┐\n"},
        // The last column, from its bottom line.
        {"┌→┬→┬→┐\n├→┼→┼→┤\n└→┴→┴→┘@\n", VERT, 4, RTW_VHEAVY, RTW_RUN, "┌→┬→┬→┒\n├→┼→┼→┨\n└→┴→┴→┚@\n"},
        // Target 2: only the cursor's line.
        {"┌→┬→┬→┐\n├→┼@→┼→┤\n├→┼→┼→┤\n└→┴→┴→┘\n", VERT, 2, RTW_VHEAVY, RTW_LINE,
         "┌→┬→┬→┐\n├→╂@→┼→┤\n├→┼→┼→┤\n└→┴→┴→┘\n"},
        // Target 1: the cursor's row, from its top rule down to the next.
        {"┌→┬→┐\n│a→│b→│\n├→┼→┤\n│c→│@d→│\n└→┴→┘\n", VERT, 2, RTW_VHEAVY, RTW_CELL,
         "┌→┬→┐\n│a→│b→│\n├→╂→┤\n│c→┃@d→│\n└→┸→┘\n"},
        // No vertical: │ holds the cell's place as ╳; the run's top and bottom lose the arm too.
        {"┌→┬→┐\n│@a→│b→│\n│c→│d→│\n└→┴→┘\n", VERT, 1, RTW_VNONE, RTW_RUN, "─→┬→┐\n╳@a→│b→│\n╳c→│d→│\n─→┴→┘\n"},
        {"┌→┬→┐\n│a→│@b→│\n└→┴→┘\n", VERT, 2, RTW_VNONE, RTW_RUN, "┌→─→┐\n│a→╳@b→│\n└→─→┘\n"},
        // One cell of a heavy table loses its right vertical: the tee above it keeps no down arm.
        {"┏→┳→┓\n┣→╋→┫@\n┃a→┃b→┃\n┗→┻→┛\n", VERT, 3, RTW_VNONE, RTW_CELL, "┏→┳→┓\n┣→╋→┛@\n┃a→┃b→╳\n┗→┻→━\n"},
        // Tables of horizontals only (styles 7 to 10) get corners and tees by line and column.
        {"━@→━→━\n─→─→─\n━→━→━\n", VERT, 1, RTW_VHEAVY, RTW_RUN, "┏@→━→━\n┠→─→─\n┗→━→━\n"},
        {"━→━@→━\n─→─→─\n━→━→━\n", VERT, 2, RTW_VLIGHT, RTW_RUN, "━→┯@→━\n─→┼→─\n━→┷→━\n"},
        {"━→━→━@\n─→─→─\n━→━→━\n", VERT, 3, RTW_VHEAVY, RTW_RUN, "━→━→┓@\n─→─→┨\n━→━→┛\n"},
        // Indented tables: the leading TABs belong to no cell.
        {"→→┌→┬→┐\n→→├@→┼→┤\n→→└→┴→┘\n", VERT, 1, RTW_VHEAVY, RTW_RUN, "→→┎→┬→┐\n→→┠@→┼→┤\n→→┖→┴→┘\n"},
        // A heavy top border from cell 1; none keeps a first cell's outer corner.
        {"┌@→┬→┬→┐\n└→┴→┴→┘\n", HORZ, 1, RTW_HHEAVY, RTW_RUN, "┍@→┯→┯→┑\n└→┴→┴→┘\n"},
        {"┌→┬→┬→┐\n└@→┴→┴→┘\n", HORZ, 1, RTW_HNONE, RTW_RUN, "┌→┬→┬→┐\n└@→└→└→│\n"},
        // A middle rule: none clears it across; from cell 3 the run starts at its ├.
        {"┌→┬→┬→┐\n├→┼→┼@→┤\n└→┴→┴→┘\n", HORZ, 3, RTW_HNONE, RTW_RUN, "┌→┬→┬→┐\n│@→│→│→│\n└→┴→┴→┘\n"},
        {"┌→┬→┬→┐\n├→┼→┼@→┤\n└→┴→┴→┘\n", HORZ, 3, RTW_HHEAVY, RTW_RUN, "┌→┬→┬→┐\n┝@→┿→┿→┥\n└→┴→┴→┘\n"},
        // Target 1: one cell's top and the next frame, which closes it.
        {"┌→┬→┬→┐\n├→┼@→┼→┤\n└→┴→┴→┘\n", HORZ, 2, RTW_HHEAVY, RTW_CELL, "┌→┬→┬→┐\n├→┿@→┿→┤\n└→┴→┴→┘\n"},
        {"┌→┬→┐\n│a→│@b→│\n└→┴→┘\n", HORZ, 2, RTW_HLIGHT, RTW_CELL, "┌→┬→┐\n│a→├@b→┤\n└→┴→┘\n"},
        // A text row of │: from a cell without a right arm the run goes left to cell 1, and a
        // closing │ becomes ┤.
        {"┌→┬→┐\n│a→│@b→│\n└→┴→┘\n", HORZ, 2, RTW_HLIGHT, RTW_RUN, "┌→┬→┐\n├@a→┼b→┤\n└→┴→┘\n"},
        // Weights of the other direction, no request and a line without the cell change nothing.
        {"┌→┬→┐\n├@→┼→┤\n└→┴→┘\n", VERT, 1, RTW_HHEAVY, RTW_RUN, "┌→┬→┐\n├@→┼→┤\n└→┴→┘\n"},
        {"┌→┬→┐\n├@→┼→┤\n└→┴→┘\n", HORZ, 1, RTW_VHEAVY, RTW_RUN, "┌→┬→┐\n├@→┼→┤\n└→┴→┘\n"},
        {"┌→┬→┐\n├@→┼→┤\n└→┴→┘\n", VERT, 1, 0, RTW_RUN, "┌→┬→┐\n├@→┼→┤\n└→┴→┘\n"},
        {"┌→┬→┐\n├@→┼→┤\n└→┴→┘\n", VERT, 7, RTW_VHEAVY, RTW_RUN, "┌→┬→┐\n├@→┼→┤\n└→┴→┘\n"},
        {"plain@ text\n", HORZ, 1, RTW_HHEAVY, RTW_RUN, "plain@ text\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << ++n << ": " << c.before);
        load(c.before);
        if (c.op == VERT)
            rtable_set_vertical(v, c.cell, c.weight, c.target);
        else
            rtable_set_horizontal(t(), c.cell, c.weight, uint32_t(c.target) | 0x300);  // high bits ignored
        EXPECT_EQ(shown(t()), normal(c.after));
    }
}

// Light verticals on a table of light lines: column 1 rewrites nothing; column 2 rewrites only
// the bottom ┴, with itself. Each rewrite is one delete and one insert in the undo log.
TEST_F(RtableWeight, LightOnLightRewritesOnlyWhatTheTableSays) {
    for (int col : {1, 2}) {
        SCOPED_TRACE(col);
        load(kStd);
        ASSERT_EQ(undo_new(t()), 1);
        const uint32_t before = t()->undo->nrecs;
        rtable_set_vertical(v, col, RTW_VLIGHT, RTW_RUN);
        EXPECT_EQ(shown(t(), false), normal(kStd));
        EXPECT_EQ(t()->undo->nrecs - before, col == 1 ? 0u : 2u);
    }
}

// Light, heavy and back to light give the original table, for every column and row line.
TEST_F(RtableWeight, RoundTripsGiveTheOriginal) {
    // Rows of text have no top rule: a horizontal weight adds one, so they take verticals only.
    const struct {
        const char* tb;
        bool rules;
    } tables[] = {{kStd, true}, {"┌→┬→┐\n│a→│b→│\n├→┼→┤\n│c→│d→│\n└→┴→┘\n", false}, {"→┌→┬→┐\n→├→┼→┤\n→└→┴→┘\n", true}};
    for (auto [tb, rules] : tables) {
        for (int col = 1; col <= 4; col++) {
            for (int line = 1; line <= 3; line++) {
                SCOPED_TRACE(testing::Message() << tb << " column " << col << " line " << line);
                load(tb);
                text_gotoline(t(), line);
                if (rtable_cell_pos(t(), text_getcur(t()), col) < 0) continue;
                text_setcur(t(), rtable_cell_pos(t(), text_getcur(t()), col));
                rtable_set_vertical(v, col, RTW_VHEAVY, RTW_RUN);
                EXPECT_NE(shown(t(), false), normal(tb));
                rtable_set_vertical(v, col, RTW_VLIGHT, RTW_RUN);
                EXPECT_EQ(shown(t(), false), normal(tb));
                // From a row's closing frame a top rule is added over the line end.
                if (!rules || rtable_cell_pos(t(), text_getcur(t()), col + 1) < 0) continue;
                rtable_set_horizontal(t(), col, RTW_HHEAVY, RTW_RUN);
                EXPECT_NE(shown(t(), false), normal(tb));
                rtable_set_horizontal(t(), col, RTW_HLIGHT, RTW_RUN);
                EXPECT_EQ(shown(t(), false), normal(tb));
            }
        }
    }
}

TEST_F(RtableWeight, FindTopAndCornerLines) {
    const char kT[] = "x\n┌a→┬b→┐\n│c→│d→│\n├e→┼f→┤\n│g→│h→│\n└→┴→┘\n";
    struct {
        int line, col, mode, result, want_line;
    } cases[] = {
        {5, 2, 0, 1, 2},  // the table's first line
        {5, 2, 1, 1, 4},  // the row's top rule
        {4, 1, 1, 1, 4},  // a rule line is its own row's top
        {3, 2, 0, 1, 2},
        {2, 2, 1, 1, 2},
        {3, 1, 0, 1, 2},  // the line above the table is no row and ends the search
        {1, 1, 0, 0, 1},  // a line that is no row has no cell
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << " col " << c.col << " mode " << c.mode);
        load(kT);
        text_gotoline(t(), c.line);
        int64_t s = rtable_cell_pos(t(), text_getcur(t()), c.col);
        text_setcur(t(), s >= 0 ? s + 2 : text_getcur(t()));
        EXPECT_EQ(rtable_find_top(t(), c.mode), c.result);
        EXPECT_EQ(text_curline(t()), c.want_line);
        if (c.result) {
            EXPECT_EQ(text_getcur(t()), rtable_cell_pos(t(), text_getcur(t()), c.col));
        }
    }
    // Inside the leading TABs there is no cell: 0, the cursor stays.
    load("→┌→┐\n→└→┘\n");
    text_gotoline(t(), 2);
    const int64_t at = text_getcur(t());
    EXPECT_EQ(rtable_find_top(t(), 0), 0);
    EXPECT_EQ(text_getcur(t()), at);

    // Corner lines: a corner right after a TAB; cell 1's frame is not looked at.
    struct {
        const char* line;
        int corner;
    } lines[] = {{"┌→┬→┐", 1}, {"├→┼→┤", 0}, {"└→┴→┘", 1}, {"┌a→│b", 0}, {"→┌→│", 0}, {"│→┎x→│", 1}, {"a→┚", 1}, {"", 0}};
    for (auto& l : lines) {
        load(l.line);
        EXPECT_EQ(rtable_line_has_corner(t(), text_posptr(t(), 0)), l.corner) << l.line;
    }
    EXPECT_EQ(rtable_line_has_corner(t(), nullptr), 0);
}

// Random rows of frame characters, TABs and letters under random rewrites: the lines stay, every
// character that is no frame character stays where it was, and the cursor ends on its line.
TEST_F(RtableWeight, RandomTablesKeepTheirLinesAndText) {
    const char* pieces[] = {"─", "│", "┌", "┐", "┘", "└", "├", "┬", "┤", "┴", "┼", "━", "┃", "┏",
                            "┓", "┛", "┗", "┣", "┳", "┫", "┻", "╋", "┠", "┯", "┨", "┷", "┿", "┝",
                            "┰", "┥", "┸", "╂", "┍", "┎", "┑", "┒", "┕", "┖", "┙", "┚", "╳", "→",
                            "→", "→", "a", "漢", "\n"};
    const uint32_t weights[] = {RTW_VNONE, RTW_VLIGHT, RTW_VHEAVY, RTW_HNONE, RTW_HLIGHT, RTW_HHEAVY, 0, 77};
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    // The text without its frame characters, line by line.
    auto skeleton = [](HTEXT t) {
        std::string s = shown(t, false), out;
        for (size_t i = 0; i < s.size();) {
            int n = 0;
            if (rtable_glyph(s.c_str() + i, &n) && n) {
                out += '#';
                i += size_t(n);
            } else {
                out += s[i++];
            }
        }
        return out;
    };
    for (int round = 0; round < 400; round++) {
        std::string u;
        for (int k = 0, len = 5 + int(next(40)); k < len; k++) u += pieces[next(sizeof pieces / sizeof pieces[0])];
        load(u);
        text_setcur(t(), int64_t(next(uint32_t(text_len(t()) + 1))));
        text_setcur(t(), text_bol(t(), text_getcur(t())));
        const int64_t lines = text_linecount(t()), line = text_curline(t());
        const std::string before = skeleton(t());
        for (int op = 0; op < 4; op++) {
            const uint32_t w = weights[next(8)];
            const int cell = int(next(6)), target = int(next(4));
            if (next(2))
                rtable_set_vertical(v, cell, w, target);
            else
                rtable_set_horizontal(t(), cell, w, uint32_t(target));
            if (next(3) == 0) rtable_find_top(t(), int(next(2)));
            else text_gotoline(t(), line);
        }
        SCOPED_TRACE(u);
        EXPECT_EQ(text_linecount(t()), lines);
        EXPECT_EQ(skeleton(t()), before);
    }
}

TEST(RtableGlyph, CodesOfTheFrameCharacters) {
    int n = 0;
    EXPECT_EQ(rtable_glyph("┌", &n), 0x84A1u);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(rtable_glyph("┍", &n), 0x807295u);
    EXPECT_EQ(rtable_glyph("╳", &n), 0x8072FBu);
    EXPECT_EQ(rtable_glyph("a", &n), 0u);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(rtable_glyph(nullptr, &n), 0u);
}

}  // namespace
