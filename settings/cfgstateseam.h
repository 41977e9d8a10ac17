// What the program states call in modules that are not built yet: the window layer's
// input tracking and the view commands' clipboard type.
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
// Tests: clears the count of app_apply_settings.
void cfgstate_seam_clear();
