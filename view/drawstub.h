// STAND-IN for the line renderer's measuring side, which the layout calls. It measures a row as
// the sum of the character widths of the view's measuring font (chr_width) at the view's line
// pitch, moves its wrap position by the line-break rules when the view has the line-rules bit, and
// keeps Latin words together in the word-wrap modes 1 to 3. It draws nothing. The line renderer
// replaces this file whole; the layout's tests run against both.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagWND;
typedef tagWND* HDC;
struct DISPLINE;

// Operations of draw_line.
enum : int {
    DRAWOP_WRAP = 0,      // length of the row that fits from the position; arg: cell list or 0
    DRAWOP_OFFSET_X = 1,  // x (px) at the byte offset arg of the row
    DRAWOP_CELLS = 6,     // fills the cell list arg for the record's row
    DRAWOP_LAYOUT_X = 8,  // the row's layout x
    DRAWOP_LINEINFO = 12, // height, ascent and top gap of the record's row into the view
};

// Bits of the view's renderer state word (rstate).
enum : uint32_t {
    RS_STATE4 = 0x10,       // copied into the row as DLF_RSTATE
    RS_CONSTRUCT = 0x30,    // two-bit construct state
    RS_CONSTRUCT_SHIFT = 4,
    RS_LINEINFO = 0x40,     // the row's metrics come from LINEINFO
    RS_BREAK = 0x100,       // the row ended at a line break
    RS_ROWBIT = 0x200,      // copied into the row's kind bits
    RS_CARRY = 0x1C00,      // inline carry; bits 10-11 take the style2 bits
    RS_CARRY_SHIFT = 10,
};

// A cell list: a text of 4-byte records. WRAP and CELLS append the x (view units) of every cell
// start of the row (the row start, and after each TAB, or "|" in alignment mode 4), then the x of
// the row's end.
HTEXT layout_new_cell_list();

// By operation, for the row that starts at physical position phys of the view's text whose text
// line starts at linestart. WRAP leaves the row's height, ascent and top gap, a pending inline tag
// with its two parameter bytes and the state bits in the view.
int64_t draw_line(HVIEW v, int64_t phys, int64_t linestart, int op, int64_t row, const DISPLINE* rec, intptr_t arg);
// The view's device context, nested; released when the count returns to 0.
HDC draw_get_dc(HVIEW v);
void draw_release_dc(HVIEW v);
// 0 when a break at the physical position end of the view's text is allowed; in the word-wrap modes
// 1 to 3 a break inside a word of letters and digits is not: then the length of that word's part
// before end, counted back from end but not before start.
int64_t draw_word_test(HVIEW v, HTEXT t, const char* start, int64_t end, int64_t linestart);
