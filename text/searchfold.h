// Skip scans for the matchers of search patterns: a filter over a few bytes at fixed
// offsets from a candidate start that every match passes. A pass is only a candidate:
// the matcher still steps by characters and compares as before, so the filter may let
// through more than matches (never fewer) and the results stay those of a comparison at
// every position. The filter runs 32 positions at a time where the processor allows.
#pragma once
#include <cstddef>
#include <cstdint>

struct SEARCHPAT;

struct FOLDSCAN {
    int npos;            // offsets of the plain filter: 1 or 2
    int off[2];          // from the candidate start
    uint8_t set[4][32];  // bytes allowed, as bits
    uint8_t lo[4][16];   // nibble tables of the vector path: a byte b is in set i's superset
    uint8_t hi[4][16];   // when lo[i][b & 15] & hi[i][b >> 4] is not 0
    int nsets;
    int maxoff;
    bool verbatim;  // exact filter: no letter may differ in case, the bytes compare as they are
    // The folding filter (pairs set) reads the first three bytes: a single byte of set 0
    // and the start of the next character (set 1); a two-byte form (lead of set 2, trail
    // of set 3, exactly by trails) and the next start after it; or the pattern's bytes.
    bool pairs;
    uint8_t trails[3][32];   // trail bytes of the first byte's forms after the leads 0x81-0x83
    uint8_t singles1[32];    // single bytes matching the second pattern byte
    uint8_t trails1[3][32];  // trail bytes of its forms
    uint8_t p0, p1;
    bool accent0;  // the first pattern letter also matches an accented three-byte letter
};

// Length of the pattern character at p, never past end (as the matcher steps the pattern).
int search_pat_chrlen(const char* p, const char* end);

// Filters for the case-only and exact matchers: a match start at must have the pattern's
// bytes at every offset, a single-byte pattern character in either ASCII case when
// nocase is set. Two offsets of bytes thought rare are checked.
void foldscan_exact(FOLDSCAN* fs, const char* pat, int64_t n, bool nocase);
// Filter of the folding matcher: the bytes that can begin a text character matching the
// pattern's first byte or bytes, and the byte after.
void foldscan_fold(FOLDSCAN* fs, const SEARCHPAT* sp);

// The same filters kept for the last few patterns of this thread: a count runs one
// search per match with the same pattern. A filter stays valid until the next call.
const FOLDSCAN* foldscan_exactkept(const char* pat, int64_t n, bool nocase);
const FOLDSCAN* foldscan_foldkept(const SEARCHPAT* sp);

// The first (the last) position x in [lo, hi) that passes; an offset at or past limit
// counts as passed. -1 when none does.
int64_t foldscan_next(const FOLDSCAN* fs, const char* buf, int64_t lo, int64_t hi, int64_t limit);
int64_t foldscan_prev(const FOLDSCAN* fs, const char* buf, int64_t lo, int64_t hi, int64_t limit);

// The same, rising (falling) through every position that passes until take answers
// true for one; that position, or -1. Blocks already read are not read again, so take
// must not change the bytes below hi. A matcher whose candidates must start characters
// gives floor, a character start in the piece from which stepping by characters reaches
// them (the piece's start when starts are stepped from line starts): positions that are
// surely the trail byte of a character after floor are then left out. Otherwise -1.
typedef bool (*FOLDTAKE)(void* ctx, int64_t x);
int64_t foldscan_first(const FOLDSCAN* fs, const char* buf, int64_t lo, int64_t hi, int64_t limit, int64_t floor,
                       FOLDTAKE take, void* ctx);
int64_t foldscan_last(const FOLDSCAN* fs, const char* buf, int64_t lo, int64_t hi, int64_t limit, int64_t floor,
                      FOLDTAKE take, void* ctx);

// With on set, the exact, case and folding matchers compare at every position and
// character starts are found by stepping from the line start, as before the skip scans
// (the reference of the differential tests).
void text_foldscanref(int on);
int text_foldscanrefon();
// With on clear the skip scans test one position at a time, as on processors without
// the vector instructions. foldscan_vectored tells which way they run.
void foldscan_vector(int on);
int foldscan_vectored();
