// What the host's non-client parts, mouse and input-method bridge call in the editing view that
// is not built yet. Each function has the name the editing view gives it and does the least that
// is true, on the text cursor and the window's caret. When the editing view defines one of them,
// its seam here goes.
#pragma once
#include <cstdint>

#include "edit/caretrect.h"  // caret_place and caret_char_rect
#include "edit/caretmove.h"  // vcmd_notify_control
#include "edit/typed.h"  // sel_delete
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
// Draws the character-scale ruler of one text column into the client rectangle; nothing yet.
void ruler_draw_column(HVIEW v, HWND w, int column, const RECT* r);

// ---- Own input method, as typed input asks it (edit/typed.cpp) ----
// on 1: the view's own input method enters its typing state; 0: leaves it. The own input method
// does not exist yet: nothing, 0.
int ime_typing_span(HVIEW v, int on);
