#include "text/undo.h"

// No undo state can be made yet; the text core only calls these for a text that has one.
void undo_record(HTEXT, int64_t, int64_t, int) {}

void undo_free(HTEXT) {}

void undo_disable(HTEXT t) { undo_free(t); }
