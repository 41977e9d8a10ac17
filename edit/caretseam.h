// What the caret synchronisation and the command bracket ask of caret moves, the selection and
// typed input before those exist. Each function has the name its own module gives it and does the
// least that is true today; when that module defines it, the function here goes.
#pragma once
#include <cstdint>

#include "edit/sel.h"  // sel_set_by_id and sel_begin, which the caret moves call

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagPOINT;
typedef tagPOINT POINT;

// ---- Caret moves and scrolling ----
// The scroll decision after a caret placement (bit 0: do not redraw; bit 1: recompute the page).
// The top line stays where it is.
void caret_update(HVIEW v, int flags);
// caret_update(v, 0).
void caret_refresh(HVIEW v);
// Makes the top line the one that puts the caret line that many pixels below the top; 1 when
// such a line exists. The top line stays: 0.
int caret_place_row(HVIEW v, int32_t pixels, int redraw);
// Measures the caret x and scrolls horizontally; the caret x is not measured yet.
void caret_measure_x(HVIEW v);
// Post-move work: the caret guide and the system caret; it waits for the caret moves.
void caret_show(HVIEW v);
// The caret's origin in client coordinates; (0, 0) until the caret is measured.
void caret_client_point(HVIEW v, POINT* out);
// Opens (begin 1) or closes a step in which the top-line pixel offset may change; the window
// scrolls by the difference at the close. The offset is simply taken as it is.
void caret_scroll_offset_step(HVIEW v, int begin);
// The height of the top line when it is a single image line taller than the window; 0 (no image
// rows yet).
int32_t view_top_line_tall(HVIEW v);

// ---- Typed input and editability ----
// The view-level part of vcmd_can_edit_view: 1 (no view is read-only yet).
int view_edit_permit(HVIEW v, int target);
// 1 when typing at the caret is possible: the caret line exists and is not hidden.
int vcmd_can_type_here(HVIEW v);
// Keeps the other views of the same text in step with the caret; nothing yet.
void caret_follow_views(HVIEW v, int64_t offset, int flags);

// ---- Later subsystems ----
// Page number of the top line for the status line; no status panes: nothing.
int32_t vcmd_page_number(HVIEW v);
// The MIME part under the caret (its kind op) into range[0..3] (header start, body start, end,
// flags); 0: no mail parts yet.
int mail_part_at_caret(HVIEW v, int64_t* range, uint32_t op);
// Repaints the band above the text (ruler, tab and header bars); nothing draws them yet.
void draw_repaint_top(HVIEW v);
