// The line table of a text: a record-array text of one record per line, built lazily.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

enum { LINEREC_BASE = 32, LINEREC_ATTR = 48, LINEREC_EXT = 22, LINEREC_HEADID = 4 };

// Gives the text a line table with the parts its flags ask for; returns the text.
HTEXT text_linetabinit(HTEXT t);
// Frees the table and clears the owner's pointer.
void text_linetabfree(HTEXT t);
// The line-table step of text_notify (phase 0 after an insertion, 1 before a
// deletion, 3 after it; line carries the record number between 1 and 3).
void text_linetabupdate(HTEXT t, int64_t phys, int64_t n, int phase, int64_t* line);
