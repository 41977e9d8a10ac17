// Line sorting: a line range is cut into one entry per line, ordered by a primary and an
// optional second key, and written back as one delete and one insert.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

enum : uint32_t {
    SORT_FIELD = 0xFF,
    SORT_FIELD2 = 0xFF00,
    SORT_THREAD = 0x10000,
    SORT_LEVEL1 = 0x20000,
    SORT_DESC = 0x40000,
    SORT_EXT = 0x80000,
    SORT_EXTNAME = 0x100000,
    SORT_NOCASE = 0x200000,
    SORT_DESC2 = 0x400000,
    SORT_GROUP = 0x800000,
    SORT_TREE = 0x1000000,
    SORT_NUM36 = 0x2000000,
    SORT_NUM = 0x4000000,
    SORT_BODY = 0x8000000,
    SORT_CSV = 0x10000000,
    SORT_LENGTH = 0x20000000,
};

struct SORTKEY {
    const char* key;   // primary key in the line (the line itself when it has none)
    int32_t keylen;    // byte length, or the number in numeric sorts
    const char* line;
    uint32_t linenum;  // before sorting, from 1
    const char* key2;  // null: none
    int32_t key2len;
    uint32_t linelen;  // bits 2-31 the length with the line break; bits 0-1 thread marks
};

enum : uint8_t {
    SORTOPT_KEY2 = 0x1,
    SORTOPT_CASE = 0x2,
    SORTOPT_NUM = 0x4,
    SORTOPT_VALUE = 0x8,
};

struct SORTTAB {
    SORTKEY* entries;
    uint32_t count;
    tagTEXT* text;
    uint64_t start;
    uint64_t total;
    int32_t dir;
    int32_t dir2;
    uint32_t threadfield;
    uint8_t options;
};

int text_sort(HTEXT t, int64_t first, int64_t last, uint32_t flags, uint32_t keytag, uint32_t keytag2);
int text_sortall(HTEXT t, uint32_t flags);                                   // 155
int text_sortfields(HTEXT t, int64_t first, int64_t last, uint32_t flags);  // 156
int text_sortprops(HTEXT t, HTEXT props);                                   // 157

// Comma-separated fields of a line: the n-th from 1 (null when missing or n is 0), the
// end of the field that starts at p, its byte length (0 for null).
const char* str_csvfield(const char* p, int n);
const char* str_csvfieldend(const char* p);
int64_t str_csvfieldlen(const char* p);

// The order of b against a (entries from 1 for the index forms).
int text_sortcmp(const SORTTAB* tab, const SORTKEY* a, const SORTKEY* b);
void text_heapsort(SORTTAB* tab);
void text_siftdown(SORTTAB* tab, uint32_t i, uint32_t n);
void text_sortswap(SORTTAB* tab, uint32_t i, uint32_t j);
// Threads the sorted entries by message-id references: replies under what they answer.
int text_sortthread(SORTTAB* tab);
