// Cells of ruled tables and the table commands, as (text before, command, text after) cases.
// In the texts "→" is a TAB and "@" the text cursor.
#include <gtest/gtest.h>

#include <string>

#include "base/chr.h"
#include "base/code.h"
#include "base/codeconv.h"
#include "base/mem.h"
#include "markup/rtable.h"
#include "markup/rtcell.h"
#include "rtfixture.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/undo.h"
#include "view/dizaro.h"

namespace {

using rtfix::internal;
using rtfix::shown;

class RtableCommand : public rtfix::TableView {
protected:
    std::string want(const std::string& u8) {
        HTEXT t = text_new();
        int64_t at = 0;
        std::string b = internal(u8, &at);
        text_setstr(t, b.c_str());
        text_setcur(t, at);
        std::string s = shown(t);
        text_free(t);
        return s;
    }
};

const char kFilled[] = "┌a→┬b→┬c→┐\n├d→┼e→┼f→┤\n└→┴→┴→┘\n";
const char kColumns[] = "┌→┬→┐\n│a→│b→│\n│c→│d→│\n└→┴→┘\n";

// Insert the table a dialog makes with 3 columns and 2 rows, fill its cells by TAB and typing,
// then undo the last typing.
TEST_F(RtableCommand, ASessionFillsTheCellsByTab) {
    load("@┌→┬→┬→┐\n├→┼→┼→┤\n└→┴→┴→┘\n");
    ASSERT_EQ(undo_new(v->text), 1);
    struct Step {
        uint32_t cmd;  // 0: type the text
        const char* typed;
        const char* after;
    } steps[] = {
        {RTC_AFTERTYPE, "", "┌@→┬→┬→┐\n├→┼→┼→┤\n└→┴→┴→┘\n"},
        {0, "a", "┌a@→┬→┬→┐\n├→┼→┼→┤\n└→┴→┴→┘\n"},
        {RTC_TAB, "", "┌a→┬@→┬→┐\n├→┼→┼→┤\n└→┴→┴→┘\n"},
        {0, "b", "┌a→┬b@→┬→┐\n├→┼→┼→┤\n└→┴→┴→┘\n"},
        {RTC_TAB, "", "┌a→┬b→┬@→┐\n├→┼→┼→┤\n└→┴→┴→┘\n"},
        {0, "c", "┌a→┬b→┬c@→┐\n├→┼→┼→┤\n└→┴→┴→┘\n"},
        {RTC_TAB, "", "┌a→┬b→┬c→┐@\n├→┼→┼→┤\n└→┴→┴→┘\n"},  // the closing cell
        {RTC_TAB, "", "┌a→┬b→┬c→┐\n├@→┼→┼→┤\n└→┴→┴→┘\n"},
        {0, "d", "┌a→┬b→┬c→┐\n├d@→┼→┼→┤\n└→┴→┴→┘\n"},
        {RTC_TAB, "", "┌a→┬b→┬c→┐\n├d→┼@→┼→┤\n└→┴→┴→┘\n"},
        {0, "e", "┌a→┬b→┬c→┐\n├d→┼e@→┼→┤\n└→┴→┴→┘\n"},
        {RTC_TAB, "", "┌a→┬b→┬c→┐\n├d→┼e→┼@→┤\n└→┴→┴→┘\n"},
        {0, "f", "┌a→┬b→┬c→┐\n├d→┼e→┼f@→┤\n└→┴→┴→┘\n"},
        {RTC_UNDO, "", "┌a→┬b→┬c→┐\n├d→┼e→┼@→┤\n└→┴→┴→┘\n"},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << ++n);
        if (s.cmd)
            EXPECT_EQ(rtable_command(v, s.cmd), 1);
        else {
            // Typing: one undo step, the cursor after it.
            undo_group(v->text, 0);
            ASSERT_EQ(text_insert(v->text, s.typed, 0), 1);
            undo_group(v->text, 1);
            text_skip(v->text, 1);
        }
        EXPECT_EQ(shown(v->text), want(s.after));
    }
}

struct Case {
    const char* before;
    uint32_t cmd;
    int result;
    const char* after;
};

TEST_F(RtableCommand, EditingCases) {
    const Case cases[] = {
        // TAB in the last cell of a row goes to cell 1 of the next line; in the last row of the
        // text it stays on that line.
        {"┌a→┬b→┬c→┐@\n├d→┼e→┼f→┤\n└→┴→┴→┘\n", RTC_TAB, 1, "┌a→┬b→┬c→┐\n├@d→┼e→┼f→┤\n└→┴→┴→┘\n"},
        {"┌a→┬→┐\n└→┴→┘@", RTC_TAB, 1, "┌a→┬→┐\n└@→┴→┘"},
        // Previous cell: from a cell's text start to the cell before; from cell 1 to the last
        // cell of the line above.
        {"┌a→┬b→┬c→┐\n├d→┼@e→┼f→┤\n└→┴→┴→┘\n", RTC_PREV, 1, "┌a→┬b→┬c→┐\n├@d→┼e→┼f→┤\n└→┴→┴→┘\n"},
        {"┌a→┬b→┬c→┐\n├@d→┼e→┼f→┤\n└→┴→┴→┘\n", RTC_PREV, 1, "┌a→┬b→┬c→┐@\n├d→┼e→┼f→┤\n└→┴→┴→┘\n"},
        // Backspace inside a cell text is no table command; at its start the cell joins the one
        // above.
        {"┌xy@z→┬→┐\n└→┴→┘\n", RTC_BS, 0, "┌xy@z→┬→┐\n└→┴→┘\n"},
        {"┌→┬→┐\n│a→│b→│\n│c→│@d→│\n└→┴→┘\n", RTC_BS, 1, "┌→┬→┐\n│a→│b@d→│\n│c→│→│\n└→┴→┘\n"},
        {"┌a→┬b→┬c→┐\n├d→┼@e→┼f→┤\n└→┴→┴→┘\n", RTC_BS, 1, "┌a→┬b→┬c→┐\n├d→┼@e→┼f→┤\n└→┴→┴→┘\n"},  // a junction
        // ... and a row left empty goes; an empty cell is filled from below instead.
        {"┌→┬→┐\n│a→│b→│\n│→│@d→│\n└→┴→┘\n", RTC_BS, 1, "┌→┬→┐\n│a→│b@d→│\n└→┴→┘\n"},
        {"┌→┬→┐\n│a→│b→│\n│@→│d→│\n│c→│→│\n└→┴→┘\n", RTC_BS, 1, "┌→┬→┐\n│a@→│b→│\n│c→│d→│\n└→┴→┘\n"},
        // With no text to join, BS takes an empty row away and BSS keeps it.
        {"┌a→┬→┐\n│→│@→│\n└→┴→┘\n", RTC_BS, 1, "┌a→┬@→┐\n└→┴→┘\n"},
        {"┌a→┬→┐\n│→│@→│\n└→┴→┘\n", RTC_BSS, 1, "┌a→┬→┐\n│→│@→│\n└→┴→┘\n"},
        // Backspace on the frame character of cell 1: nothing after a line break; in an indented
        // table the cursor steps onto the last leading TAB and leaves the rest to the editor.
        {"┌a→┬b→┬c→┐\n@├d→┼e→┼f→┤\n└→┴→┴→┘\n", RTC_BS, 1, "┌a→┬b→┬c→┐\n@├d→┼e→┼f→┤\n└→┴→┴→┘\n"},
        {"\t┌a→┬→┐\n\t@└→┴→┘\n", RTC_BS, 0, "\t┌a→┬→┐\n@\t└→┴→┘\n"},
        // DELETE on a frame character does nothing; at a cell's end it pulls the column up.
        {"┌a→@┬b→┬c→┐\n├d→┼e→┼f→┤\n└→┴→┴→┘\n", RTC_DELETE, 1, "┌a→@┬b→┬c→┐\n├d→┼e→┼f→┤\n└→┴→┴→┘\n"},
        {"┌→┬→┐\n│a@→│b→│\n│c→│d→│\n└→┴→┘\n", RTC_DELETE, 1, "┌→┬→┐\n│a@c→│b→│\n│→│d→│\n└→┴→┘\n"},
        // An empty cell on the way takes the text instead.
        {"┌b@→┬→┐\n│→│x→│\n│c→│→│\n│d→│→│\n└→┴→┘\n", RTC_DELETE, 1, "┌b@→┬→┐\n│c→│x→│\n│d→│→│\n└→┴→┘\n"},
        // DELETE before a rule line, or with no line after: the row goes when all its cells are
        // empty, else nothing happens.
        {"┌a→┬b→┬c→┐\n├d@→┼e→┼f→┤\n└→┴→┴→┘\n", RTC_DELETE, 1, "┌a→┬b→┬c→┐\n├d@→┼e→┼f→┤\n└→┴→┴→┘\n"},
        {"┌a→┬→┐\n├@→┼→┤\n└→┴→┘\n", RTC_DELETE, 1, "┌a→┬→┐\n└@→┴→┘\n"},
        {"┌a→┬→┐\n└@→┴→┘", RTC_DELETE, 1, "┌a→┬→┐\n@"},
        // LF splits the row: the new row takes the frame characters and the cell's text after
        // the cursor; inside the leading TABs it is no table command.
        {"┌a→┬@b→┬c→┐\n├d→┼e→┼f→┤\n└→┴→┴→┘\n", RTC_LF, 1,
         "┌a→┬→┬c→┐\n┌@→┬b→┬→┐\n├d→┼e→┼f→┤\n└→┴→┴→┘\n"},
        {"\t┌a→┬→┐\n@\t└→┴→┘\n", RTC_LF, 0, "\t┌a→┬→┐\n@\t└→┴→┘\n"},
        {"┌a→┬b→┐\n└@→┴→┘", RTC_LF, 1, "┌a→┬b→┐\n└→┴→┘\n└@→┴→┘"},
        // LFF moves only the cursor's column down: the other columns pull their cells back up.
        {"┌a→┬@b→┬c→┐\n├d→┼e→┼f→┤\n└→┴→┴→┘\n", RTC_LFF, 1,
         "┌a→┬→┬c→┐\n│→│@b→│→│\n├d→┼e→┼f→┤\n└→┴→┴→┘\n"},
        {"┌→┬→┐\n│@a→│b→│\n│c→│d→│\n└→┴→┘\n", RTC_LFF, 1, "┌→┬→┐\n│→│b→│\n│@a→│d→│\n│c→│→│\n└→┴→┘\n"},
        // The new row's frame characters: a down arm becomes a vertical of its weight, a
        // horizontal the cross.
        {"┌→┬→┐\n│a@→─→┏\n└→┴→┘\n", RTC_LFF, 1, "┌→┬→┐\n│a→─→┏\n│@→╳→┃\n└→┴→┘\n"},
        // Exchanges move the cursor to the moved text and leave the rest to the editor.
        {"┌@a→┬bb→┬c→┐\n├d→┼e→┼f→┤\n└→┴→┴→┘\n", RTC_SWAPRIGHT, 0, "┌bb→┬@a→┬c→┐\n├d→┼e→┼f→┤\n└→┴→┴→┘\n"},
        {"┌a→┬b→┬c→┐\n├d→┼e@→┼f→┤\n└→┴→┴→┘\n", RTC_SWAPUP, 0, "┌a→┬@e→┬c→┐\n├d→┼b→┼f→┤\n└→┴→┴→┘\n"},
        {"┌a→┬b→┬c→┐\n├@d→┼e→┼f→┤\n└→┴→┴→┘\n", RTC_SWAPLEFT, 0, "┌a→┬b→┬c→┐\n├@d→┼e→┼f→┤\n└→┴→┴→┘\n"},
        // Commands that are not the table's.
        {"┌a@→┬→┐\n└→┴→┘\n", 12345, 0, "┌a@→┬→┐\n└→┴→┘\n"},
        {"a@→b\n", RTC_TAB, 0, "a@→b\n"},  // cell 1 has no frame character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        SCOPED_TRACE(c.cmd);
        load(c.before);
        EXPECT_EQ(rtable_command(v, c.cmd), c.result);
        EXPECT_EQ(shown(v->text), want(c.after));
    }
}

TEST_F(RtableCommand, ActsOnlyInTableModeWithoutSelection) {
    load("┌a@→┬→┐\n└→┴→┘\n");
    v->selmode = 1;
    EXPECT_EQ(rtable_command(v, RTC_TAB), 0);
    EXPECT_EQ(rtable_command(v, RTC_INSERT), 0);
    text_setcur(v->text, 0);
    EXPECT_EQ(rtable_command(v, RTC_AFTERTYPE), 1);  // needs only the two switches
    EXPECT_EQ(text_getcur(v->text), 2);
    EXPECT_EQ(rtable_command(v, RTC_AFTERTYPE), 1);  // and answers 1 with nothing to skip
    EXPECT_EQ(text_getcur(v->text), 2);
    v->selmode = 0;
    v->boxframe = 0;
    EXPECT_EQ(rtable_command(v, RTC_AFTERTYPE), 0);
    EXPECT_EQ(rtable_command(v, RTC_TAB), 0);
    EXPECT_EQ(shown(v->text), want("┌@a→┬→┐\n└→┴→┘\n"));

    v->boxframe = 1;
    EXPECT_EQ(rtable_command(v, RTC_INSERT), 1);
    // The insert dialog does not run for a view without a window: nothing changed. (PROP runs
    // the cell dialog, which rtdialog_test.cpp answers on the live window layer.)
    EXPECT_EQ(shown(v->text), want("┌@a→┬→┐\n└→┴→┘\n"));
}

TEST_F(RtableCommand, CellRoutines) {
    load("\t\t┌ab→┬→┐\n");
    HTEXT t = v->text;
    const char* line = text_lineptrn(t, 1);
    EXPECT_EQ(rtable_column_of(t, line + 1), 0);  // inside the leading TABs
    EXPECT_EQ(rtable_column_of(t, line + 2), 1);
    EXPECT_EQ(rtable_column_of(t, line + 7), 2);
    EXPECT_EQ(rtable_column_of(t, line + 12), 3);  // the line's end
    EXPECT_EQ(rtable_cell_start(t, line, 1), line + 2);
    EXPECT_EQ(rtable_cell_start(t, line, 3), line + 10);
    EXPECT_EQ(rtable_cell_start(t, line, 0), nullptr);
    EXPECT_EQ(rtable_cell_start(t, line, 4), nullptr);
    text_setcur(t, 6);  // after "ab"
    EXPECT_EQ(rtable_cell_offset(t, 1), 4);
    EXPECT_EQ(rtable_cell_offset(t, 2), 0);

    // A line with no TAB after its indent is no row.
    load("\t┌ab\n");
    EXPECT_EQ(rtable_cell_start(v->text, text_lineptrn(v->text, 1), 1), nullptr);

    load("@\t├→┼\t\nnext\n");
    EXPECT_EQ(rtable_delete_empty_row(v->text), 1);
    EXPECT_EQ(shown(v->text), want("@next\n"));
    EXPECT_EQ(rtable_delete_empty_row(v->text), 0);
}

TEST(ListNumbers, FindTheLineByItsLeadingNumber) {
    chr_init();
    text_poolinit();
    HTEXT t = text_newstr("7\tseven\nx 3\n-2\tminus\n12\ttwelve\n");
    EXPECT_EQ(list_find_number(t, 12), 1);
    EXPECT_EQ(text_curline(t), 4);
    EXPECT_EQ(list_line_number(t), 12);
    EXPECT_EQ(list_find_number(t, -2), 1);
    EXPECT_EQ(text_curline(t), 3);
    EXPECT_EQ(list_find_number(t, 3), 0);  // not a leading number
    EXPECT_EQ(text_getcur(t), 0);
    EXPECT_EQ(list_find_number(t, 0), 0);
    text_free(t);
}

}  // namespace
