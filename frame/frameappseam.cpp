#include "frame/frameappseam.h"

#include "frame/frameseam.h"
#include "settings/cfg.h"
#include "text/load.h"
#include "text/text.h"

void frame_explorer_toggle(EDITFRAME*, int64_t flags) { frame_seam_note("frame_explorer_toggle", nullptr, uint32_t(flags)); }

int prefs_edit_list(uint32_t, HWND, HVIEW) { return 0; }

void dlg_pane_detach(HWND) { frame_seam_note("dlg_pane_detach", nullptr, 0); }

