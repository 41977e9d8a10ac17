// Building an overview: the matches of the overview's kind are found from the text's start, their
// paragraphs (or, split, their rows) are shown and the rest hidden; identical matches are kept
// for the bulk edit. Also the finders: string literals, ruby markups and their filters.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct OVWSTATE;

// Search-condition keys the builds read.
enum : uint32_t {
    OVWK_BDVF = 99294,           // bit 0 keep the nearest heading; bits 1-2 split mode
    OVWK_OPENING_ROWS = 128697278,
    OVWK_BDVRBY = 128700673,     // bit 0 partial match; bit 1 clear: also unmarked occurrences
    OVWK_PARENT = 650,
    OVWK_RUBY = 668,
    OVWK_TALK = 934859,
    OVWK_BDVTLK = 128703611,
};
// Timer of the view's window that arms the bulk edit.
constexpr int32_t OVW_TIMER_BULK = 140;
// Tag kinds of ruby markups.
enum : uint32_t {
    TAGK_RUBY_PARENT = 650,
    TAGK_RUBY_OPEN = 668,
    TAGK_RUBY_CLOSE = 0x85741310,
    TAGK_RUBY_END = 0x857412FE,
};

struct RUBYMATCH {
    uint64_t len;              // the whole markup
    const char* parent_start;
    const char* parent_end;
    const char* ruby_start;    // null for an unmarked occurrence
    const char* ruby_end;
};

void ovw_build(HVIEW v);
int64_t ovw_next_literal(HVIEW v, OVWSTATE* o, int64_t* len);
const char* ruby_find(HTEXT t, const char* from, const char* to, RUBYMATCH* m, OVWSTATE* o);
int ruby_filter_match(OVWSTATE* o, const char* ps, const char* pe, const char* rs, const char* re);
int ruby_filter_cmp(OVWSTATE* o, int which, const char* s, const char* e);
int ovw_line_is_bare(const char* line);
