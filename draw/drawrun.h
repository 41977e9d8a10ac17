// Marker cells and text runs of a display line: one routine draws or measures every small cell
// (fold box, check boxes, ellipsis, field brackets, gaps, drop-down mark, aligned text runs, the
// end-of-file mark). Each call starts at x, leaves the pen x (tagDIZARO::drawcurx) at the cell's
// end and returns it, so cells chain.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

enum : int64_t {
    CELL_FOLD = 85,
    CELL_BOX = 86,
    CELL_BOX_CHECKED = 87,
    CELL_DIAMOND = 88,
    CELL_DIAMOND_CHECKED = 89,
    CELL_ELLIPSIS = 90,
    CELL_OPEN = 91,
    CELL_CLOSE = 92,
    CELL_QUARTER = 93,
    CELL_HALF = 94,
    CELL_GAP = 95,
    CELL_FULL = 942,
    CELL_DROPDOWN = 96,
    CELL_TEXT = 97,
    CELL_TEXT_CENTRE = 971,
    CELL_TEXT_RIGHT = 972,
    CELL_SKIP = 98,
    CELL_EOF = 99,
};

// x in x units; text only for the text codes. arg: the text's byte length for 97, 971 and 972
// (-1 up to the NUL), the extra width (x units) for 92, the target x for 98.
int32_t draw_run(HVIEW v, int32_t x, const char* text, int64_t code, int64_t arg = -1);
// draw_run with CELL_TEXT.
int32_t draw_text(HVIEW v, int32_t x, const char* text, int64_t length);
// A run that may hold inline tags introduced by 0x1F; with escapes_only only the tags act and
// the text between them is not drawn. Returns the pen x after the run.
int32_t draw_tagged_text(HVIEW v, int32_t x, const char* text, int64_t length, int32_t colorarg, int32_t mode,
                         int escapes_only);
