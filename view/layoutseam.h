// What the layout asks of other modules, in the form it asks it: the inline tags of a text (from
// the tag recogniser), and what is not built yet: the heading detector, the heading paragraph
// styles, the caret and the painter, each answering what is true today (no
// headings, nothing filtered, nothing to paint) until its module replaces it. Tags and headings can
// also be given to the layout as procedures (tests set them).
#pragma once
#include <cstdint>

#include "draw/drawpaint.h"
#include "edit/caret.h"
#include "edit/caretscroll.h"
#include "edit/caretrect.h"
#include "edit/statusfield.h"
#include "edit/sel.h"
#include "edit/typed.h"
#include "edit/vmail.h"
#include "edit/viewscroll.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- Inline tags ----
// The kind of the inline tag at p in the text (0 none), its length, and the two parameter bytes a
// region tag carries (its amounts), into params when given.
typedef uint32_t (*LAYOUTTAGPROC)(HTEXT t, const char* p, int64_t* len, uint8_t* params);
void layout_set_tag_proc(LAYOUTTAGPROC proc);
uint32_t layout_tag_at(HTEXT t, const char* p, int64_t* len, uint8_t* params);
// 1 when the text has a compiled style (the inline style is carried only then).
int layout_text_styled(HTEXT t);

// ---- Headings ----
// The heading level of the text line at the logical position, 0 for none.
typedef int (*LAYOUTHEADPROC)(HTEXT t, int64_t pos);
void layout_set_heading_proc(LAYOUTHEADPROC proc);
int layout_heading_level(HTEXT t, int64_t pos);
// Pixels the heading paragraph style of a level adds to a heading line: above on its first row,
// below on its last (draw_head_spacing); 0 without a style or spacing.
int layout_head_spacing(HVIEW v, int level, int32_t* above, int32_t* below);

// ---- Caret and painting ----
// caret_row, caret_set_row, caret_offset and caret_show are the editing view's (edit/).
// Painting is draw/drawpaint.h's.
