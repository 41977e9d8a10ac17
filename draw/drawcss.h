// The line renderer's style-sheet path: a view whose style-sheet drawing mode is on draws each
// text line with the record of its paragraph (markdown/css.h): the boxes' fills, borders,
// markers and rules in the line's band, its text inset by the space its elements take.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DRAWSTATE;
struct DISPLINE;
struct HEADSTYLE;
struct VIEWFONT;

// The paragraph style number of the line at p (a pointer into the view's text) with its two
// positions into ds->md_pos (-1 none); 0 for a line without one.
int para_style_of_line(HVIEW v, const char* p, DRAWSTATE* ds);

// The space the line's elements take before its text (x units), for the row of the display
// line; 0 for a view that draws without a sheet.
int32_t draw_css_lead(HVIEW v, const DISPLINE* rec);
// The left and right space of the text line at the logical position (px).
void draw_css_insets(HVIEW v, int64_t linestart, int32_t* left, int32_t* right);
// The space above and below the content of that line (px): its first row stands lower by the
// one, its last row is taller by the other. 1 when the view draws with a sheet, which then
// takes the place of the view's heading styles.
int draw_css_space(HVIEW v, int64_t linestart, int32_t* above, int32_t* below);
// The font the sheet gives that line (face, size in tenths of a point, bold, italic and
// underline); null when it keeps the view's font.
const HEADSTYLE* draw_css_font(HVIEW v, int64_t linestart);
// Draws the row's boxes, markers and rules in its band and sets the text colour of its
// paragraph; answers the x where its text begins (x units).
int64_t draw_css_row(HVIEW v, int64_t phys, int64_t linestart, const DISPLINE* rec, int64_t x);
// What an inline element of a sheet does to its text: its colour and background (-1 the
// paragraph's) and whether it is bold or italic.
struct CSSSPAN {
    int64_t color = -1, back = -1;
    bool bold = false, italic = false;
    char face[32] = {};       // empty: the row's face
    int32_t size = 0;         // font_select units; 0: the row's size
    int32_t percent = 0;      // of the row's size, when size is 0 (0: none)
};
// The inline element of a mark of the kind, for a view that draws with a sheet: 1 with the look
// of the element the mark opens in *out, 2 when the mark closes an element (of the open kind),
// 0 when the kind changes nothing.
int draw_css_inline(HVIEW v, uint32_t kind, CSSSPAN* out);
// The font the row's font becomes inside a span that is bold or italic, or of its own face or
// size (span may be null): the row's own when the span changes nothing (or no font can be made).
VIEWFONT* draw_css_span_font(HVIEW v, VIEWFONT* row, bool bold, bool italic, const CSSSPAN* span = nullptr);
// 1 while the view draws with a sheet.
int draw_css_active(HVIEW v);
// Forgets what was measured for the view (its sheet or records went).
void draw_css_forget(HVIEW v);
