#include "settings/cfgstateseam.h"

#include "host/clip.h"

uint32_t vcmd_clip_format() { return CLIPFMT_PRIVATE; }

void cfgstate_seam_clear() { app_apply_settings_clear(); }
