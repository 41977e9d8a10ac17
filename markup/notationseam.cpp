#include "markup/notationseam.h"

int md_convert_lines(HVIEW, int64_t, int64_t, int) { return 0; }
