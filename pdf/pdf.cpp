#include "pdf/pdf.h"

#include "text/text.h"

// No PDF state can be attached yet; these only see texts without one.
void pdf_track_edit(HTEXT, int64_t, int64_t, int) {}

void pdf_detach(HTEXT t) {
    if (t) t->pdf = nullptr;
}

int pdf_edit_region(HTEXT, uint64_t*, uint64_t*) { return 0; }
