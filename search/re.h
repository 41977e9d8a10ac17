// Regular expressions.
#pragma once
#include <cstdint>

struct REGEX;

// Frees a compiled expression; null is ignored.
void re_free(REGEX* re);

// ---- Compiling and running (the engine is not built yet: nothing compiles) ----

// Option bits of re_search.
enum : uint32_t {
    RE_NOTBOL = 0x1,       // the start is not a line start
    RE_WORDBEFORE = 0x2,   // the character before the start is a word character
    RE_NOTEOL = 0x4,       // the end is not a line end
    RE_WORDAFTER = 0x8,    // the character after the end is a word character
    RE_BACKWARD = 0x100,   // the match that starts last
    RE_ANCHORED = 0x400,   // the match must begin at the start
};
// Option of re_new and re_reuse: byte mode.
constexpr uint32_t RE_BYTES = 0x40;

// A new expression compiled from the NUL-terminated pattern; null when it cannot be
// compiled or memory runs out. Of the search flags only 0x100 (no case) is read.
REGEX* re_new(const char* pattern, uint32_t flags, uint32_t options, uint32_t options2);
// 1 when re now holds the pattern (kept or recompiled in place); 0 for null or failure.
int re_reuse(REGEX* re, const char* pattern, uint32_t flags, uint32_t options);
// A new expression compiled from re's own pattern and options; null for null.
REGEX* re_copy(const REGEX* re, uint32_t flags);
// First byte of the match in [start, start + len), its length in *mlen; null for none.
const char* re_search(REGEX* re, const char* start, int64_t len, uint32_t options, int64_t* mlen);
