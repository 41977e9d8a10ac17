// The word cache of a document's analyses, which is not built yet.
#pragma once

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct LINEREC;

// Installs the paragraph's stored analysis when the cache holds a valid one; 1 when found.
// No cache exists yet: 0.
int ime_cache_restore(HTEXT t, LINEREC* rec);
// Stores the paragraph's analysis when it is eligible; 1 when it was. Nothing is stored yet: 0.
int ana_cache_store(HTEXT t, LINEREC* rec);
