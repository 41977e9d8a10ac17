// Cells of ruled tables and the table commands. A row is one text line: TABs at its start indent
// the table and belong to no cell; cell 1 begins after them, cell n + 1 right after the n-th TAB
// that follows. A line is a row only when it holds a TAB after its leading TABs. A cell opens
// with its frame character and its text runs to the next TAB or the line end; a rule line holds
// nothing but TABs and frame characters.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Commands that rtable_command may take over (packed identifiers).
enum : uint32_t {
    RTC_AFTERTYPE = 15791240,  // after typed text: step over a frame character
    RTC_INSERT = 33642005,     // the insert-table dialog
    RTC_TAB = 25958,           // next cell
    RTC_PREV = 934493,         // previous cell
    RTC_PROP = 770380,         // the cell-property dialog
    RTC_UNDO = 998079,         // undo one step and stay in the cell
    RTC_SWAPLEFT = 5288160,    // exchange the cell's text with its neighbour
    RTC_SWAPRIGHT = 5288166,
    RTC_SWAPUP = 190374100,
    RTC_SWAPDOWN = 190373486,
    RTC_DELETE = 250829861,    // at a cell's end: pull the cell below up into it
    RTC_BS = 91,               // at a cell's start: join the cell onto the one above
    RTC_BSS = 3295,            // the same, keeping rows that become empty
    RTC_LF = 438,              // split the row at the cursor
    RTC_LFF = 15774,           // split the cell, moving only its column down
};

// The cell number of the position p (a pointer into t): 0 inside the leading TABs, else 1 + the
// TABs between their end and p.
int rtable_column_of(HTEXT t, const char* p);
// The start of cell n (its frame character) of the line at line, or null: n below 1, a line
// that is no row, or fewer than n cells.
const char* rtable_cell_start(HTEXT t, const char* line, int n);
// Moves the text cursor to cell n of its line, past the frame character there, and with to_end
// set past the cell text too; a missing cell leaves the cursor. The caret follows in every case.
void rtable_goto_cell(HVIEW v, int n, int to_end);
// Moves the cursor past a frame character at the cursor: its length, or 0.
int rtable_skip_frame(HTEXT t);
// The cursor's distance from the start of cell n of its line when it lies after it, else 0.
int64_t rtable_cell_offset(HTEXT t, int n);
// Deletes the cursor's line with its line break when, after its leading TABs, it holds only TABs
// and frame characters (or nothing): 1; else 0 and nothing changes.
int rtable_delete_empty_row(HTEXT t);
// When cell n of the cursor's line opens with a frame character without a right arm: moves the
// cursor past it, pulls the cells below up (DELETE) and returns 1; else 0.
int rtable_pull_cell(HVIEW v, int n);
// 1 when the view handled the command (the caller skips its own action), else 0. Acts only in
// ruled-table mode with box frames on and no selection (the after-typing command needs only the
// two switches).
int rtable_command(HVIEW v, uint32_t cmd);

// Lists whose lines begin with numbers: moves the cursor to the first line whose leading decimal
// number equals value (1), or rewinds it (0).
int list_find_number(HTEXT list, int64_t value);
// The leading decimal number of the cursor's line (0 when there is none).
int64_t list_line_number(HTEXT t);

// One text line as the table routines read it.
struct RTROW {
    int64_t start = -1;  // logical line start
    int64_t n = 0;       // bytes before the line break
    int64_t lead = 0;    // leading TABs
    std::string b;       // the bytes, then NULs so that stepping a character never leaves them
};
// The line that holds the logical position; false outside the text.
bool rtable_row_at(HTEXT t, int64_t pos, RTROW* r);
// Offset of cell n (from 1) in the row, or -1.
int64_t rtable_row_cell(const RTROW& r, int n);
