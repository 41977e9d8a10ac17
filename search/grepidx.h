// Per-file character index: which letters and digits (singles, pairs and triples), ASCII
// symbols, double-byte and extended characters a file holds, as bit sets with collisions,
// and the file's headings. A query of at most 100 tests can prove that a file cannot hold a
// search string (answer 0) or say that it may (1); 0 is never wrong.
//
// Index file "name.ext.idx" in the work folder of the file's folder, little-endian: a
// 7,312-byte header whose size field says 7,336, then 24-byte heading records. It is valid
// only when its size field, the file's low time word and both size words agree and it holds
// exactly 7,312 + 24 x count bytes; anything else is rebuilt.
#pragma once
#include <cstddef>
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct SEARCHPAT;

enum : uint32_t {
    GIDX_HEADERSIZE = 7336,     // the size field's value
    GIDX_WRITTEN = 7312,        // bytes of the header on disk
    GIDX_TESTS = 100,
    GIDX_SYMBOL = 0x10000,
    GIDX_DOUBLE = 0x20000,
    GIDX_EXT80 = 0x80000,
    GIDX_EXTA0 = 0x40000,
};

#pragma pack(push, 4)
struct GREPIDXHDR {
    uint32_t size;         // 7336
    uint32_t time[2];      // the file's last-write time, low word first
    uint32_t sizelo, sizehi;
    uint8_t alnum[5832];   // 36^3 bits
    uint8_t symbol[12];    // bit b - 32
    uint8_t dbl[60][24];   // row by lead byte, bit by trail index
    uint8_t ext;           // bit 0 lead 0x80, bit 1 lead 0xA0
    uint8_t reserved[3];
    uint32_t count;        // heading records
    uint8_t unwritten[24];
};
struct GREPIDXHEAD {
    int32_t para;      // line number from 1
    uint32_t reserved;
    int64_t pos;       // logical start of the line
    uint32_t start;    // title offset from the line start
    uint32_t len;      // title length
};
#pragma pack(pop)
static_assert(sizeof(GREPIDXHDR) == GIDX_HEADERSIZE);
static_assert(offsetof(GREPIDXHDR, alnum) == 20 && offsetof(GREPIDXHDR, symbol) == 5852);
static_assert(offsetof(GREPIDXHDR, dbl) == 5864 && offsetof(GREPIDXHDR, ext) == 7304);
static_assert(offsetof(GREPIDXHDR, count) == 7308 && sizeof(GREPIDXHEAD) == 24);

HTEXT grepidx_new();
void grepidx_setquery(HTEXT index, const SEARCHPAT* pattern);
// Fills tests[0..99] from the string (NUL-terminated, internal code); regex passes syntax over.
void grepidx_query(const char* s, int32_t* tests, int regex);
// -1 no index or an empty query, 0 the file cannot hold the string, 1 it may.
int grepidx_test(HTEXT index, const void* path);
// 1 when a valid index of the file is loaded (found or built and saved).
int grepidx_load(HTEXT index, const void* path);
// The file's text when the last load of path built its index just now, loaded, decoded and
// with its line ends repaired as a search loads it (so a first search reads the file once);
// null otherwise. The caller frees it.
HTEXT grepidx_take_text(HTEXT index, const void* path);
// The loaded index's heading records; null and 0 when none is loaded.
const GREPIDXHEAD* grepidx_headings(HTEXT index, int* count);
// Sets the bits of the bytes from..to into the header.
void grepidx_mark(GREPIDXHDR* h, const char* from, const char* to);
// The loaded header, or null.
const GREPIDXHDR* grepidx_header(HTEXT index);
