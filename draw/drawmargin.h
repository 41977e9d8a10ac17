// The left margin of a display line: a number area (line number, display-line number, page
// marker, byte offset of a dump, record number, heading number or month), an optional fold mark
// at the area's left end, a gap with a vertical separator, and the marks that tie the margin to
// its line (inverse colours for a line holding a saved position, the flagged-line look, the
// block-start tick, the caret-line underline).
//
// The margin stands at the start of every row of a view that shows numbers, before the text: the
// renderer draws it there and moves the pen past it, and its measuring and hit-testing answers
// count from the margin's start too, so drawing, the caret and the mouse agree on where the text
// begins. Its width is draw_number_width (x units): digits + 1 digit widths, the number font's
// when the view draws numbers in their own font; in diary layout the fixed width and 2 px.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;
struct DRAWSTATE;
struct VIEWFONT;

// The margin's settings and colours (tagDIZARO::mg). Colours 0x00BBGGRR; a colour slot whose
// "set" bit is clear takes the view's text colours.
struct VIEWMARGIN {
    uint8_t numbering;    // 0 logical line numbers; 1, 2, 3 display-line numbers (1 adds page markers)
    uint8_t flagmode;     // a flagged line (its line record's changed mark): 0 bold, 1 on flagbg, 2 plain
    uint8_t diary;        // diary layout (3 bits, month views): fixed width, month numbers
    uint32_t ownfont : 1;     // numbers in their own font (draw_number_font)
    uint32_t foldmarks : 1;   // fold marks at the number area's left end
    uint32_t sectionrel : 1;  // numbers count from the heading selected in the heading list
    uint32_t headnumbers : 1; // heading numbers ("H%d") on heading lines
    uint32_t pagemode : 1;    // paged text: "P%d" on a page's first line
    uint32_t keep : 1;        // set while the view repaints right after an edit: the margin is left
    uint32_t capture : 1;     // a capture text gets the margin as text (right-aligned number, a blank)
    uint32_t hascolors : 1;   // numcolor and numbg below are set
    int32_t dispbase, logbase;  // subtracted from display-line and logical numbers
    int32_t diarywidth;       // x units: the number area in diary layout
    uint32_t numcolor, numbg;  // number text and margin background
    uint32_t accent;          // text of a marked line (its background takes the number colour)
    uint32_t flagbg;          // background of a flagged line in flag mode 1
    uint32_t diarybg, diaryfg;
};

// Bits of the marks draw_margin_text reports.
enum : uint32_t {
    MGM_FLAGGED = 0x1,  // the line is flagged (the look depends on flagmode)
    MGM_MARKED = 0x2,   // the line holds a saved position or is marked: inverse colours
    MGM_FOLD = 0x4,     // the fold mark is shown at the number area's left end
    MGM_HEADING = 0x8,  // the text is a heading number
};

// The margin's number text of display line n (record rec; its logical line starts at linestart,
// physical; ds may be null) into out (zeroed, at most 20 bytes with a leading '+'), before any
// cut to the area's width; the marks into *marks (may be null). The text's length.
int draw_margin_text(HVIEW v, int64_t n, const DISPLINE* rec, const DRAWSTATE* ds, char out[20], uint32_t* marks);
// Draws the margin of display line n at the pen x (tagDIZARO::drawcurx, x units) and leaves the
// pen at its end; while measuring (rd.drawing clear) or with the keep flag only the pen moves. With
// a capture text and the capture bit the margin's text goes into the capture instead.
void draw_margin(HVIEW v, int64_t phys, int64_t linestart, int64_t n, const DISPLINE* rec, DRAWSTATE* ds);
// 1 when the view shows the margin: its numbers are on and it is no list, menu or field.
int draw_shows_numbers(HVIEW v);
// The width of the number area alone (x units), 0 when the view shows no numbers.
int32_t draw_number_area_width(HVIEW v);
// The digit width (px) the margin measures with: the number font's, else the view's (8 when 0).
int32_t draw_number_digit_width(HVIEW v);
// The font of margin numbers: the base font at 90 % in print-layout mode, else the user-interface
// font at 12 points in vertical writing and 8 points otherwise. Null without a font.
VIEWFONT* draw_number_font(HVIEW v);
// Ends a second, shifted drawing pass: the context goes back to opaque drawing unless the view
// skips its background fills.
void draw_end_shift(HVIEW v);

// What stands before a row's text (x units): the margin, and in outline views with tree lines the
// row's fold columns. The measuring operations of draw_line count their x from the margin's start
// with it.
int32_t draw_row_lead(HVIEW v, const DISPLINE* rec);
// Draws that lead of display line n from x (x units) when op is DRAWOP_DRAW (a capture writes the
// margin's text), only measures for the other drawing operations; the x where the text begins.
int64_t draw_row_start(HVIEW v, int64_t phys, int64_t linestart, int op, int64_t n, const DISPLINE* rec, int64_t x);
