// What the caret synchronisation and the command bracket ask of caret moves, the selection and
// typed input before those exist. Each function has the name its own module gives it and does the
// least that is true today; when that module defines it, the function here goes.
#pragma once
#include <cstdint>

#include "edit/caretrect.h"  // caret_measure_x and caret_client_point
#include "edit/caretscroll.h"  // the scroll decision and the post-move work
#include "edit/statusfield.h"  // vcmd_page_number
#include "edit/sel.h"  // sel_set_by_id and sel_begin, which the caret moves call
#include "edit/typed.h"  // the editability tests and caret_follow_views
#include "edit/vmail.h"  // mail_part_at_caret

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagPOINT;
typedef tagPOINT POINT;

// ---- Caret moves and scrolling ----
// The height of the top line when it is an image row taller than the client area across the
// lines, else 0.
int32_t view_top_line_tall(HVIEW v);
