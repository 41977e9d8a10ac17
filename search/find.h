// Find next and previous with the global search conditions, and showing a found range.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Options of search_find.
enum : uint32_t {
    FINDOPT_HILITE = 1,   // refresh the match highlight first
    FINDOPT_ATCUR = 2,    // the cursor position itself may match
    FINDOPT_QUIET = 4,    // no all-tabs start notice
    FINDOPT_PICKUP = 8,   // the selection becomes the search text
};

// Notices to the frame (WM_CHILDCMD) of searches over all tabs.
enum : uint32_t {
    FRAMECMD_ALLTABS_START = 1154288331,
    FRAMECMD_NEXT_TAB = 32063564,
    FRAMECMD_PREV_TAB = 1154288320,
    FRAMECMD_REPLACED_TAB = 1154288322,
};

int search_find(HVIEW v, uint32_t flags, uint32_t options);
void search_show_match(HTEXT t, int64_t pos, int64_t len, int force);
void search_mark_match(HVIEW v, int64_t pos, int64_t len, uint32_t flags);
// The same under the name macros call it by.
void view_select_found(HVIEW v, int64_t pos, int64_t len, uint32_t flags);
