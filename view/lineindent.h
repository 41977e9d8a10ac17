// Line heads: what stands at the start of a text line (leading TABs, a table row's separators,
// an item's label and its separator, a list-item head, a fenced diagram block of a J-text
// document, a blank line), Enter that continues an item's indentation, and the line-head
// commands (heading marks, indent, bullets, numbers, indent levels) on the caret line or on
// every line of a selection.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DRAWSTATE;

// Commands taken by layout_auto_indent.
enum : uint32_t {
    LHC_ENTER = 438,
    LHC_HEADING1 = 20800,     // .. 20805: the paragraph-head pattern of level 1 to 6
    LHC_TAB = 29553413,       // a TAB at the line start
    LHC_BULLET = 90844976,    // head "・"
    LHC_NUMBER = 90858145,    // head "1.", the next line "2." ...
    LHC_SPACETAB = 90849784,  // head "　" and a TAB
    LHC_INDENT0 = 1183631823, // .. 1183631829: exactly 0 to 6 leading TABs
};

// Analyses the text line that starts at p (a pointer into the view's text buffer) into the
// line-head fields of ds (cleared by the caller; may be null). 1 when the line has column
// separators (a table row, whether or not the view aligns columns), else 0.
int layout_line_indent(HVIEW v, const char* p, DRAWSTATE* ds);
// Enter and the line-head commands on the view's text; 1 when handled, 0 when the caller does
// its ordinary work (the view does no auto-indent, another command, an ordinary Enter).
int layout_auto_indent(HVIEW v, uint32_t cmd);
// Applies one line-head command to the line of the text cursor. work is the head to put: it is
// incremented after a bullet or number head, so that the next line gets the next number.
void layout_line_head_command(HVIEW v, uint32_t cmd, HTEXT work);

// Inserts n TABs at the cursor, which ends behind them; 0.
int text_addtabs(HTEXT t, int n);
// Replaces the first run of decimal digits by its value plus one ("9" gives "10"); 1, or 0 when
// the text holds no digit.
int text_incnumber(HTEXT t);
