// What the undo log asks of the views: a whole redraw.
#pragma once

struct tagDIZARO;
typedef tagDIZARO* HVIEW;

// Redraws the whole view; null is ignored.
#include "view/redraw.h"
