// What the style-sheet path asks of the paragraph styles of tagged lines before that module
// exists: no line carries a paragraph-style mark yet, so every line answers none.
#include "draw/drawcss.h"
#include "draw/drawstate.h"

int para_style_of_line(HVIEW, const char*, DRAWSTATE* ds) {
    if (ds) ds->md_pos[0] = ds->md_pos[1] = -1;
    return 0;
}
