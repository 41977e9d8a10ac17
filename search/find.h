// Find next and previous with the global search conditions, and showing a found range.
#pragma once
#include <cstdint>

// The options of search_find (FINDOPT_) and the all-tabs notices (FRAMECMD_).
#include "edit/searchroads.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

int search_find(HVIEW v, uint32_t flags, uint32_t options);
void search_show_match(HTEXT t, int64_t pos, int64_t len, int force);
void search_mark_match(HVIEW v, int64_t pos, int64_t len, uint32_t flags);
// The same under the name macros call it by.
void view_select_found(HVIEW v, int64_t pos, int64_t len, uint32_t flags);
