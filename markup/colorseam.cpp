#include "markup/colorseam.h"

HTEXT md_line_attrs(HTEXT, int64_t) { return nullptr; }

uint32_t md_code_lang(HTEXT, HTEXT) { return 0; }

