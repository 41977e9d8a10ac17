// What the host's non-client parts, mouse and input-method bridge call in the editing view that
// is not built yet. Each function has the name the editing view gives it and does the least that
// is true, on the text cursor and the window's caret. When the editing view defines one of them,
// its seam here goes.
#pragma once
#include <cstdint>

#include "host/wnd.h"

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- split bars and the drop-down strip ----
// Stores the pointer's screen coordinate at the end of a split-bar drag.
void vcmd_split_drag_pos(int32_t pos);
int32_t vcmd_split_drag_position();
// Applies a finished split-bar drag of bar 0 (vertical) or 1 (horizontal): 1, or 0 when the
// view has no such bar. No frame lays its panes out by it yet.
int vcmd_split_drag_end(HVIEW v, int bar);
// Tells the owner of a view used as a dialog item that its drop-down strip was pressed: a view
// with the drop-down bit is posted WM_VIEWOP VIEWOP_DROPDOWN; 1 when posted.
enum : uint64_t { VIEWOP_DROPDOWN = 272850314 };
int vcmd_notify_control(HVIEW v);
// Draws the character-scale ruler of one text column into the client rectangle; nothing yet.
void ruler_draw_column(HVIEW v, HWND w, int column, const RECT* r);

// ---- caret and selection ----
// Moves the window's caret to the view's caret; the caret is the window's already: 1.
int caret_place(HVIEW v, void* unused);
// The display line of the character at the logical text position and its x and y (client
// coordinates) into r->left and r->top: the caret's, moved one character advance per character
// between the caret's offset and the position. -1 when the position lies outside the text.
int32_t caret_char_rect(HVIEW v, int64_t pos, RECT* r, int flag);
// Deletes the view's selection and leaves the text cursor at its start; 1 when there was one.
int sel_delete(HVIEW v);
