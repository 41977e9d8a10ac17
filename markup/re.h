// Regular expressions: the system's own engine. Patterns are NUL-terminated strings in
// the internal code; subjects are plain byte ranges. One REGEX serves one thread at a time:
// it keeps the state of its last search (tags, flags, numbering).
#pragma once
#include <cstddef>
#include <cstdint>

#include "text/reflags.h"  // the option and flag words

struct REGEX;

// Tag number of re_get_tag meaning the last tag.
constexpr int RE_LASTTAG = 65537;

// A new expression compiled from the pattern; null when it cannot be compiled or memory
// runs out (a half-built program is never handed out).
REGEX* re_new(const char* pattern, uint32_t options, uint32_t flags, uint32_t extra);
// Recompiles re in place; 1 on success. The numbering state is kept.
int re_compile(REGEX* re, const char* pattern, uint32_t options, uint32_t flags);
// 1 when re now holds the pattern: same bytes, case and byte-mode bits keep the program and
// take only the new flags word; else re_compile. 0 for null or a failed compilation, after
// which re matches nothing until it compiles again.
int re_update(REGEX* re, const char* pattern, uint32_t options, uint32_t flags);
// A new expression from re's pattern, options and flags; small budget when small is non-zero
// or re has it. Null for null.
REGEX* re_copy(const REGEX* re, int small);
// Frees a compiled expression; null is ignored.
void re_free(REGEX* re);

// First byte of the match in [start, start + len), its length in *mlen; null for none.
const char* re_search(REGEX* re, const char* start, int64_t len, uint32_t flags, int64_t* mlen);

// Tag n (0 the first group, RE_LASTTAG the last) of the last match: with option bit 0 its
// start in the subject, else a NUL-terminated copy owned by re. Null when it took no part.
const char* re_get_tag(REGEX* re, int n, int64_t* len, int option);
int re_tag_count(const REGEX* re);
// The subject's bytes in [lo, hi) now stand delta bytes away: the tags there follow them.
void re_tags_shift(REGEX* re, const char* lo, const char* hi, int64_t delta);
// 1 when the last match began with a successful "^".
int re_anchored(const REGEX* re);

// Replacement numbering: "{I=n,D=n,%fmt}".
void re_number_reset(REGEX* re);
int re_number_next(REGEX* re, const char* spec);
const char* re_number_format(const REGEX* re);
// The number n in re's format into out, as snprintf does; "%d" when the format is not one
// sound "%d" conversion (at most two width and two precision digits, "%%" literal).
int re_number_print(const REGEX* re, int n, char* out, size_t size);

// Character stepping over a subject, as the matcher reads it.
int re_char_len(const char* p, const char* end, uint32_t flags);
const char* re_prev_char(const char* p, const char* lower, const char* end, uint32_t flags);

// What the last re_search of re cost, for tests and benchmarks: steps over all attempts,
// the most steps one attempt took, and whether a guard (depth or budget) refused a step.
uint64_t re_last_steps(const REGEX* re);
uint64_t re_last_max_attempt(const REGEX* re);
int re_last_guarded(const REGEX* re);
// Guard refusals of all expressions since the process started.
uint64_t re_guard_fires();
// Test hook: while set, searches try every start as stepped one by one, without the literal,
// first-byte and repetition short cuts (the reference the short cuts are checked against).
void re_set_plain_walk(int on);
// Test hook: while set, the engine's messages go to sink instead of the status popup.
void re_set_message_sink(void (*sink)(const char* text));
