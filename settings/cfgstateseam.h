// What the program states call in modules that are not built yet: the window layer's
// input tracking, the view commands' clipboard type and the input method's dictionaries.
// Each has the name its own module gives it and answers what is true today; its module
// replaces it.
#pragma once
#include <cstdint>

// win_last_input_key: the message pre-filter's.
#include "ui/prefilter.h"
// The clipboard format number of the private selection-mode type: no format is
// registered on this platform, so the host's number for it (13).
uint32_t vcmd_clip_format();
// app_apply_settings and its test count: the set-up's.
#include "frame/setup.h"
// Refreshes the input method's dictionary state. Only counted yet.
void ime_dict_refresh();

// Tests: the calls of the counted function since the last clear (both counts cleared).
int ime_dict_refresh_count();
void cfgstate_seam_clear();
