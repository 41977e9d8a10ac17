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

// ---- Headings: until text types decide, leading "." characters give the level ----
namespace {
char byte_at(HTEXT t, int64_t log) { return t->buf[text_physpos(t, log)]; }
bool digits(HTEXT t, int64_t from, int n) {
    for (int i = 0; i < n; i++)
        if (byte_at(t, from + i) < '0' || byte_at(t, from + i) > '9') return false;
    return true;
}
}  // namespace

int outline_heading_level(HTEXT t, int64_t pos, HEADRANGE* range) {
    if (range) *range = HEADRANGE{};
    if (!t || !t->buf || pos < 0) return 0;
    int64_t len = text_len(t);
    if (pos > len) return 0;
    int64_t q = text_bol(t, pos);
    if (t->headopt)
        while (q < len && byte_at(t, q) == '\t') q++;
    int64_t dots = 0;
    while (q + dots < len && byte_at(t, q + dots) == '.') dots++;
    if (!dots) return 0;
    int level = dots > INT32_MAX ? INT32_MAX : int(dots);
    if (!range) return level;
    int64_t start = q + dots, end = start;
    while (end < len && byte_at(t, end) != '\r' && byte_at(t, end) != '\n') end++;
    // A trailing date stamp ":YYMMDD:hhmmss" is no part of the title.
    if (end - start >= 14 && byte_at(t, end - 14) == ':' && digits(t, end - 13, 6) && byte_at(t, end - 7) == ':' &&
        digits(t, end - 6, 6))
        end -= 14;
    range->start = start;
    range->len = end - start;
    range->kind[0] = 2;  // flags: the level is a count of dots
    range->kind[1] = 1;  // found by a plain mark
    return level;
}

// ---- PDF documents: no PDF state can be attached or written ----
int pdf_attach(HTEXT, int) { return 0; }
int pdf_new_skeleton(HTEXT, const void*) { return 0; }
