#include "frame/frameappseam.h"

#include "frame/frameseam.h"
#include "settings/cfg.h"
#include "text/load.h"
#include "text/text.h"


int prefs_edit_list(uint32_t, HWND, HVIEW) { return 0; }

void dlg_pane_detach(HWND) { frame_seam_note("dlg_pane_detach", nullptr, 0); }

