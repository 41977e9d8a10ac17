// The caret of a view and the text cursor kept in step: the caret is a display line (caretdisp)
// and a byte column in it (vc.column); the text's cursor is a logical offset.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

// Flags of caret_from_text.
enum : int {
    CFT_SEAM = 0x01,    // at the seam of a wrapped line, the end of the first part
    CFT_ABOVE = 0x04,   // prefer the line above a hidden one; its last character
    CFT_PARA = 0x08,    // send the paragraph event with the caret line from before
    CFT_KEEPLINE = 0x10,  // keep the caret line; only the column changes
    CFT_SILENT = 0x20,  // no tracking, scrolling or caret measurement
};

// Sets the text cursor to the caret; 0 for a null view or a missing caret line.
int caret_to_text(HVIEW v);
// Places the caret at the text cursor.
void caret_from_text(HVIEW v, int flags);
// caret_from_text with CFT_ABOVE for the text's main view, 0 for any other; null is ignored.
void caret_sync(HVIEW v);
// The caret's text offset; -1 for a null view or a caret line that is not visible.
int64_t caret_offset(HVIEW v);
// 1 when display line n exists and the caret went there.
int caret_goto_line(HVIEW v, int64_t n);
// 1 when the text cursor stands at the end (start + length) of the caret's display line.
int caret_at_line_end(HVIEW v);
// The part of the text in which the caret and the selection work, inclusive ends (logical);
// answers the start.
int64_t view_edit_range(HVIEW v, int64_t* start, int64_t* end);
// TAB field k (from 1) of the text line starting at ls into [s, e); 0, and s and e
// unchanged, when the line has no such field.
int caret_line_field(HTEXT t, int64_t ls, int k, int64_t* s, int64_t* e);
// Drops the view's line and field limits.
void caret_edit_limit_clear(HVIEW v);

// ---- Caret bounds of a text ----
int64_t caret_clamp_bounds(HTEXT t, int64_t pos);
int64_t caret_bounds_last(HTEXT t);
int caret_outside_bounds(HTEXT t, int64_t pos);

// ---- Caret-line tracking: the old and new caret lines are redrawn when the outermost level
// closes ----
void caret_track_begin(HVIEW v, int64_t line);
void caret_track_end(HVIEW v);
void caret_redraw_lines(HVIEW v, int64_t old);
// Places the caret line by the program option caret row (window height / n below the top).
void caret_scroll_option(HVIEW v);

// ---- Display-line navigation ----
// The nearest line to n that can hold the caret (direction bit 0: backward first).
int64_t caret_snap_line(HVIEW v, int64_t n, int direction);
// 0 for stored scroll modes 0 and 1, 1 for 2, 2 for 3.
int caret_scroll_mode(HVIEW v);
// 1 when the view scrolls by pixels inside tall lines.
int caret_pixel_scroll_on(HVIEW v);

// Switches the built-in input method's mode of the view (two bits, 0 off) and shows the caret
// again: a line waiting to show the inline text is redrawn, the status is refreshed and the
// caret line repainted, also when the mode stays.
void caret_flush(HVIEW v, int mode);
// 1 when the text cursor stands at the end of the caret's row (before its line break).
int caret_at_row_end(HVIEW v);
