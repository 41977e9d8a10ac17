#include "edit/vcmd.h"

// Views carry no read-only or lock state yet, so every view may be edited.
int vcmd_can_edit_view(HVIEW) { return 1; }

void vcmd_status_refresh(HVIEW, int) {}
