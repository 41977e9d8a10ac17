#include "text/save.h"

#include "text/text.h"

// Saving is not built yet: a modified text cannot be saved, and says so.
int text_saveifdirty(HTEXT t) {
    if (!t) return 0;
    return t->modified ? 0 : 1;
}

int text_save(HTEXT) { return 0; }
