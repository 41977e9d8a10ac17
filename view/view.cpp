#include "view/view.h"

// No view records exist yet: a text's view list is always empty, so there is
// nothing to tell and nothing to walk.
void view_text_changed(HTEXT, int64_t, int64_t, int) {}

void view_layout_reset(HVIEW) {}

HVIEW view_nextview(HVIEW) { return nullptr; }

HTEXT view_gettext(HVIEW) { return nullptr; }

int view_sendmessage(HVIEW, uint32_t, uint64_t, intptr_t, intptr_t* result) {
    if (result) *result = 0;
    return 0;
}
