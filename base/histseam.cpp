#include "base/histseam.h"

int proj_open(const void*) { return 0; }

