#include "base/histseam.h"

int filer_open_command(HVIEW, uint32_t) { return 0; }

int proj_open(const void*) { return 0; }

