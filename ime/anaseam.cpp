// The lattice search is not built yet: every run is searched as one that records nothing.
#include "ime/ana.h"

void ana_run(ANACTX*, ANAWORK*, const uint8_t*, const uint8_t*) {}
