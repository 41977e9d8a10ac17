// Symbol statistics of one paragraph: how often each symbol occurs and how numbers are
// written, added up over a text to rank symbol and numeral candidates by use.
// Invariant: every counter saturates (the 2-bit symbol counters at 3, the run counters at
// 99), so adding more text never wraps a count.
#pragma once
#include <cstdint>

struct PARASTATS {
    // Sixteen 2-bit counters per word: words 0-11 the 0x81 row (second byte - 0x40),
    // words 12-17 the ASCII symbols 0x20-0x7F (byte - 0x20).
    uint32_t symcount[18];
    // Runs of [0] ASCII digits, [1] full-width digits, [2] kanji numerals, [3] kanji
    // numerals with a multiplier.
    uint8_t numruns[4];
};
static_assert(sizeof(PARASTATS) == 76, "the statistics record is 76 bytes");

// A new record for the bytes (mem_free), or null when nothing was counted.
PARASTATS* ana_para_stats(const char* p, int64_t len);
// Adds the bytes to rec, allocating it on the first count; null when nothing was counted and
// no record was passed in.
PARASTATS* ana_stats_add(PARASTATS* rec, const char* p, int64_t len);
// The 2-bit count (0 to 3) of a symbol: a code of the 0x81 row (0x8140-0x81FF) or an ASCII
// byte 0x20-0x7F; 0 for any other code or a null record.
int ana_stats_symbol(const PARASTATS* rec, uint32_t code);
