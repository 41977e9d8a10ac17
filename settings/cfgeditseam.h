// What the record dialog calls in settings modules that are not built yet: the name prompt
// and the filter dialog of the per-kind rules, and the list dialog's initialising and opening
// of a set. Each function has the name its own module gives it; its module replaces it.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagWND;
typedef tagWND* HWND;

// A name for the record's "Subject:" asked in a dialog titled "名前"; a name beginning with a
// period is refused with a message and asked again. 1 when confirmed, 0 when cancelled.
int cfg_name_dialog(HTEXT record);
// The filter over the property list of a settings dialog window. No filter exists yet: 0.
int cfg_filter_dialog(HWND window);
// 438392 initialises the set after confirmation, 720770 opens its file; 1 when done. Neither
// exists yet: 0.
int cfg_set_maint(HTEXT set, uint32_t command);
