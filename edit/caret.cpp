#include "edit/caret.h"

// No view has a caret yet.
void caret_sync(HVIEW) {}

void caret_flush(HVIEW, int) {}
