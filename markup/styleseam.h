// What the text types and view display settings call in modules that are not built yet:
// the settings dialogs, the item functions of property lists and the window layer's
// clearing of a view's own display values. Each function has the name its own module gives
// it and answers what is true today; its module replaces it.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "base/rec.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- Settings dialogs (settings) ----
// The list dialog of the set starting on *id: the command that ended it (the chosen ID
// written back), 0 when cancelled. No dialog can be shown yet: cancelled.
intptr_t cfg_list_dialog(HTEXT set, RECID* id, int flags);

// ---- Property lists (window layer) ----
// Until property lists exist, a dialog is a record text of its items' values: an item's
// value is the record's field under the item's key, the current item is the one a test
// named, and the enabled states set are recorded.
int32_t prop_get_int(HTEXT dialog, uint32_t key);
// A field of the current item: its key with 328.
int32_t prop_cur_int(HTEXT dialog, uint32_t field);
void prop_set_able(HTEXT dialog, uint32_t key, int enabled);
// Tests: the current item's key, and the enabled states set since the last clear, in order.
void prop_seam_set_current(uint32_t key);
const std::vector<std::pair<uint32_t, int>>& prop_seam_able();
void prop_seam_clear();

// ---- Views (window layer) ----
// Removes the view's own values of twelve display keys from its style-choice record, so that
// the values of its view style apply.
void view_clear_overrides(HVIEW view);
