#include "edit/caret.h"

// No view has a caret yet.
void caret_sync(HVIEW) {}
