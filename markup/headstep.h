// Stepping the text cursor from heading to heading, line by line, as the heading readers see
// the lines.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Options of outline_step_heading.
enum : int {
    HSTEP_BACK = 0x1,    // to the previous heading
    HSTEP_NOPANE = 0x2,  // the outline pane is not brought along
};

// Moves the cursor to the start of the next heading line after the cursor's line (or the
// previous one before it); without one it stops at the text's end (start). 1 when it landed on
// a heading, 0 when it stopped at the end or the text has no buffer.
int outline_step_heading(HTEXT t, int options);
