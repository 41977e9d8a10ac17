#include "host/hostseam.h"

#include "host/geom.h"
#include "host/wnd.h"

int caret_to_text(HVIEW) { return 0; }

