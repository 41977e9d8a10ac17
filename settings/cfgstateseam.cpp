#include "settings/cfgstateseam.h"

#include "host/clip.h"

namespace {
int g_applies = 0;
int g_refreshes = 0;
}  // namespace

uint32_t vcmd_clip_format() { return CLIPFMT_PRIVATE; }

void app_apply_settings() { g_applies++; }

void ime_dict_refresh() { g_refreshes++; }

int app_apply_settings_count() { return g_applies; }

int ime_dict_refresh_count() { return g_refreshes; }

void cfgstate_seam_clear() { g_applies = g_refreshes = 0; }
