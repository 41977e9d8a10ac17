// No word cache exists yet: nothing is restored and nothing is stored.
#include "ime/cacheseam.h"

int ime_cache_restore(HTEXT, LINEREC*) { return 0; }
int ana_cache_store(HTEXT, LINEREC*) { return 0; }
