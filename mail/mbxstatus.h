// Status of a list line: the flag word of its field 2 shown as short Japanese marks with inline
// colour tags, and the colour the whole line is drawn in.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// The flag word of a list line's field 2 (its third base-36 word); 0 when missing. The field
// ends at a TAB or a line end.
uint32_t mbx_status_flags(const char* field2);
// New text: the status labels of the field's flag word ("" for none); the line colour goes to
// *colour when given. The view may be null (its colours are then the defaults).
HTEXT mbx_status_labels(HVIEW v, const char* field2, uint32_t* colour);
// The colour of a line with the flags: the view's held, task, to-send and new colours, the four
// fixed status colours, else the view's text colour; the first matching row wins.
uint32_t mbx_status_colour(HVIEW v, uint32_t flags);
