// Initialisers are not built yet: an '=' after a declarator is code 3.
#include "macro/ccdecl.h"

int cc_initializer(CCTYPE*, uint8_t, uint32_t*) { return 3; }
