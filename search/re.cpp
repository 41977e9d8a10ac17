#include "search/re.h"

// No expression can be compiled yet, so there is none to free.
void re_free(REGEX*) {}

// Until the engine exists every pattern is one that cannot be compiled: callers get
// their "no expression" answer, never a match that was not searched for.
REGEX* re_new(const char*, uint32_t, uint32_t, uint32_t) { return nullptr; }

REGEX* re_copy(const REGEX*, uint32_t) { return nullptr; }

int re_reuse(REGEX*, const char*, uint32_t, uint32_t) { return 0; }

const char* re_search(REGEX*, const char*, int64_t, uint32_t, int64_t*) { return nullptr; }
