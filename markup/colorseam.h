// What the colouring calls in modules that are not built yet. Each function has the name
// its own module gives it and answers what is true today (nothing of that kind exists:
// null, 0, nothing found); when its module defines it, the function here goes.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
#include "search/cond.h"  // search_get_cond

// ---- Outline (search) ----
#include "search/linerule.h"  // outline_fence_rule: the block kind of a kind-21 line

// ---- Markdown (markdown) ----
#include "markdown/mdblock.h"   // md_line_attrs
#include "markdown/mdinline.h"  // md_fence_kind_at

// ---- TeX commands (markup) ----
#include "markup/textex.h"  // tag_tex_command
