// What text-type assignment and the tag rules call in modules that are not built yet: the
// outline's folds, the input method's analysis state and web pages of the download cache. Each
// function has the name its own module gives it and answers what is true today; its module
// replaces it.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- Outline (search) ----
#include "search/linerule.h"  // HEADMATCH, outline_view_heading

#include "html/html.h"  // html_view_is_web

// ---- Frame and launch commands (frame) ----
#include "frame/appcmd.h"  // app_run_cmdline
