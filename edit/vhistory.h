// The drop-down history of an input field: the history list shown as a popup under the field,
// the chosen entry replacing the field's content.
#pragma once
#include <cstdint>

struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct tagTEXT;
typedef tagTEXT* HTEXT;

enum : uint32_t {
    VEV_SEARCH_FLAGS = 10369804,  // a search-box entry's search flags, sent after the text
    VHP_WIDE_A = 728024563,       // ids whose popups get 0x10000
    VHP_WIDE_B = 20223519,
};

// Offers the list (one entry per line; a search-box entry is its text, a TAB and its search
// flags) for the view's field and puts the chosen entry in: 1 when an entry was chosen. id is
// the view operation VIEWOP_HISTORY or the search history's id. Takes the list and frees it.
int vcmd_history_popup(HVIEW v, HTEXT list, uint32_t id);

// Makes the view's field offer the search-string history: the popup shows and puts in an
// entry's text alone (reporting its flags), and the field commits its line with the flags.
void vcmd_use_search_history(HVIEW v);
