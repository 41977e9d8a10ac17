#include "settings/cfgstateseam.h"

#include "host/clip.h"

namespace {
int g_refreshes = 0;
}  // namespace

uint32_t vcmd_clip_format() { return CLIPFMT_PRIVATE; }

void ime_dict_refresh() { g_refreshes++; }

int ime_dict_refresh_count() { return g_refreshes; }

void cfgstate_seam_clear() {
    g_refreshes = 0;
    app_apply_settings_clear();
}
