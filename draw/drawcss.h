// The line renderer's style-sheet path: a view whose style-sheet drawing mode is on draws each
// text line with the record of its paragraph (markdown/css.h): the boxes' fills, borders,
// markers and rules in the line's band, its text inset by the space its elements take.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DRAWSTATE;
struct DISPLINE;

// The paragraph style number of the line at p (a pointer into the view's text) with its two
// positions into ds->md_pos (-1 none); 0 for a line without one.
int para_style_of_line(HVIEW v, const char* p, DRAWSTATE* ds);
