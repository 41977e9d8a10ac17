// What ruled tables and their commands call in modules that are not built yet: the view's record of its latest edit. Each function has the name its
// own module gives it and answers what is true today; its module replaces it.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// ---- Views (view) ----
// The logical position of the latest insert or delete in the view's text. Until views record
// their edits: where the latest edit left the text cursor.
int64_t view_last_edit(HVIEW v);
