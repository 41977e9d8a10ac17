// What notation conversion calls in modules that are not built yet: the HTML converter and the
// Markdown line conversion. Each function has the name its own module gives it and answers what
// is true today; its module replaces it.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- HTML (html) ----
// A new text (the caller frees it) of the source converted from format `from` to format `to`,
// or null. No converter exists yet: null.
HTEXT html_convert(HTEXT source, uint32_t from, uint32_t to);

// ---- Markdown (markdown) ----
// Rewrites the line marks of [from, to) of the view's text in place: mode 2 Markdown marks into
// the system's own forms, mode 3 the other way; the number of lines changed. Nothing yet: 0.
int md_convert_lines(HVIEW view, int64_t from, int64_t to, int mode);
