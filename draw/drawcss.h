// The line renderer's style-sheet path: a view whose style-sheet drawing mode is on draws each
// text line with the record of its paragraph, which the sheet engine makes: the boxes' fills, borders,
// markers and rules in the line's band, its text inset by the space its elements take.
#pragma once
#include <cstdint>

#include "draw/headstyle.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DRAWSTATE;
struct DISPLINE;
struct VIEWFONT;

// ---- The records a style sheet gives the renderer (the sheet engine fills them) ----

// One drawing item of a styled paragraph.
struct STYLEBOX {
    int32_t pos;     // near edge from the left or right edge; top or bottom distance
    int32_t thick;
    uint32_t kind;   // SBK_ value
    uint32_t color;
    uint32_t side;   // SBS_ value
    int32_t from;    // left and right items: top and bottom distances; top and bottom items:
    int32_t to;      // left and right insets
    int32_t box;     // the box counter of the element that made it
    uint8_t flags;   // SBF_ bits
};
enum : uint32_t { SBK_FILL = 846416, SBK_BULLET = 1947, SBK_NUMBER = 18913, SBK_RULE = 306 };
enum : uint32_t { SBS_LEFT = 0, SBS_RIGHT = 30662372, SBS_TOP = 26476, SBS_BOTTOM = 147086185, SBS_RULE = 306 };
enum : uint8_t { SBF_EDGE = 0x1, SBF_ROUND = 0x2 };
constexpr int CSS_ITEMS_MAX = 100;

// The paragraph record: the style of the current paragraph with its items.
struct CSSPARA {
    HEADSTYLE hs;
    uint8_t nitems;
    STYLEBOX items[CSS_ITEMS_MAX];
};

// Modes of a sheet length: a font size, a line height, points.
enum : uint32_t { CSSL_FONT = 0x1, CSSL_LINE = 0x2, CSSL_POINTS = 0x4 };
// Flags of a paragraph record asked for: the ancestor path kept, the paragraph's first row, a term.
enum : uint32_t { CSSP_KEEPPATH = 0x1, CSSP_FIRSTROW = 0x10, CSSP_TERM = 0x20 };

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
