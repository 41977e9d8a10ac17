// Line weights of ruled tables. A weight lives in the frame characters: a column's vertical line
// is the down arms of the frame characters that open its cells line by line, a row's top border
// the right arms along one text line. Changing a weight rewrites those characters, each by a
// delete and an insert at its place, so the text's length changes only by the difference of the
// characters' lengths and never by lines.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DRAWSTATE;

// Weight ids; 0 is no request, any other id leaves the text alone.
enum : uint32_t {
    RTW_VNONE = 24510406,
    RTW_VLIGHT = 20593642,
    RTW_VHEAVY = 4074790,
    RTW_HNONE = 680844,
    RTW_HLIGHT = 572045,
    RTW_HHEAVY = 113188,
};
// Targets: the whole run of contiguous cells, one cell, the given line only.
enum : int { RTW_RUN = 0, RTW_CELL = 1, RTW_LINE = 2 };

// Moves the cursor to the first line of the table (mode 0) or of the current row (mode 1) in the
// cursor's column, onto that line's cell of the same number (its frame character); 1, or 0 when
// the cursor's line has no such cell (the cursor stays).
int rtable_find_top(HTEXT t, int mode);
// 1 when the line at line (a pointer into t) holds a corner character right after one of the
// TABs behind its cells' first frame; cell 1's frame is never looked at.
int rtable_line_has_corner(HTEXT t, const char* line);
// Rewrites column's frame characters down the table (target RTW_RUN), down the cursor's row
// (RTW_CELL) or on the cursor's line only (RTW_LINE) for a vertical weight.
void rtable_set_vertical(HVIEW v, int column, uint32_t weight, int target);
// Rewrites the frame characters of the cursor's line from cell on for a horizontal weight; the
// target is the low byte of flags. RTW_RUN first seeks the run's start to the left.
void rtable_set_horizontal(HTEXT t, int cell, uint32_t weight, uint32_t flags);
// Called after every rewritten frame character; nothing is drawn there.
void rtable_after_replace(HTEXT t, DRAWSTATE* ds);

// ---- Shared with the table dialogs ----
// The internal code of a box-drawing character given in UTF-8 (at s), and its UTF-8 length into
// *len; 0 for a character that is no frame character.
uint32_t rtable_glyph(const char* s, int* len);
// Replaces the frame character at the logical position pos by code; the cursor ends after it.
// The new character's length, 0 when pos holds no frame character.
int rtable_replace_frame(HTEXT t, int64_t pos, uint32_t code);
// The frame character's code at the logical position pos and its byte length into *len; 0 when
// there is none.
uint32_t rtable_frame_at(HTEXT t, int64_t pos, int* len);
// The logical start of cell n of the line that holds pos, or -1.
int64_t rtable_cell_pos(HTEXT t, int64_t pos, int n);
