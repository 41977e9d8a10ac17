#include "search/re.h"

// Stand-ins until the engine is built: nothing compiles, so nothing is found.
REGEX* re_new(const char*, uint32_t, uint32_t, uint32_t) { return nullptr; }
int re_compile(REGEX*, const char*, uint32_t, uint32_t) { return 0; }
int re_update(REGEX*, const char*, uint32_t, uint32_t) { return 0; }
REGEX* re_copy(const REGEX*, int) { return nullptr; }
void re_free(REGEX*) {}
const char* re_search(REGEX*, const char*, int64_t, uint32_t, int64_t*) { return nullptr; }
const char* re_get_tag(REGEX*, int, int64_t* len, int) {
    if (len) *len = 0;
    return nullptr;
}
int re_tag_count(const REGEX*) { return 0; }
int re_anchored(const REGEX*) { return 0; }
void re_number_reset(REGEX*) {}
int re_number_next(REGEX*, const char*) { return 0; }
const char* re_number_format(const REGEX*) { return nullptr; }
int re_char_len(const char*, const char*, uint32_t) { return 1; }
const char* re_prev_char(const char*, const char*, const char*, uint32_t) { return nullptr; }
uint64_t re_last_steps(const REGEX*) { return 0; }
uint64_t re_last_max_attempt(const REGEX*) { return 0; }
int re_last_guarded(const REGEX*) { return 0; }
uint64_t re_guard_fires() { return 0; }
