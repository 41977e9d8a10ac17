#include "ime/imeseam.h"

#include "text/text.h"

void ime_widen_kana(HTEXT out, const char* s, int64_t len, uint32_t) {
    if (!out || !s || len <= 0) return;
    text_gotoend(out);
    text_insert(out, s, TI_BYTES | uint32_t(len));
    text_gotoend(out);
}

int ime_para_segments(HVIEW, int64_t, int64_t, SEGRECORD*) { return 0; }
