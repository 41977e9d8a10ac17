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
#include "html/webcache.h"  // web_is_http, web_cache_file

// ---- Outline (search) ----
#include "search/headrule.h"  // outline_headrule_form

// ---- Tag jumps (window layer) ----
#include "ui/tagjump.h"  // tagjump_parse: the byte length of a file reference at the line
