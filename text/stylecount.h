// Text statistics: counts of characters, words, kanji, kana, manuscript lines and a
// weighted length, kept per line in the line table's count block (LINECOUNT) and summed on
// demand. Counters are filled a few lines at a time in the background; totals over lines
// whose counters are missing are marked incomplete, never guessed.
//
// A line whose count would pass a 16-bit counter is not cached: its record carries the
// state LC_DIRECT and totals count its bytes directly, so they never wrap.
#pragma once
#include <cstdint>

#include "text/linetab.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;

constexpr uint16_t LC_DIRECT = 0xFFFF;  // valid, but too large to cache: count directly

// Totals of a range; the caller's record is cleared before counting.
struct STATTOTALS {
    uint8_t flags;  // STAT_COMPLETE
    uint32_t chars, visible, words, kanji, hira, kata, hkana, ext, mlines, tags, weighted;
};
constexpr uint8_t STAT_COMPLETE = 0x01;

// Range flags of style_count, first that applies.
enum : int {
    STATF_SELECTION = 1,
    STATF_SECTION = 2,
    STATF_LINE = 4,
    STATF_TOLINE = 8,   // shown part up to the caret's line
    STATF_TOCARET = 0x10,
};

// Totals of the range the flags choose into totals: 1 when produced, else 0. Without totals
// a background step is done and 0 answered. No line table for the view's text: 0.
int style_count(HVIEW v, STATTOTALS* totals, int flags);
// A logical byte range counted directly into cleared totals (always complete).
STATTOTALS* style_count_range(HTEXT t, STATTOTALS* totals, int64_t start, int64_t end);
// Marks every line's counters of the view's text invalid.
void style_count_reset(HVIEW v);
// Background step: counts up to 51 lines that have no counters; answers how many.
int style_count_some(HTEXT t);

// Internal steps, open for tests and the status line.
// Counts the logical range into 32-bit counters (indexed by LC_; LC_STATE gets 2 per tag).
void style_count_chars(HTEXT t, uint32_t counts[11], int64_t start, int64_t end);
// Clears, fills and validates one record's counters (or marks it LC_DIRECT).
void style_count_line(HTEXT t, LINEREC* r);
void style_count_add(STATTOTALS* totals, const uint32_t counts[11]);
// Adds the counters of lines first..last (inclusive); 0 when some were missing.
int style_count_lines(STATTOTALS* totals, HTEXT t, int64_t first, int64_t last);
