// Heading levels and heading blocks: finding the next and previous heading, moving and shifting
// the block (section) of a heading, and writing a heading mark in the convention of the text.
// A block is a heading line with every following line up to the next heading of the same or a
// higher level. Positions are physical unless the name says otherwise.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The start of the next line after pos that is a heading of level 1 to limit; with flag 8 also
// a deeper heading that has sub-headings. When none follows: -1 with flag 1 or in an HTML text,
// else the end of the text (texts with a PDF state: see the source). limit 0 or pos at the end: -1.
int64_t outline_find_next(HTEXT t, int64_t pos, int limit, int flags);
// The start of the previous heading line of level 1 to limit, else -1. Flag 4: only a heading of
// exactly limit that has sub-headings, and a higher heading ends the search. Record texts are
// searched down to their body start only.
int64_t outline_find_prev(HTEXT t, int64_t pos, int limit, int flags);
// 1 when the heading line at pos has sub-headings (the next heading is deeper), else 0; level 0
// takes the line's own level. The heading blocks' name for outline_has_children.
int outline_section_end(HTEXT t, int64_t pos, int level);

enum : int {
    OMB_UP = 1,         // before the previous block, else after the next one
    OMB_TEST = 2,       // only tell whether the move is possible
    OMB_SAMELEVEL = 4,  // only among headings of the same level
};
// Moves the block of the heading at p's line. 1 when done (or possible with OMB_TEST), else 0
// with the text unchanged.
int outline_move_block(HTEXT t, const char* p, int flags);

enum : int {
    OSB_RAISE = 1,  // one level higher (a smaller number), else one lower
    OSB_TEST = 2,
};
// Raises or lowers every heading of the block at p's line by one. 1 when every heading could be
// changed; a heading that would leave the range stops the work with 0 and keeps the changes made
// before it, so callers test first. The cursor ends at the block's first line.
int outline_shift_block(HTEXT t, const char* p, int flags);

// Gives the paragraph at p's line the heading mark of level (0 removes it) in the convention of
// the text. 1, or 0 when the level cannot be written (nothing changed then).
int outline_set_level_at(HTEXT t, const char* p, int level);
// The same for the paragraph at the cursor; a cursor in the title keeps its place in it, one in
// the old mark goes to the title's start.
int outline_set_level(HTEXT t, int level);

// Rewrites the opening (closing 0) or closing (closing 1) heading tag of the cursor's line from
// level cur to level nw (0: no tag); the cursor ends after what was written.
int outline_html_tag(HTEXT t, int cur, int nw, int closing);
// Inserts the TeX sectioning word of the level (1 to 6) at the cursor; 1 when it wrote one.
int outline_tex_command(HTEXT t, int level);

// 1 for an outline-list view in the block selection mode.
int outline_view_block_mode(HVIEW v);
