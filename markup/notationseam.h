// What notation conversion calls in modules that are not built yet: the Markdown line
// conversion. Each function has the name its own module gives it and answers what
// is true today; its module replaces it.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- Markdown (markdown) ----
// Rewrites the line marks of [from, to) of the view's text in place: mode 2 Markdown marks into
// the system's own forms, mode 3 the other way; the number of lines changed. Nothing yet: 0.
int md_convert_lines(HVIEW view, int64_t from, int64_t to, int mode);
