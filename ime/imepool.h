// The string pool of a paragraph's analysis block and the list texts of candidates.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct LINEREC;
struct LINEANA;
struct WORDSEG;

constexpr int IME_POOLMAX = 59999;  // largest pool

// Appends a string for the segment, kana folded to half-width (a character without a
// half-width form ends the copy); the segment's reading is its offset. 0 when the pool
// cannot grow to hold it.
int ime_pool_store(LINEANA* a, WORDSEG* seg, const char* s, int len);
// Removes the segment's string, moving the later strings and the readings that point behind it
// down; the segment's reading becomes 0. Returns 1.
int ime_pool_remove(HTEXT t, LINEREC* rec, WORDSEG* seg);
// A new work text of the list kind for candidate and result lists.
HTEXT ime_new_listtext();
