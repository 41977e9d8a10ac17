// The line renderer draw_line, measuring side: the operations the layout runs on one display
// line. They measure through the view's measuring font (its metrics' per-character widths, in
// view units) with the character spacing, TAB stops and column cells, inline tags as the tag
// recogniser reports them (hidden ones take no room in a view that interprets markup), ruby
// groups (a base and its reading kept together, as wide as the wider of the two), the
// line-break rules of views with the line-rules bit and the justification of page layouts.
//
// Units: inside a row x counts in view units from the start of the row's text (after margin,
// number column and indent); OFFSET_X, HIT and FIRST_AT_X count from the start of the
// line-number margin, which stands before the text. OFFSET_X and LAYOUT_X answer pixels on
// screen (device units when printing): x / unit scale, which is what the layout stores in its
// 16-bit fields; the caret adds the text start and goes through view_dev_to_screen.
// Every scan stays within the bytes of the row's piece of text (never across the text's gap or
// past the buffer), whatever the line holds.
//
// Zoom: the view's zoom field (percent, 0 for none) is the one zoom unit at the renderer's
// interface. The renderer measures, draws and hit-tests unzoomed: its x units and pixels are those
// of the unzoomed font, and only the device context scales at output (draw_set_zoom gives it the
// per-mille factor, percent x 10). draw_zoom and draw_unzoom convert lengths between the two for
// callers that meet screen pixels (mouse points, scroll amounts).
//
// Drawing side. DRAW, OVERDRAW and MARKS draw the record's row into the view's device context
// (draw_get_dc) inside a paint: its band is v->drawtop (px) with height v->drawheight (px; 0: the
// record's height, else the line pitch), its text begins at x = arg (x units, in the window's
// client coordinates: the painter has added the column x, margin, number column, indent and
// horizontal scroll). Vertical writing draws the same client coordinates: the window's vertical
// mode turns them (client x down the column, client y leftwards). DRAW fills no band background
// (the painter does) but the selection's: the row's part of the view's selection (the normalised
// range, a box's piece of the row, a marked line whole; none while it is hidden or on paper) is
// filled over the band in colour state 1 and its characters take the selection's text colour,
// a character with any byte selected whole, a selected line break one space wide. Elsewhere it
// draws the text in the view's text colour (textfg, draw_setup_colors) with the colour runs of the
// row (colouring rows that have none yet), the search-match highlight over the view's highlight
// background, and the frames of ruled-table rows through rtable_draw_cell. The
// row's pen x is left in v->drawcurx (x units, its end). With v->rd.capture set, DRAW writes the
// row into that text instead (hidden tags left out; a cell boundary as a TAB with capplain, one
// space with capsingle, else the spaces that fill its gap) and draws nothing.
// In vertical writing a run of one or two half-width digits, "!" or "?" (draw_tcy_length) stands
// upright, centred in the cell it measured. An inline tag takes no room: its bold and colour act
// on the text after it (draw_inline_tag, escapes only), nothing of it is drawn. A "※" before a
// gaiji note measures and draws as the character the note names. Ruby readings, segment marks
// and TAB cells have their call points in the drawing; none of them draws yet. A view that shows
// numbers begins every row with its margin (draw/drawmargin.h): DRAW draws it at arg and the text
// after it, and OFFSET_X, HIT and FIRST_AT_X count x from the margin's start.
//
// OVERDRAW draws the second pass the view's overdraw request (rd.overdraw) asks for (bold runs once
// more, one pixel on: simulated bold); MARKS draws the marks of the paragraph's segments (none
// exist yet: it draws nothing). PREPASS appends the row's style runs to v->styleruns (made with
// draw_style_runs_new when null; the caller frees it and clears the field) and answers their count.
//
// HIT takes v->hitx (x units from the row's text start, as OFFSET_X x scale) and answers the byte
// offset (from the row's start) of the boundary that begins the unit under that x: 0 left of the
// row, the offset of the row's end (before its line break) right of it; a zero-width hidden tag
// gives the boundary after it. It leaves the boundary's x in v->hitx and the width of the character
// there in v->measurew (px). FIRST_AT_X answers the offset of the first unit whose right edge
// reaches v->hitx, -1 when the row ends before it. DRAW, OVERDRAW and MARKS answer 0. HIT
// compares whole pixels, as OFFSET_X answers them, so HIT at OFFSET_X x scale gives the offset back.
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
    DRAWOP_HIT = 2,       // boundary offset at v->hitx (x units)
    DRAWOP_DRAW = 3,      // draws the record's row; arg: x units where its text begins
    DRAWOP_FIRST_AT_X = 4, // first offset whose right edge reaches v->hitx, or -1
    DRAWOP_CELLS = 6,     // fills the cell list arg for the record's row
    DRAWOP_LAYOUT_X = 8,  // the row's laid-out width (px): the x of its end
    DRAWOP_MARKS = 9,     // segment marks over the row; arg as DRAW
    DRAWOP_PREPASS = 10,  // style runs of the row into v->styleruns
    DRAWOP_OVERDRAW = 11, // second pass of the row; arg as DRAW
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
    RS_IMAGEROW = 0x2000,   // the row shows nothing but pictures
};

// One record of a style-run text (PREPASS): a stretch of the row with its colour-run style.
struct STYLERUN {
    uint32_t off, len;  // bytes from the row's start
    uint32_t style;     // colour 0x00BBGGRR in bits 0-23, the run's attribute byte (1 bold, 2 underline,
                        // 4 italic, 8 coloured) in bits 24-31
};
static_assert(sizeof(STYLERUN) == 12);

// Kinds of list-item heads (draw_list_head).
enum : uint32_t { LISTHEAD_BULLET = 1, LISTHEAD_ITEM = 2, LISTHEAD_NUMBER = 3 };
// The view's list-head recognition bits (tagDIZARO::listheadrec).
enum : uint32_t { LHR_BULLETS = 0x1, LHR_NUMBERS = 0x2 };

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
// The kind of list-item head at the start of the line at physical position lineoff, of those the
// view recognises: a bullet ("・", "●", "○", "■", "□", "◆", "◇", "-", "*" or "+" followed by a
// blank) or "\item" in a view that shows TeX commands (LHR_BULLETS), a number of up to nine digits
// with a full stop and a blank (LHR_NUMBERS); 0 for none. *headlen (may be null) gets the head's bytes with its
// blank; rec (may be null) gets the kind.
uint32_t draw_list_head(HVIEW v, int64_t lineoff, int64_t* headlen, DRAWSTATE* rec);
