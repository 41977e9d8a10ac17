// temporary: built by macro/progrun
// No system programs run yet: every upload ends without its unit object.
#include "macro/progrun.h"

intptr_t prog_run_system(const char*, const char*, intptr_t) { return 0; }
