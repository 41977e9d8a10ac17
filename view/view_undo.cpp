#include "view/view_undo.h"

// view_redraw is in view/redraw.cpp.
