#include "markup/notationseam.h"

HTEXT html_convert(HTEXT, uint32_t, uint32_t) { return nullptr; }
int md_convert_lines(HVIEW, int64_t, int64_t, int) { return 0; }
