// The word cache of a document: the analyses of its paragraphs kept between runs, as fixed
// 144-byte records (".wci") pointing by position into a data file (".wcb") that holds their
// segment arrays, markup arrays and string pools.
//
// Invariant: `recs` holds the records least recent first, so the front of the index (the
// first record of the ".wci" file) is its last element; every position a record holds was
// checked against `data` before it is followed. The cache is read and changed only under its
// text's lock.
#pragma once
#include <cstdint>
#include <vector>

struct tagTEXT;
typedef tagTEXT* HTEXT;

constexpr uint16_t WCACHE_TAG = 4;
constexpr int WCACHE_RECSIZE = 144;

#pragma pack(push, 1)
struct WCACHEREC {
    uint16_t tag;       // WCACHE_TAG
    uint16_t len;       // paragraph length, low 16 bits
    uint32_t key;       // ana_para_key
    uint32_t crc;       // CRC-32 of the paragraph's bytes
    uint32_t zero1;
    uint64_t segpos;    // the stored analysis block: positions in the data for its pointers
    uint64_t markpos;
    uint8_t state;      // 1
    uint8_t spare1;
    uint16_t nsegs;
    uint16_t nmarks;
    uint16_t spare2;
    uint64_t hasstats;  // not 0 when `stats` holds the statistics
    uint64_t poolpos;
    uint16_t poolused;
    uint16_t poolstored;  // pool bytes stored; 0 without a pool
    uint32_t spare3;
    uint8_t stats[76];
    uint32_t zero2;
};
#pragma pack(pop)
static_assert(sizeof(WCACHEREC) == WCACHE_RECSIZE, "a word cache record is 144 bytes");

struct WCACHE {
    std::vector<WCACHEREC> recs;  // least recent first
    std::vector<uint8_t> data;
    bool changed;  // differs from the files
};

// The text's word cache, or null. With create 0 or 128 a missing cache is made and loaded from
// its files; other values only answer an existing one. Null for "ime" and "hst" documents.
WCACHE* wcache_get(HTEXT t, int create);
// Mode 0 loads both files, 1 saves both, 2 empties the cache. 1 when there is nothing to do (no
// cache, no file name, no document file on disk), 0 without a work folder or when a save
// failed, else 1.
int wcache_io(HTEXT t, int mode);
// Saves the cache files when the document is closed.
int wcache_save(HTEXT t);
// Frees the cache of the text (not saving it).
void wcache_free(HTEXT t);
// Saves every changed cache, unless the focus view is composing.
void ime_save_changed();
