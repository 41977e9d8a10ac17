// The PDF state of a PDF text.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// After an insertion (phase 0) or deletion (phase 3) in a PDF text.
void pdf_track_edit(HTEXT t, int64_t phys, int64_t len, int phase);
// Frees the PDF state; the text's pdf field becomes null.
void pdf_detach(HTEXT t);
// The editable region of a PDF text (logical start and end); 0 when none is set.
int pdf_edit_region(HTEXT t, uint64_t* start, uint64_t* end);
