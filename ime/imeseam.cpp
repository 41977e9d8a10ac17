#include "ime/imeseam.h"

#include "text/text.h"

int ime_para_segments(HVIEW, int64_t, int64_t, SEGRECORD*) { return 0; }
