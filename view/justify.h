// Justification of a wrapped line in page layout, printing and PDF output: the x positions of the
// line's cells are rewritten so that it fills the wrap width, Japanese style. A short line widens
// its spaces, then its character gaps; a line a little too long squeezes its spaces, middle dots,
// brackets and commas and the gaps between scripts, each kind only down to a share of its width
// before the next kind is used. The last line of a paragraph keeps its natural spacing.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct DISPLINE;
struct DRAWSTATE;
typedef DRAWSTATE WRAPSTATE;

// Justifies the cell list ws->jcells of the line at buffer offset linestart, shown as rec.
void layout_justify(HVIEW v, int64_t linestart, const DISPLINE* rec, WRAPSTATE* ws);
