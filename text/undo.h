// The undo log of a text.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Records an edit (flag bit 0: delete); called with the bytes in place.
void undo_record(HTEXT t, int64_t phys, int64_t n, int flag);
// Frees the log and the undo state.
void undo_free(HTEXT t);
void undo_disable(HTEXT t);
