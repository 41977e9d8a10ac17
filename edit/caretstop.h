// Caret stops: which display lines may hold the caret, vertical steps from stop to stop, and
// horizontal steps by editing units (a character, or half a byte in a hex view).
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;

// Flags of caret_is_stop.
enum : int {
    CIS_VISIBLE = 0x1,  // visibility and caret bounds only
    CIS_LENIENT = 0x2,  // the lenient flag of caret_line_is_stop
};
// Flags of caret_step_left and caret_step_right.
enum : int {
    CSTEP_NOHALF = 0x1,  // left: no half-byte steps (also the tag mode of the unit scan)
    CSTEP_INLINE = 0x2,  // stay within the caret's display line
};

int caret_line_is_stop(HVIEW v, const DISPLINE* line, int lenient);
int caret_is_stop(HVIEW v, int64_t n, int flags);
// The display line |n| stops above (n < 0) or below line a; a when there is none. With n 0, a
// when it is a stop, else the next stop below.
int64_t caret_step_lines(HVIEW v, int64_t a, int64_t n, int check);
int64_t caret_next_visible(HVIEW v, int64_t from, int64_t n);
int caret_outline_paging(HVIEW v);
// Bytes moved, 0 when the caret did not move (1 for a half-byte step).
int64_t caret_step_right(HVIEW v, int flags);
int64_t caret_step_left(HVIEW v, int flags);
// Physical start of the unit before physical position p (s: the start of its display line); -1
// when there is none.
int64_t caret_prev_unit_pos(HVIEW v, int64_t p, int64_t s, int tagmode);
// Physical start of the last unit that begins before limit, scanning from physical from.
int64_t caret_last_unit_before(HVIEW v, int64_t from, int64_t limit, int tagmode);
int64_t caret_unit_len_at(HVIEW v, int64_t phys);
