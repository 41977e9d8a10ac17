// What the line renderer draws around a display line once its text is drawn: the frame of a
// styled paragraph (heading spacing, bands, a rule), the guide line at the wrap column, the
// separator under the last line of a group of equal lines or of a page, and the sides of the
// column frame in page layout; and the page a display line falls on. x values are in x units
// (pixels times the view's unit scale) unless marked px; y values are pixels of the row.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagRECT;
typedef tagRECT RECT;
struct DISPLINE;
struct DRAWSTATE;
struct HEADSTYLE;

// Codes of draw_column_frame_clip.
enum : int {
    CFC_FRAME = 0,         // the frame's four sides
    CFC_SIDES = 2,         // its vertical sides over the current line band
    CFC_CLIPRIGHT = 0x102, // the painter keeps text left of the frame's right edge
    CFC_CLIPTOP = 0x103,   // and below its top
    CFC_CLEAR = 0x100,     // no clip
};

// Kinds of draw_line_separator.
enum : int { SEP_GROUP = 1, SEP_PAGE = 2 };

// The frame of the styled paragraph the line belongs to, over [x1, x2) of the band from the line
// top; under is the caret-underline row, which the fills spare; first: the line begins its
// paragraph. ds gives space_above and space_below (set on the paragraph's first and last line),
// md_bits and head_x. Nothing without a style, with its no-frame flag or the view's
// frame-suppression flag.
void draw_paragraph_frame(HVIEW v, HEADSTYLE* hs, DRAWSTATE* ds, int32_t x1, int32_t x2, int32_t top, int32_t under,
                          int first);
// A vertical line in the auxiliary colour at the wrap column from the text start textx, over the
// line band from top.
void draw_wrap_guide(HVIEW v, int32_t textx, int32_t top);
// SEP_GROUP: a grey line from x1 (not left of the column) to x2 (px) near the band's bottom;
// SEP_PAGE: a line in the caret-underline colour across the column to a character past its right
// end, with a tick up from there.
void draw_line_separator(HVIEW v, int kind, int32_t x1, int32_t x2, int32_t top, int32_t under);
// The column frame of the current column (CFC_ codes); on screen or in page layout, when the view
// has column frames on.
void draw_column_frame_clip(HVIEW v, int code);
// Page (from 1) of display line n; its line within the page into *inpage (may be null). The
// view's column, its x, the line top and the spread page are kept across the count.
int64_t draw_page_of_line(HVIEW v, int64_t n, int64_t* inpage);
// Called at the end of every drawn line and by the painter; it has no effect.
void draw_line_end_hook(HVIEW v, int32_t top);

// The frame box (px) of text column c: a character width beside the column, half a line and 3 px
// above and below the page; relative to the page, to the window with flag 1. 1 when made.
int view_column_frame(HVIEW v, int c, RECT* out, int flag);
// Page (from 1) of display line n, counted from the first numbered display line: a line with the
// forced page break or one after a full page starts a new page; its line within the page into
// *inpage (may be null). Without lines per page every line is on page 1.
int64_t view_page_of_line(HVIEW v, int64_t n, int64_t* inpage);

// The surroundings of display line n (record rec) after DRAW drew it: the paragraph frame of its
// heading style, the wrap guide, the group and page separators, the column frame's sides and the
// line-end hook. linex is where the row began (x units), textx where its text began.
void draw_line_surroundings(HVIEW v, int64_t n, const DISPLINE* rec, int64_t linex, int64_t textx);
