#include "search/re.h"

// No expression can be compiled yet, so there is none to free.
void re_free(REGEX*) {}
