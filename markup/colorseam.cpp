#include "markup/colorseam.h"

uint32_t outline_line_block_kind(HTEXT, int64_t, uint32_t* out) {
    if (out) *out = 0;
    return 0;
}

HTEXT md_line_attrs(HTEXT, int64_t) { return nullptr; }

uint32_t md_code_lang(HTEXT, HTEXT) { return 0; }

int tag_tex_command(const char*, char*) { return 0; }

