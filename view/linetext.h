// A display line written out as the text a reader sees, the x where a display line ends, aligning
// marked display lines at once and the top-line repaint request. These use the line renderer
// without painting a window: while the view's capture text is set, draw_line writes the line
// into it instead of drawing.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;

// Flags of draw_line_as_text.
enum : int {
    DLT_PLAIN = 1,   // cells separated by a TAB; control characters as their notation
    DLT_BREAK = 2,   // the line's break written as CR LF
    DLT_SIGN = 4,    // an expand/collapse mark appended as " プラス" or " マイナス"
    DLT_SINGLE = 8,  // plain, cells separated by one space (none after a space)
    DLT_MARGIN = 16, // the line-number margin first: its number right-aligned, then a blank
};

// Sign marks a capture leaves in the view (capsign): 0 none, 2 plus, 1 or 3 minus.
enum : uint32_t { CAPSIGN_NONE = 0, CAPSIGN_MINUS = 1, CAPSIGN_PLUS = 2 };

// Appends display line n (its record line, may be null: fetched) to out as displayed text.
// Callers clear out first. 1 when the line existed.
int draw_line_as_text(HVIEW v, int64_t n, const DISPLINE* line, HTEXT out, int flags);
// The text as its first view shows it, one display line per line (the selected lines only when
// the view has a partial selection); a new text the caller releases, null when the text has no
// view.
HTEXT view_displayed_text(HTEXT t);
// The x (px) of the end of display line n, 0 when the line does not exist.
int64_t draw_line_width(HVIEW v, int64_t n);
// Marks display lines first..last for column alignment and aligns at once up to five waiting
// blocks (timer 104 run directly).
void view_align_lines_now(HVIEW v, int64_t first, int64_t last);
// The repaint request of the top band: draws and measures nothing, leaves the view unchanged.
void draw_repaint_top(HVIEW v);
