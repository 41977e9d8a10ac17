#include "view/view_undo.h"

// No view records exist yet, so there is nothing to redraw.
void view_redraw(HVIEW) {}
