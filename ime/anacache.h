// Paragraph analyses offered to and taken back from the document's word cache
// (ime/wcache.h): the key a record is found by, storing after an analysis, compacting, and
// restoring a stored analysis that still matches the text.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct LINEREC;

// 0 (not cacheable) for paragraphs of at most 6 bytes or of 65,536 bytes and more; else the
// sampled key of five of its bytes, never 0.
uint32_t ana_para_key(HTEXT t, LINEREC* rec);
// Stores the paragraph's analysis; 1 when it was eligible (analysed, no replacement in
// progress, with segments), else 0.
int ana_cache_store(HTEXT t, LINEREC* rec);
// Drops the least recent records and their data when the cache holds more than 150 % of the
// text's paragraphs; 1 when it compacted.
int ana_cache_compact(HTEXT t, int mode);
// Looks the paragraph up in the cache; 1 when a valid matching record was found (installed
// when the paragraph was not analysed yet), else 0. A record pointing outside the stored data
// empties the cache.
int ime_cache_restore(HTEXT t, LINEREC* rec);
// The paragraph's bytes and length; null when it is empty or the gap splits it.
const char* ana_para_bytes(HTEXT t, const LINEREC* rec, int64_t* len);
