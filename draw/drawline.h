// The line renderer draw_line, measuring side: the operations the layout runs on one display
// line. They measure through the view's measuring font (its metrics' per-character widths, in
// view units) with the character spacing, TAB stops and column cells, inline tags as the tag
// recogniser reports them (hidden ones take no room in a view that interprets markup), ruby
// groups (a base and its reading kept together, as wide as the wider of the two), the
// line-break rules of views with the line-rules bit and the justification of page layouts.
//
// Units: inside a row x counts in view units from the start of the row's text (after margin,
// number column and indent). OFFSET_X and LAYOUT_X answer pixels on screen (device units when
// printing): x / unit scale, which is what the layout stores in its 16-bit fields; the caret
// adds the text start and goes through view_dev_to_screen.
// Every scan stays within the bytes of the row's piece of text (never across the text's gap or
// past the buffer), whatever the line holds.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;
struct DRAWSTATE;
struct WRAPSEG;

// Operations of draw_line.
enum : int {
    DRAWOP_WRAP = 0,      // length of the row that fits from the position; arg: cell list or 0
    DRAWOP_OFFSET_X = 1,  // x (px) at the byte offset arg of the row
    DRAWOP_HIT = 2,
    DRAWOP_DRAW = 3,
    DRAWOP_FIRST_AT_X = 4,
    DRAWOP_CELLS = 6,     // fills the cell list arg for the record's row
    DRAWOP_LAYOUT_X = 8,  // the row's laid-out width (px): the x of its end
    DRAWOP_MARKS = 9,
    DRAWOP_PREPASS = 10,
    DRAWOP_OVERDRAW = 11,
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
    RS_CARRY = 0x1C00,      // inline carry: bits 10-11 take the style2 bits, bit 12 goes with them
    RS_CARRY_SHIFT = 10,
};

// Kinds of list-item heads (draw_list_head).
enum : uint32_t { LISTHEAD_BULLET = 1, LISTHEAD_ITEM = 2 };

// By operation, for the row that starts at physical position phys of the view's text whose text
// line starts at linestart (-1: unknown, taken as phys). WRAP appends to the cell list arg the x
// (view units) of the row's start, of every cell start (after a TAB, or "|" in alignment mode 4)
// and of the row's end; it leaves the row's height, ascent and top gap, a pending inline tag with
// its two parameter bytes and the state bits in the view. A row is at least one character long
// and at most 2^31 - 1 bytes and 2^31 - 1 view units wide. OFFSET_X leaves the width (px) of the
// character at the offset in the view's measurew. The drawing operations answer 0.
int64_t draw_line(HVIEW v, int64_t phys, int64_t linestart, int op, int64_t row, const DISPLINE* rec, intptr_t arg);

// 0 when a break at the physical position end of the view's text is allowed; in the word-wrap modes
// 1 to 3 a break inside a word of letters and digits is not: then the length of that word's part
// before end, counted back from end but not before start.
int64_t draw_word_test(HVIEW v, HTEXT t, const char* start, int64_t end, int64_t linestart);
// The kind of the inline tag at physical position pos as the renderer sees tags (only in a text
// with a compiled style, outside large-document mode), 0 for none; its length (within the
// position's piece of text) into *len and its two parameter bytes into params (may be null).
// ds and flags are not read.
uint32_t draw_tag_at(HVIEW v, int64_t pos, int64_t* len, uint8_t* params, DRAWSTATE* ds, uint32_t flags);
// The ruby segment of ds whose reading begins at linestart + len (segment offsets count from
// base), or null; *wider (may be null) gets how much wider (view units) the reading, at the view's
// reading size, is than its base, 0 when it is not wider.
const WRAPSEG* draw_ruby_group(HVIEW v, int64_t base, int64_t linestart, int64_t len, const DRAWSTATE* ds, int64_t* wider);
// The kind of list-item head at the start of the line at physical position lineoff: a bullet
// ("・", "●", "○", "■", "□", "◆", "◇", "-", "*" or "+" followed by a blank) or "\item" in a
// view that shows TeX commands; 0 for none. *headlen (may be null) gets the head's bytes with its
// blank; rec (may be null) gets the kind.
uint32_t draw_list_head(HVIEW v, int64_t lineoff, int64_t* headlen, DRAWSTATE* rec);
