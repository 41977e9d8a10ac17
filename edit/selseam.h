// What the selection and the caret stops ask of the executor routines and the HTML layer before
// those exist. Each function has the name its own module gives it and does the least that is
// true today; when that module defines it, the function here goes.
#pragma once
#include <cstdint>

#include "edit/caretsearch.h"  // vcmd_search_range_forget
#include "edit/filter.h"    // vcmd_set_filter, vcmd_filter_reapply
#include "edit/vcmdunit.h"  // sel_fold_end_before, vcmd_unit_len
#include "edit/vctx.h"      // vcmd_run_spec
#include "html/htmltag.h"   // html_tag_is
#include "markup/tagunit.h"  // tag_unit_length
#include "markup/textex.h"  // tag_tex_cmdlen

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- Outline ----
#include "search/olpane.h"  // outline_find_docview

// ---- Executor routines: markup lookups and link targets (edit/vcmdunit.cpp) ----
// The link targets record their calls ("name:argument" lines) for the tests.
void link_seam_note(const char* name, const char* arg);
const char* link_seam_calls();
void link_seam_clear();
