#include "frame/msgframeseam.h"

int html_is_generated(HTEXT) { return 0; }
