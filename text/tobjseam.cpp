#include "text/tobjseam.h"

#include <cstring>

#include "text/text.h"

// ---- Constructors of the object kinds: none of these kinds is built yet ----
HTEXT cmp_new() { return nullptr; }
HTEXT grep_obj_new() { return nullptr; }
HTEXT search_cond_new() { return nullptr; }
HTEXT mbx_new() { return nullptr; }
HTEXT mbx_new_opt(int) { return nullptr; }
HTEXT mbx_trash_open() { return nullptr; }
HTEXT filer_new() { return nullptr; }
HTEXT filer_obj_new() { return nullptr; }
HTEXT filer2_new() { return nullptr; }
HTEXT mime_new() { return nullptr; }
HTEXT pdf_dc_new() { return nullptr; }
HTEXT html_obj_new() { return nullptr; }
HTEXT proof_spell_new() { return nullptr; }

// ---- Text types and links: no text types, so no flavour and no link ----
int style_assign(HTEXT, HTEXT, const void*, const void*) { return 0; }
int style_reapply(HTEXT) { return 0; }
uint32_t style_detect(HTEXT) { return 0; }
const char* syn_find_link(HTEXT, int64_t, int64_t* len, int* kind, int) {
    if (len) *len = 0;
    if (kind) *kind = 0;
    return nullptr;
}

// ---- Headings: without text types no line is a heading ----
int outline_heading_level(HTEXT, int64_t, HEADRANGE* range) {
    if (range) *range = HEADRANGE{};
    return 0;
}

// ---- PDF documents: no PDF state can be attached or written ----
int pdf_attach(HTEXT, int) { return 0; }
int pdf_new_skeleton(HTEXT, const void*) { return 0; }

// ---- Views, menus and selection: no view window can be made, no menu view exists ----
HVIEW view_create(const void*, HWND, uint32_t, int, uint32_t) { return nullptr; }
int64_t view_line_of_pos(HVIEW, int64_t) { return 0; }
void sel_invalidate(HVIEW, int64_t, int64_t) {}
int menu_check(HTEXT, uint32_t, int) { return 0; }
intptr_t menu_checked(HTEXT, uint32_t) { return 0; }

const char* vcmd_text_ext(HTEXT t) {
    const char* name = t ? t->filename : nullptr;
    if (!name) return ".txt";
    const char* slash = strrchr(name, '/');
    const char* dot = strrchr(slash ? slash + 1 : name, '.');
    return dot && dot[1] ? dot : ".txt";
}
