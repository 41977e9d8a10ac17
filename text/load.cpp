#include "text/load.h"

// Loading is not built yet: nothing is loaded.
int text_loadfile(HTEXT, const char*, int) { return 0; }
