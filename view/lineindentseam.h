// What the line-head analysis and the column alignment ask of modules that are not built yet:
// the heading patterns of the outline, the selection, the caret and
// the view events. Each function has the name its own
// module gives it and does the least that is true today; when that module defines it, the
// function here goes (the linker names any that stayed behind).
#pragma once
#include <cstdint>

#include "edit/sel.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct LINEREC;

// ---- Markdown ----
#include "markdown/mdinline.h"  // md_fence_kind

// ---- Selection ----
// sel_covers_line, sel_set_range (caret, then anchor), sel_start and sel_end are the
// selection model's (edit/sel.h).
int64_t sel_first_line_pos(HVIEW v);                 // start of the line of the selection's start
int64_t sel_end_line_pos(HVIEW v);                   // its end, moved to the next line's start
void view_clear_selection(HVIEW v, int flags);

// ---- Caret ----
// 1 when the text cursor stands at the end of the caret's row (before its line break).
int caret_at_row_end(HVIEW v);
// caret_update, caret_from_text and vcmd_send_event are the editing view's (edit/).
#include "edit/caret.h"
#include "edit/caretrect.h"
#include "edit/caretscroll.h"
#include "edit/statusfield.h"
#include "edit/typed.h"
#include "edit/vmail.h"
#include "edit/viewscroll.h"
#include "edit/vcmd.h"
