#include "markup/colorseam.h"

uint32_t md_code_lang(HTEXT, const LINEREC*) { return 0; }

