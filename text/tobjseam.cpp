#include "text/tobjseam.h"

#include <cstring>
#include <string>

#include "text/text.h"
#include "text/textline.h"

// ---- Constructors of the object kinds: none of these kinds is built yet ----
HTEXT cmp_new() { return nullptr; }
HTEXT grep_obj_new() { return nullptr; }
HTEXT mbx_new_opt(int) { return nullptr; }
HTEXT mbx_trash_open() { return nullptr; }
HTEXT filer_new() { return nullptr; }
HTEXT filer_obj_new() { return nullptr; }
HTEXT filer2_new() { return nullptr; }
HTEXT mime_new() { return nullptr; }
HTEXT pdf_dc_new() { return nullptr; }
HTEXT html_obj_new() { return nullptr; }
HTEXT proof_spell_new() { return nullptr; }

// ---- Headings: leading "." characters give the level a cursor's paragraph is set to ----
namespace {
char byte_at(HTEXT t, int64_t log) { return t->buf[text_physpos(t, log)]; }
}  // namespace

int outline_set_level(HTEXT t, int level) {
    if (!t || !t->buf || level < 0) return 0;
    int64_t cur = text_getcur(t), len = text_len(t);
    int64_t q = text_bol(t, cur);
    if (q < 0) return 0;
    if (t->headopt)
        while (q < len && byte_at(t, q) == '\t') q++;
    int64_t dots = 0;
    while (q + dots < len && byte_at(t, q + dots) == '.') dots++;
    if (dots == level) return 0;
    text_setcur(t, q);
    if (dots) text_delete(t, dots);
    std::string mark(size_t(level), '.');
    if (level) text_insert(t, mark.data(), TI_BYTES | uint32_t(level));
    // A cursor inside the old mark goes to the title's start; one in the leading TABs stays.
    int64_t rest = cur - q - dots;
    text_setcur(t, cur < q ? cur : q + level + (rest > 0 ? rest : 0));
    return 1;
}

// ---- PDF documents: no PDF state can be attached or written ----
int pdf_attach(HTEXT, int) { return 0; }
int pdf_new_skeleton(HTEXT, const void*) { return 0; }
