// The layout engine: turns a stretch of a view's text into display-line records, inserted at the
// table's cursor. It measures nothing itself: the line renderer's WRAP gives each row's length and
// metrics; the engine adds the line ends, the simple line-break adjustment of views without the
// line-rules bit, the inline style carried from row to row, heading rows and the final row.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;

// Lays out from physical position phys (not necessarily a line start), numbering the rows from
// first: at most count iterations, or with count < 0 until -count rows that end their text line
// have been made. Answers the records inserted; 0 for a nested call on a view being laid out.
int64_t layout_build(HVIEW v, int64_t phys, int64_t first, int64_t count);
// The length of the row at physical position pos moved by the view's prohibited-character sets and
// hanging mode (1 push out, 2 push out also before hanging characters, 3 pull in).
int64_t layout_simple_break(HVIEW v, int64_t pos, int64_t len);
// Copies the inline style state of the row before row n into rec (and, in a view with a layout
// mode, the two style2 bits into the renderer's carry bits); nothing in large-document mode.
void layout_inherit_style(HVIEW v, int64_t n, DISPLINE* rec);

// Inline tags that change the style state of the rows after them.
int layout_is_style_kind(uint32_t kind);
// Applies such a tag (with its two parameter bytes) to a style state.
void layout_style_apply(uint32_t kind, uint8_t p, uint8_t q, uint32_t* style, uint8_t* style2);

// Appends one x to a cell list.
void layout_cell_push(HTEXT cells, int32_t x);
// Stores the natural widths of a cell list (cell starts, then the row's end) into rec's cellw.
void layout_store_cells(DISPLINE* rec, HTEXT cells, HVIEW v);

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
