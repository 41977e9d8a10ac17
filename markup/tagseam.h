// What the tag recogniser, the notations and link finding call in modules that are not
// built yet: PDF documents' embedded files, the
// web cache, the outline's heading-rule table, the input method's markup segments, tag
// jumps and the HTML layer's link query. Each function has the name its own module gives
// it and answers what is true today; its module replaces it.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- PDF documents: pdf_find_figure (pdf/pdfstr.h) ----
#include "pdf/pdfstr.h"

// ---- Web pages (html) ----
// The packed scheme (399904 or 14396563) when the field starts with a web address, else 0.
uint32_t url_is_web(const void* s);
// A new path text of the address's local cache file, or null. No cache yet: null.
HTEXT web_cache_file(const char* address);
// With operation 9272, appends the address of the markup link at the physical position to
// out; 1 when there is one. No HTML view yet: 0.
int html_link_at_op(HVIEW v, uint32_t op, int64_t phys, HTEXT out);

// ---- Outline (search) ----
#include "search/headrule.h"  // outline_headrule_form

// ---- Tag jumps (window layer) ----
#include "ui/tagjump.h"  // tagjump_parse: the byte length of a file reference at the line
