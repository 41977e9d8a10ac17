// Small services of the view around its layout: cell lists, line-break and filter tests the
// layout asks per line, display-line queries over the table, and the window geometry of the text.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagRECT;
typedef tagRECT RECT;

// A new cell list: a text of 4-byte records (initial 100, growth 200).
HTEXT layout_new_cell_list();
// 1 when the byte at the logical position of the text is CR or LF.
int view_text_linebreak_at(HTEXT t, int64_t pos);
// The line filter of a macro: calls the p-code function fn with the view, the physical line start
// and the data; a non-zero result hides the line. 0 when no module holds fn.
intptr_t view_call_filter(uint64_t fn, HVIEW v, int64_t linestart, intptr_t data);
// A document view (kind 0) of a styled text, not disabled and not printing: marks its deferred
// paint pending and starts timer 137 with the delay in ms (1,000 for 0).
void view_deferred_paint(HVIEW v, int32_t delay);
// Arms the same timer 137 (ms, 1,000 when 0) for the re-analysis after typing: when the view
// defers its paint as above, or its own input method is on.
void view_analysis_timer(HVIEW v, int32_t ms);
// Lays out the whole text and answers its number of display lines.
int64_t view_line_count(HVIEW v);
// The nearest display line above n that is neither hidden nor inside a fold, 0 when none.
int64_t view_prev_visible_line(HVIEW v, int64_t n);
// 1 when the caret stands on an existing display line.
int view_caret_valid(HVIEW v);
// 1 when the line at physical position linestart starts with one or more "." followed by "&("
// and the name packed as 680844; 0 otherwise and for -1.
int view_is_submenu_marker(HTEXT t, int64_t linestart);
// The text area of the view's window in pixels: its client area less the gap and number margin
// at the left; 0 (and an empty rectangle) without a window.
int view_text_area(HVIEW v, RECT* out);
